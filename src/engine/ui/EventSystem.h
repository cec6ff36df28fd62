#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"

namespace engine {

class Canvas;
class Engine;
class Graphic;

// A pointer event: positions in output pixels, origin at the bottom-left.
struct PointerEventData {
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Vector2 scrollDelta;
    bool dragging = false;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) {}
    virtual void OnDrag(PointerEventData& e) = 0;
    virtual void OnEndDrag(PointerEventData& e) {}
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};
// Keyboard focus: the selected object gets OnUpdateSelected once per frame.
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
    virtual void OnUpdateSelected() {}
};

struct RaycastResult {
    Graphic* graphic = nullptr;
    GameObject* gameObject = nullptr;
    Canvas* canvas = nullptr;
};

// Routes the pointer and the keyboard to interface elements. Presses go to the
// topmost element under the pointer that handles them (searching up from the
// element hit); a click is a press and release on the same handler without a
// drag in between; keyboard input goes to the selected element.
class EventSystem {
public:
    static EventSystem& Current();

    // Makes the canvases the engine's interface system: event routing before the
    // components' Update, layout and drawing in the Render phase.
    static void Install(Engine& engine);

    // Every raycast target under the point (output pixels, bottom-left
    // origin), topmost first.
    std::vector<RaycastResult> RaycastAll(Vector2 screen) const;
    bool IsPointerOverUIElement(Vector2 screen) const;
    bool IsPointerOverUIElement() const;

    GameObject* currentSelectedGameObject() const { return selected_.Get(); }
    void SetSelectedGameObject(GameObject* go);

    // Reads Input and dispatches this frame's pointer and keyboard events.
    void Process();
    // The same from an explicit pointer state (tests and tools).
    void ProcessPointer(Vector2 position, bool pressed, bool held, bool released, Vector2 scroll);

    // Pixels the pointer must travel while held before a drag starts.
    float dragThreshold = 8.0f;

private:
    Ref<GameObject> selected_;
    Ref<GameObject> hovered_;
    Ref<GameObject> pressTarget_;
    Ref<GameObject> clickTarget_;
    Ref<GameObject> dragTarget_;
    PointerEventData data_;
    bool pressed_ = false;
    bool dragging_ = false;
};

// Shorthand for EventSystem::Current().IsPointerOverUIElement().
bool IsPointerOverUIElement();

// Lays out and draws every canvas; the Render hook calls it each frame.
void UpdateCanvases();
// Returns the number of quads submitted.
size_t DrawCanvases();

}  // namespace engine
