/*
 * Turns queued raw events into one state per frame that the static getters read. BeginFrame runs
 * the event sources, which may queue events, then clears what lasted only one frame, then applies
 * the queue in order. Held keys, buttons and touches carry over between frames; down and up edges,
 * wheel and text do not. The state, the sources and the spare event buffer are function-local
 * statics reached without a lock, so calls belong on one thread.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <memory>

#include "engine/core/Engine.h"

namespace engine {

namespace {
constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
constexpr int kButtons = 3;

// The held arrays and the primary finger persist until a release or Reset. The down, up and
// repeated flags, the wheel and the text describe the current frame only.
struct State {
    std::array<bool, kKeys> held{};
    std::array<bool, kKeys> down{};
    std::array<bool, kKeys> up{};
    std::array<bool, kKeys> repeated{};
    std::array<bool, kButtons> buttonHeld{};
    std::array<bool, kButtons> buttonDown{};
    std::array<bool, kButtons> buttonUp{};
    Vector2 mouse;
    float wheel = 0;
    std::string text;
    std::vector<Touch> touches;
    int primaryFinger = -1;
    bool primaryTouchDown = false;
    bool primaryTouchUp = false;
    Vector2 primaryTouchPosition;
    int screenHeight = 720;
    std::vector<InputEvent> queue;
    std::function<void(TouchKeyboardStatus)> keyboardListener;
};

// Each source is allocated on its own so that a reference to it stays valid when a running source
// adds another and the vector grows.
struct Source {
    int id;  // 0 once removed
    std::function<void()> fn;
};
// Entries stay put while the sources run (one may add or remove sources).
std::vector<std::unique_ptr<Source>>& sources() {
    static std::vector<std::unique_ptr<Source>> s;
    return s;
}
// Starts at 1 because id 0 marks a removed source.
int nextSourceId = 1;
// While set, a removal only zeroes the id: erasing at once would shift the indices BeginFrame is
// walking and could destroy the function being run.
bool sourcesRunning = false;

void DropRemovedSources() {
    std::erase_if(sources(), [](const std::unique_ptr<Source>& s) { return s->id == 0; });
}

// The frame's events are applied from here while new ones queue in State::queue; the two
// swap every frame so that neither gives its capacity back.
std::vector<InputEvent>& applying() {
    static std::vector<InputEvent> events;
    return events;
}

class FrameInput final : public InputSystem {
public:
    void BeginFrame() override { Input::BeginFrame(); }
};
FrameInput frameInput;

State& state() {
    static State s;
    return s;
}

// Values beyond the last key share the last slot, so a bad code cannot index outside the arrays.
size_t KeyIndex(KeyCode key) {
    return std::min(static_cast<size_t>(key), kKeys - 1);
}

// Flips y against the current screen height: at height 720, y = 20 from the top becomes 700 from
// the bottom.
Vector2 ToPointerSpace(Vector2 topLeft) {
    return {topLeft.x, static_cast<float>(state().screenHeight) - topLeft.y};
}

// Edges are set only when the held state changes. A press and release within one frame leave both
// down and up set while held is already false again.
void Apply(const InputEvent& e) {
    State& s = state();
    switch (e.type) {
        case InputEvent::Type::KeyDown: {
            size_t k = KeyIndex(e.key);
            if (e.key == KeyCode::None) break;
            // A repeat for a key not known as held is dropped, so a key kept down across Reset
            // stays up until it is pressed anew.
            if (e.repeat || s.held[k]) {  // a repeat is not a new press
                if (s.held[k]) s.repeated[k] = true;
                break;
            }
            s.held[k] = true;
            s.down[k] = true;
            break;
        }
        case InputEvent::Type::KeyUp: {
            size_t k = KeyIndex(e.key);
            // A release without a recorded press, as after Reset, reports no up edge.
            if (!s.held[k]) break;
            s.held[k] = false;
            s.up[k] = true;
            break;
        }
        case InputEvent::Type::PointerMove:
            s.mouse = ToPointerSpace(e.position);
            break;
        case InputEvent::Type::MouseDown:
            if (e.button < 0 || e.button >= kButtons) break;
            s.mouse = ToPointerSpace(e.position);
            if (!s.buttonHeld[e.button]) s.buttonDown[e.button] = true;
            s.buttonHeld[e.button] = true;
            break;
        case InputEvent::Type::MouseUp:
            if (e.button < 0 || e.button >= kButtons) break;
            s.mouse = ToPointerSpace(e.position);
            if (s.buttonHeld[e.button]) s.buttonUp[e.button] = true;
            s.buttonHeld[e.button] = false;
            break;
        case InputEvent::Type::Wheel:
            s.wheel += e.wheel;
            break;
        case InputEvent::Type::Text:
            s.text += e.text;
            break;
        case InputEvent::Type::TouchDown: {
            Vector2 p = ToPointerSpace(e.position);
            auto it = std::find_if(s.touches.begin(), s.touches.end(),
                                   [&](const Touch& t) { return t.fingerId == e.fingerId; });
            // A finger that comes down again while its old entry is still listed reuses that
            // entry, which keeps one entry per finger id.
            if (it == s.touches.end()) {
                s.touches.push_back({e.fingerId, p, {}, TouchPhase::Began});
            } else {
                it->phase = TouchPhase::Began;
                it->position = p;
            }
            // Only a finger landing while there is no primary one becomes primary. When the
            // primary lifts, fingers already down are not promoted.
            if (s.primaryFinger < 0) {
                s.primaryFinger = e.fingerId;
                s.primaryTouchDown = true;
                s.primaryTouchPosition = p;
            }
            break;
        }
        case InputEvent::Type::TouchMove: {
            Vector2 p = ToPointerSpace(e.position);
            for (Touch& t : s.touches) {
                if (t.fingerId != e.fingerId) continue;
                // Sums all moves of the frame: from 10 to 13 to 18 gives a delta of 8.
                t.deltaPosition = t.deltaPosition + (p - t.position);
                t.position = p;
                // A touch that began this frame keeps Began even if it also moved, so readers do
                // not miss its start.
                if (t.phase == TouchPhase::Stationary) t.phase = TouchPhase::Moved;
            }
            if (e.fingerId == s.primaryFinger) s.primaryTouchPosition = p;
            break;
        }
        case InputEvent::Type::TouchUp: {
            Vector2 p = ToPointerSpace(e.position);
            for (Touch& t : s.touches) {
                if (t.fingerId != e.fingerId) continue;
                t.position = p;
                // The entry stays listed as Ended for the rest of this frame; the next BeginFrame
                // removes it.
                t.phase = TouchPhase::Ended;
            }
            if (e.fingerId == s.primaryFinger) {
                s.primaryTouchUp = true;
                s.primaryTouchPosition = p;
                s.primaryFinger = -1;
            }
            break;
        }
    }
}
}  // namespace

void Input::Install(Engine& engine) {
    engine.SetInput(&frameInput);
}

void Input::SetScreenHeight(int pixels) {
    // At least 1, whatever height is passed in.
    state().screenHeight = std::max(1, pixels);
}

void Input::QueueEvent(const InputEvent& event) {
    state().queue.push_back(event);
}

int Input::AddEventSource(std::function<void()> source) {
    sources().push_back(std::make_unique<Source>(Source{nextSourceId, std::move(source)}));
    return nextSourceId++;
}

// An unknown id changes nothing. A source may remove itself or another while running; one removed
// before its turn is not called that frame.
void Input::RemoveEventSource(int id) {
    for (auto& s : sources()) {
        if (s->id == id) s->id = 0;
    }
    if (!sourcesRunning) DropRemovedSources();
}

void Input::BeginFrame() {
    // By index: a source added while they run waits for the next frame.
    sourcesRunning = true;
    const size_t count = sources().size();
    for (size_t i = 0; i < count; ++i) {
        Source& source = *sources()[i];
        if (source.id != 0) source.fn();
    }
    sourcesRunning = false;
    DropRemovedSources();
    State& s = state();
    // Cleared after the sources have run, so a source that reads Input still sees the previous
    // frame's state.
    s.down.fill(false);
    s.up.fill(false);
    s.repeated.fill(false);
    s.buttonDown.fill(false);
    s.buttonUp.fill(false);
    s.wheel = 0;
    s.text.clear();
    s.primaryTouchDown = false;
    s.primaryTouchUp = false;
    // Touches that ended last frame are gone; the rest are stationary until they move.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : s.touches) {
        // Done before the events are applied, since a move only turns a Stationary touch into
        // Moved.
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    std::vector<InputEvent>& events = applying();
    // Leaves the queue empty before anything is applied, so this frame's batch is fixed from here
    // on.
    events.swap(s.queue);
    for (const InputEvent& e : events)
        Apply(e);
    events.clear();
}

// Also drops queued events, and reports no up edges for keys that were held. Screen height and
// keyboard listener are carried over; event sources live outside State and stay registered.
void Input::Reset() {
    State& s = state();
    int height = s.screenHeight;
    auto listener = std::move(s.keyboardListener);
    s = State{};
    s.screenHeight = height;
    s.keyboardListener = std::move(listener);
}

bool Input::GetKey(KeyCode key) {
    return state().held[KeyIndex(key)];
}
bool Input::GetKeyDown(KeyCode key) {
    return state().down[KeyIndex(key)];
}
bool Input::GetKeyUp(KeyCode key) {
    return state().up[KeyIndex(key)];
}

bool Input::GetKeyDownOrRepeat(KeyCode key) {
    size_t k = KeyIndex(key);
    return state().down[k] || state().repeated[k];
}

// Slot 0 is left out of the search. Mouse buttons count as keys here, but touches and keyboard
// repeats do not.
bool Input::anyKeyDown() {
    const State& s = state();
    return std::any_of(s.down.begin() + 1, s.down.end(), [](bool b) { return b; }) ||
           std::any_of(s.buttonDown.begin(), s.buttonDown.end(), [](bool b) { return b; });
}

// Opposite keys held together cancel to 0, and an unknown axis name gives 0. Three wheel notches
// read as 0.3.
float Input::GetAxisRaw(std::string_view axis) {
    auto either = [](KeyCode a, KeyCode b) { return GetKey(a) || GetKey(b); };
    if (axis == "Horizontal") {
        return (either(KeyCode::D, KeyCode::RightArrow) ? 1.0f : 0.0f) -
               (either(KeyCode::A, KeyCode::LeftArrow) ? 1.0f : 0.0f);
    }
    if (axis == "Vertical") {
        return (either(KeyCode::W, KeyCode::UpArrow) ? 1.0f : 0.0f) -
               (either(KeyCode::S, KeyCode::DownArrow) ? 1.0f : 0.0f);
    }
    if (axis == "Mouse ScrollWheel") return state().wheel * 0.1f;
    return 0.0f;
}

// No smoothing is applied: the value jumps straight between -1, 0 and 1 for keys.
float Input::GetAxis(std::string_view axis) {
    return GetAxisRaw(axis);
}

bool Input::GetMouseButton(int button) {
    return button >= 0 && button < kButtons && state().buttonHeld[button];
}
bool Input::GetMouseButtonDown(int button) {
    return button >= 0 && button < kButtons && state().buttonDown[button];
}
bool Input::GetMouseButtonUp(int button) {
    return button >= 0 && button < kButtons && state().buttonUp[button];
}

Vector3 Input::mousePosition() {
    return {state().mouse.x, state().mouse.y, 0.0f};
}

Vector2 Input::mouseScrollDelta() {
    return {0.0f, state().wheel};
}

bool Input::GetPointer() {
    return GetMouseButton(0) || state().primaryFinger >= 0;
}
bool Input::GetPointerDown() {
    return GetMouseButtonDown(0) || state().primaryTouchDown;
}
bool Input::GetPointerUp() {
    return GetMouseButtonUp(0) || state().primaryTouchUp;
}

// The edge flags matter on the release frame: the primary finger is already -1 then, yet the
// position must still be where the touch lifted. From the next frame on the mouse position is used
// again.
Vector2 Input::pointerPosition() {
    const State& s = state();
    if (s.primaryFinger >= 0 || s.primaryTouchUp || s.primaryTouchDown) return s.primaryTouchPosition;
    return s.mouse;
}

int Input::touchCount() {
    return static_cast<int>(state().touches.size());
}

// An index out of range gives a default Touch, which reads as finger 0 in phase Began, so check
// touchCount first.
Touch Input::GetTouch(int index) {
    const auto& t = state().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) return {};
    return t[static_cast<size_t>(index)];
}

// Refers to the live list, whose entries change at the next BeginFrame; copy it to keep it longer.
const std::vector<Touch>& Input::touches() {
    return state().touches;
}

const std::string& Input::inputString() {
    return state().text;
}

void Input::SetTouchKeyboardStatusListener(std::function<void(TouchKeyboardStatus)> listener) {
    state().keyboardListener = std::move(listener);
}

}  // namespace engine
