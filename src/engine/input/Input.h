#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/input/InputEvent.h"
#include "engine/input/KeyCode.h"

namespace engine {

class Engine;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;  // pixels, origin bottom-left
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

enum class TouchKeyboardStatus { Visible, Done, Canceled, LostFocus };

// The frame's input state, read by game and interface code on the main thread. Events gathered
// since the last frame (from the window or an input script) are applied in the Input phase, so
// everything from Update on sees the same state for the whole frame. Pointer positions are output
// pixels with the origin at the bottom-left corner, the space of Camera::ScreenToWorldPoint.
class Input {
public:
    // Makes this the engine's input system (BeginFrame at the start of every frame).
    static void Install(Engine& engine);

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // Down this frame, or repeated by the keyboard while held (text editing keys such as Backspace).
    static bool GetKeyDownOrRepeat(KeyCode key);
    static bool anyKeyDown();

    // "Horizontal": -1, 0 or 1 from A/D and the left/right arrows; "Vertical": W/S and up/down.
    static float GetAxisRaw(std::string_view axis);
    // As GetAxisRaw, plus "Mouse ScrollWheel": 0.1 per wheel notch turned this frame.
    static float GetAxis(std::string_view axis);

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 mousePosition();
    // Wheel notches this frame (y; positive away from the user).
    static Vector2 mouseScrollDelta();

    // The primary pointer: the left mouse button, or the first touch.
    static bool GetPointer();
    static bool GetPointerDown();
    static bool GetPointerUp();
    static Vector2 pointerPosition();

    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    // Text typed this frame (UTF-8), for the focused text field.
    static const std::string& inputString();

    // Fired when an on-screen keyboard opens or closes. Desktop builds have none, so it never fires.
    static void SetTouchKeyboardStatusListener(std::function<void(TouchKeyboardStatus)> listener);
    static bool touchKeyboardSupported() { return false; }

    // Output height in pixels, to turn top-left event positions into bottom-left ones.
    static void SetScreenHeight(int pixels);

    // Queues a raw event for the next Input phase (window events and input scripts both come here).
    static void QueueEvent(const InputEvent& event);
    // Sources run at the start of each frame, before its events are applied (the window's event
    // pump, input scripts). Returns an id for RemoveEventSource.
    static int AddEventSource(std::function<void()> source);
    static void RemoveEventSource(int id);
    // Starts a new frame: runs the event sources, clears the per-frame edges and applies the queued events.
    static void BeginFrame();
    // Forgets everything (tests, and when the window loses focus).
    static void Reset();
};

}  // namespace engine
