#include "engine/ui/ScaleToFit.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

std::vector<ScaleToFit*>& Registry() {
    static std::vector<ScaleToFit*> all;
    return all;
}

}  // namespace

void ScaleToFit::Awake() {
    if (!registered_) Registry().push_back(this);
    registered_ = true;
    Fit();
}

void ScaleToFit::OnDestroy() {
    Unregister();
}

ScaleToFit::~ScaleToFit() {
    Unregister();
}

void ScaleToFit::Unregister() {
    if (!registered_) return;
    registered_ = false;
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void ScaleToFit::Fit() {
    RectTransform* rt = RectTransform::Of(gameObject());
    RectTransform* parent = rt ? rt->parentRect() : nullptr;
    if (!parent) return;
    const Vector2 room = parent->rect().size();
    float s = 1.0f;
    if (referenceSize.x > 0 && room.x > 0) s = std::min(s, room.x / referenceSize.x);
    if (referenceSize.y > 0 && room.y > 0) s = std::min(s, room.y / referenceSize.y);
    // It takes back at most what the player's interface scale added: at the plain scale and below,
    // the layout is the canvas's own (a window narrower than the reference keeps today's look).
    s = std::max(s, std::min(1.0f, 1.0f / Canvas::interfaceScale()));
    applied_ = s;

    // Centred on the parent and as large as the parent divided by the scale: on screen it covers the
    // parent exactly. Only what changed is written, so an idle frame dirties nothing.
    if (rt->anchorMin() != Vector2{0, 0} || rt->anchorMax() != Vector2{1, 1}) rt->SetAnchors({0, 0}, {1, 1});
    if (rt->pivot() != Vector2{0.5f, 0.5f}) rt->SetPivot({0.5f, 0.5f});
    if (rt->anchoredPosition() != Vector2{0, 0}) rt->SetAnchoredPosition({0, 0});
    const Vector2 grow{room.x / s - room.x, room.y / s - room.y};
    if (rt->sizeDelta() != grow) rt->SetSizeDelta(grow);
    Transform* t = transform();
    if (t->localScale() != Vector3{s, s, 1}) t->SetLocalScale({s, s, 1});
}

void ScaleToFit::FitAll(const Canvas* canvas) {
    for (ScaleToFit* fit : Registry()) {
        if (!fit->gameObject()->activeInHierarchy()) continue;
        const Canvas* own = Canvas::Find(fit->transform());
        if (own && own->rootCanvas() == canvas) fit->Fit();
    }
}

}  // namespace engine
