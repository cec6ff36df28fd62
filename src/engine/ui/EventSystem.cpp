/*
 * Drives the interface for a frame: pointer and selection events first, then layout and drawing.
 * Hit testing and drawing share the same two steps, StartState for what a canvas inherits and Walk
 * for its tree, so what is hit agrees with what is drawn in order and clipping. ProcessPointer
 * casts once per call and derives hover, press, drag, click and scroll from the topmost hit.
 * Targets chosen at the press are kept until the release.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScaleToFit.h"

namespace engine {

namespace {

bool Visible(const GameObject* go) {
    return go && !go->IsPendingDestroy() && go->activeInHierarchy();
}

bool Usable(const Component* c) {
    return c && !c->IsPendingDestroy() && c->enabled();
}

// Root canvases (not inside another canvas), in drawing order, into `roots`: each caller
// keeps its own buffer, so an idle frame reuses its capacity.
const std::vector<Canvas*>& RootCanvases(std::vector<Canvas*>& roots) {
    roots.clear();
    for (Canvas* c : Canvas::all()) {
        if (!Usable(c) || !c->gameObject() || !Visible(c->gameObject())) continue;
        // A nested canvas is listed only when it overrides sorting; otherwise its root's walk
        // covers it.
        if (!c->isRootCanvas() && !c->overrideSorting) continue;
        roots.push_back(c);
    }
    auto before = [](Canvas* a, Canvas* b) {
        SortKey ka = a->sortKey(), kb = b->sortKey();
        if (ka.pass != kb.pass) return ka.pass < kb.pass;
        if (ka.layer != kb.layer) return ka.layer < kb.layer;
        return ka.order < kb.order;
    };
    // Insertion sort: stable like std::stable_sort, without its temporary buffer; there are few.
    for (size_t i = 1; i < roots.size(); ++i) {
        Canvas* c = roots[i];
        size_t j = i;
        // Only a strictly smaller key moves forward, so canvases with equal keys keep their order
        // in Canvas::all().
        for (; j > 0 && before(c, roots[j - 1]); --j)
            roots[j] = roots[j - 1];
        roots[j] = c;
    }
    return roots;
}

// Bounding box in output pixels of a rectangle's world corners.
ClipRect PixelBounds(const RectTransform* rt, const Transform::Affine& worldToPixel) {
    Vector2 corners[4];
    rt->GetWorldCorners(corners);
    // Inverted start values, so the first corner replaces all four.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vector2 c : corners) {
        Vector2 p = worldToPixel.Apply(c);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    ClipRect r;
    // Rounds outwards so that partly covered pixels stay inside: 10.3 to 20.2 becomes x = 10 and
    // width 21 - 10 = 11.
    r.x = static_cast<int>(std::floor(x0));
    r.y = static_cast<int>(std::floor(y0));
    r.width = std::max(0, static_cast<int>(std::ceil(x1)) - r.x);
    r.height = std::max(0, static_cast<int>(std::ceil(y1)) - r.y);
    return r;
}

ClipRect Intersect(const ClipRect& a, const ClipRect& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that do not meet give a size of 0 rather than a negative one, which Walk takes as
    // fully clipped.
    return ClipRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// What a subtree inherits on the way down. Walk takes it by value, so a group or mask affects its
// own descendants but not its siblings.
struct WalkState {
    Transform::Affine worldToPixel;
    SortKey key;
    Canvas* canvas = nullptr;
    float alpha = 1.0f;
    bool clipped = false;
    ClipRect clip;
    bool blocksRaycasts = true;
};

// Visits the tree in drawing order (parents before children, siblings in
// order), carrying canvas-group opacity and mask clipping down.
template <typename Fn>
void Walk(Transform* t, WalkState state, Fn&& visit, bool start = true) {
    GameObject* go = t->gameObject();
    // The object's own flag is enough here: the canvas was checked with activeInHierarchy, and an
    // inactive object ends the walk of its subtree.
    if (!go || go->IsPendingDestroy() || !go->activeSelf()) return;
    UIParts scratch;
    const UIParts& parts = UIParts::Of(go, scratch);
    // A nested canvas with its own sorting is drawn on its own turn.
    if (!start && parts.canvas && Usable(parts.canvas) && parts.canvas->overrideSorting) return;
    for (CanvasGroup* group : parts.groups) {
        if (!Usable(group)) continue;
        state.alpha *= group->alpha;
        state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
    }
    if (parts.mask && Usable(parts.mask)) {
        if (RectTransform* rt = RectTransform::Of(go)) {
            ClipRect r = PixelBounds(rt, state.worldToPixel);
            // The first mask sets the clip, as there is nothing to intersect with yet; deeper
            // masks can only shrink it.
            state.clip = state.clipped ? Intersect(state.clip, r) : r;
            state.clipped = true;
        }
    }
    // Descendants inherit the empty clip, so the whole subtree is skipped.
    if (state.clipped && (state.clip.width <= 0 || state.clip.height <= 0)) return;
    // Visited before its children, so children come later in the order and end up on top.
    visit(go, parts, state);
    for (int i = 0; i < t->childCount(); ++i)
        Walk(t->GetChild(i), state, visit, false);
}

bool StartState(Canvas* canvas, WalkState& state) {
    // Fails when a world canvas has no main camera; callers then skip the canvas.
    if (!canvas->WorldToPixel(state.worldToPixel)) return false;
    state.key = canvas->sortKey();
    state.canvas = canvas;
    // A nested canvas drawn on its own turn still fades and clips with the
    // groups and masks above it.
    for (Transform* t = canvas->transform()->parent(); t && !canvas->isRootCanvas(); t = t->parent()) {
        UIParts scratch;
        const UIParts& parts = UIParts::Of(t->gameObject(), scratch);
        for (CanvasGroup* group : parts.groups) {
            if (!Usable(group)) continue;
            state.alpha *= group->alpha;
            state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
        }
        if (parts.mask && Usable(parts.mask)) {
            if (RectTransform* rt = RectTransform::Of(t->gameObject())) {
                ClipRect r = PixelBounds(rt, state.worldToPixel);
                state.clip = state.clipped ? Intersect(state.clip, r) : r;
                state.clipped = true;
            }
        }
        // Stops only after the root's own groups and masks have been applied; objects above the
        // root do not count, just as when the root itself is walked.
        if (parts.canvas && parts.canvas->isRootCanvas()) break;
    }
    return true;
}

UIMesh& SharedMesh() {
    static UIMesh mesh;
    return mesh;
}

}  // namespace

EventSystem& EventSystem::Current() {
    static EventSystem system;
    return system;
}

namespace {
// Draw lays the canvases out first, so drawing uses the positions of the same frame.
class CanvasInterface final : public InterfaceSystem {
public:
    void ProcessEvents() override { EventSystem::Current().Process(); }
    void Draw() override {
        UpdateCanvases();
        DrawCanvases();
    }
};
CanvasInterface canvasInterface;
}  // namespace

void EventSystem::Install(Engine& engine) {
    // The engine gets a pointer to an object with static storage, so nothing has to be released.
    engine.SetInterface(&canvasInterface);
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screen) const {
    std::vector<RaycastResult> hits;
    Vector2 screenSize = Canvas::ScreenSize();
    // The pointer's origin is bottom-left and the clip rectangles' is top-left: on a screen 1080
    // high, y = 1000 becomes 80.
    Vector2 pixel{screen.x, screenSize.y - screen.y};
    static std::vector<Canvas*> roots;
    for (Canvas* canvas : RootCanvases(roots)) {
        // Asked of the root, so a nested canvas that overrides sorting cannot opt in or out by
        // itself.
        if (!canvas->rootCanvas()->receivesPointer) continue;
        WalkState start;
        if (!StartState(canvas, start)) continue;
        // One inverse per canvas brings the pointer into world units, where HitTest is asked.
        Transform::Affine pixelToWorld = start.worldToPixel.Inverse();
        Vector2 world = pixelToWorld.Apply(pixel);
        Walk(canvas->transform(), start, [&](GameObject* go, const UIParts& parts, const WalkState& st) {
            // Opacity does not matter here: a faded-out group still blocks
            // until it stops blocking raycasts or is hidden.
            if (!st.blocksRaycasts) return;
            // The right and bottom edges are excluded, so two clips side by side never both
            // contain the pointer.
            if (st.clipped && !(pixel.x >= st.clip.x && pixel.x < st.clip.x + st.clip.width &&
                                pixel.y >= st.clip.y && pixel.y < st.clip.y + st.clip.height))
                return;
            for (Graphic* g : parts.graphics) {
                if (!Usable(g) || !g->raycastTarget) continue;
                if (g->HitTest(world)) hits.push_back(RaycastResult{g, go, canvas});
            }
        });
    }
    std::reverse(hits.begin(), hits.end());  // drawn last = on top
    return hits;
}

bool EventSystem::IsPointerOverUIElement(Vector2 screen) const {
    return !RaycastAll(screen).empty();
}

bool EventSystem::IsPointerOverUIElement() const {
    return IsPointerOverUIElement(Input::pointerPosition());
}

bool IsPointerOverUIElement() {
    return EventSystem::Current().IsPointerOverUIElement();
}

namespace {

// Gives the first usable component on the object that implements T, or null, also for a null or
// hidden object; callers pass targets that may have vanished without checking them first.
template <typename T>
T* HandlerOn(GameObject* go) {
    if (!Visible(go)) return nullptr;
    for (const auto& c : go->components()) {
        if (!Usable(c.get())) continue;
        if (auto* h = dynamic_cast<T*>(c.get())) return h;
    }
    return nullptr;
}

// The nearest object from `go` upwards with a component handling T.
template <typename T>
GameObject* FindHandler(GameObject* go) {
    // Each handler type is searched separately, so a press on a label can reach a button above it
    // while a drag from the same spot reaches an object higher up.
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        if (HandlerOn<T>(t->gameObject())) return t->gameObject();
    }
    return nullptr;
}

}  // namespace

void EventSystem::SetSelectedGameObject(GameObject* go) {
    GameObject* old = selected_.Get();
    if (old == go) return;
    // Assigned before the old element hears of it, so an OnDeselect that selects something else is
    // not overwritten.
    selected_ = go;
    // A hidden element still hears that it lost the selection.
    if (old && !old->IsPendingDestroy()) {
        for (const auto& c : old->components()) {
            if (c->IsPendingDestroy()) continue;
            if (auto* h = dynamic_cast<ISelectHandler*>(c.get())) {
                h->OnDeselect();
                break;
            }
        }
    }
    if (selected_.Get() != go) return;  // the deselect moved the selection on
    // With a null object HandlerOn gives null, so clearing the selection ends here.
    if (auto* h = HandlerOn<ISelectHandler>(go)) h->OnSelect();
}

void EventSystem::Process() {
    // The pointer goes first because a press may move the selection; the update below then reaches
    // the newly selected element.
    ProcessPointer(Input::pointerPosition(), Input::GetPointerDown(), Input::GetPointer(),
                   Input::GetPointerUp(), Input::mouseScrollDelta());
    if (GameObject* go = selected_.Get()) {
        if (!Visible(go)) {
            // An element hidden while selected loses the selection instead of being updated.
            SetSelectedGameObject(nullptr);
        } else if (auto* h = HandlerOn<ISelectHandler>(go)) {
            h->OnUpdateSelected();
        }
    }
}

// The order matters: hover, press, drag, release, scroll. A press and release reported in the same
// call still produce a complete click, because the press is recorded before the release is looked
// at.
void EventSystem::ProcessPointer(Vector2 position, bool pressed, bool held, bool released, Vector2 scroll) {
    // The delta needs the previous position, so it is taken before the position is replaced.
    data_.delta = position - data_.position;
    data_.position = position;
    data_.scrollDelta = scroll;
    std::vector<RaycastResult> hits = RaycastAll(position);
    GameObject* top = hits.empty() ? nullptr : hits.front().gameObject;

    GameObject* hover = FindHandler<IPointerEnterHandler>(top);
    // Compares handler objects, not hits, so moving between two children of one button causes no
    // exit and enter. The old element hears its exit before the new one hears its enter.
    if (hover != hovered_.Get()) {
        if (auto* h = HandlerOn<IPointerEnterHandler>(hovered_.Get())) h->OnPointerExit(data_);
        hovered_ = hover;
        if (auto* h = HandlerOn<IPointerEnterHandler>(hover)) h->OnPointerEnter(data_);
    }

    if (pressed) {
        pressed_ = true;
        dragging_ = false;
        data_.pressPosition = position;
        data_.dragging = false;
        // Fixed for the whole hold: the release and the drag go to these objects wherever the
        // pointer is by then.
        pressTarget_ = FindHandler<IPointerDownHandler>(top);
        clickTarget_ = FindHandler<IPointerClickHandler>(top);
        dragTarget_ = FindHandler<IDragHandler>(top);
        // Pressing anywhere moves keyboard focus: onto a selectable, or off.
        SetSelectedGameObject(FindHandler<ISelectHandler>(top));
        if (auto* h = HandlerOn<IPointerDownHandler>(pressTarget_.Get())) h->OnPointerDown(data_);
    }

    // The call that starts a press never drags, even if the pointer jumped in it.
    if (pressed_ && held && !pressed) {
        if (auto* h = HandlerOn<IDragHandler>(dragTarget_.Get())) {
            // Small movements below the threshold stay a click. Once it is passed, OnBeginDrag and
            // the first OnDrag can come in the same call, and the drag goes on even if the pointer
            // returns to where it began.
            if (!dragging_ && Vector2::Distance(position, data_.pressPosition) >= dragThreshold) {
                dragging_ = true;
                data_.dragging = true;
                h->OnBeginDrag(data_);
            }
            if (dragging_ && (data_.delta.x != 0 || data_.delta.y != 0)) h->OnDrag(data_);
        }
    }

    if (released && pressed_) {
        pressed_ = false;
        if (auto* h = HandlerOn<IPointerUpHandler>(pressTarget_.Get())) h->OnPointerUp(data_);
        // A click needs press and release to resolve to the same click handler; letting go
        // elsewhere cancels it.
        GameObject* clickNow = FindHandler<IPointerClickHandler>(top);
        // A drag taken by another object cancels the click: dragging a list by one of its buttons
        // moves the list and does not press the button. An object that handles both drag and click
        // still gets its click.
        bool clickCancelled = dragging_ && dragTarget_.Get() != clickTarget_.Get();
        if (!clickCancelled && clickNow && clickNow == clickTarget_.Get()) {
            if (auto* h = HandlerOn<IPointerClickHandler>(clickNow)) h->OnPointerClick(data_);
        }
        // Sent after OnPointerUp and the click, while data_.dragging is still true for the
        // handlers.
        if (dragging_) {
            if (auto* h = HandlerOn<IDragHandler>(dragTarget_.Get())) h->OnEndDrag(data_);
        }
        dragging_ = false;
        data_.dragging = false;
        pressTarget_.Reset();
        clickTarget_.Reset();
        dragTarget_.Reset();
    }

    if ((scroll.x != 0 || scroll.y != 0) && top) {
        if (auto* h = HandlerOn<IScrollHandler>(FindHandler<IScrollHandler>(top))) h->OnScroll(data_);
    }
}

void UpdateCanvases() {
    static std::vector<Canvas*> roots;
    for (Canvas* canvas : RootCanvases(roots)) {
        if (!canvas->isRootCanvas()) continue;  // laid out with its root
        // The steps build on each other: fit the root to the screen, apply ScaleToFit, sync the
        // rectangles, and only then measure and rebuild the layout.
        canvas->FitToScreen();
        ScaleToFit::FitAll(canvas);
        RectTransform* root = RectTransform::Of(canvas->gameObject());
        if (!root) continue;
        RectTransform::SyncTree(canvas->transform());
        // World canvases (labels over players and tiles) are small and laid
        // out every frame.
        if (canvas->renderMode() != RenderMode::ScreenSpaceOverlay) {
            if (LayoutRebuilder::NeedsLayoutPasses(root)) LayoutRebuilder::ForceRebuildLayoutImmediate(root);
            continue;
        }
        // A screen without groups or fitters is placed by its anchors alone. One
        // with them is laid out again unless the last rebuild changed nothing
        // and nothing its layout reads changed since.
        Canvas::LayoutRecord& record = canvas->layoutRecord;
        if (!LayoutRebuilder::NeedsLayoutPasses(root)) {
            // Forgets the record, so groups or fitters added later start with a rebuild rather
            // than a match against old inputs.
            record.settled = false;
            continue;
        }
        // Read before and after the rebuild. If the rebuild changed something the layout reads,
        // the hashes differ, the record stays unsettled and the next frame rebuilds again until
        // the result stands still. Inputs that are not known never settle.
        const LayoutRebuilder::LayoutInputs before = LayoutRebuilder::ReadLayoutInputs(root);
        if (record.settled && before.known && before.hash == record.inputs) continue;
        LayoutRebuilder::ForceRebuildLayoutImmediate(root);
        const LayoutRebuilder::LayoutInputs after = LayoutRebuilder::ReadLayoutInputs(root);
        record.inputs = after.hash;
        record.settled = before.known && after.known && after.hash == before.hash;
    }
}

// Draws the canvases in sorting order and returns the quads submitted by this call, as the
// difference of the shared mesh's running count.
size_t DrawCanvases() {
    UIMesh& mesh = SharedMesh();
    size_t before = mesh.submittedQuads();
    static std::vector<Canvas*> roots;
    for (Canvas* canvas : RootCanvases(roots)) {
        WalkState start;
        if (!StartState(canvas, start)) continue;
        Walk(canvas->transform(), start, [&](GameObject* go, const UIParts& parts, const WalkState& st) {
            // Opacity multiplies downwards, so descendants of an invisible group are skipped here
            // in turn.
            if (st.alpha <= 0.0f) return;
            UIDrawContext ctx;
            ctx.key = st.key;
            // Points into the walk's state, so the context is good only during this visit; null
            // means unclipped.
            ctx.clip = st.clipped ? &st.clip : nullptr;
            ctx.alpha = st.alpha;
            ctx.canvas = st.canvas;
            bool haveMatrix = false;
            for (Graphic* g : parts.graphics) {
                if (!Usable(g)) continue;
                // Worked out at the first usable graphic and shared by the others, so objects
                // without one cost no matrix product.
                if (!haveMatrix) {
                    ctx.localToPixel = st.worldToPixel * go->transform()->worldMatrix();
                    haveMatrix = true;
                }
                mesh.Begin(ctx);
                g->Draw(ctx, mesh);
                mesh.Flush();
            }
        });
    }
    return mesh.submittedQuads() - before;
}

}  // namespace engine
