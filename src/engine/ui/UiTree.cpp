/*
 * Reads the live hierarchy of the root overlay canvases, either to dump it as JSON or to find the
 * point to click for a label. Both uses take the same canvas list, the same world-to-pixel
 * transform and the same rectangle calculation, so a located point is the centre of the rectangle
 * the dump reports. The dump keeps inactive elements and marks them, while the search passes over
 * them. Nothing is cached between calls.
 */
#include "engine/ui/UiTree.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::UiTree {
namespace {

struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;
    Vector2 Centre() const { return {x + w / 2, y + h / 2}; }
};

// The upright box around all four corners after conversion. A rotated element therefore reports
// more than its own size: a 100 by 100 square turned 45 degrees gives about 141 by 141.
PixelRect RectOf(const RectTransform& rt, const Transform::Affine& toPixels) {
    Vector2 corners[4];
    rt.GetWorldCorners(corners);
    float minX = std::numeric_limits<float>::max(), minY = minX;
    // lowest() rather than min(), which for floats is the smallest positive number and would be
    // wrong for elements lying wholly at negative coordinates.
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    for (Vector2 c : corners) {
        const Vector2 p = toPixels.Apply(c);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// The text a player reads: rich-text tags dropped.
std::string Plain(std::string_view text) {
    std::string out;
    // "<b>Play</b>" becomes "Play". A '>' outside a tag is kept, and a '<' that is never closed
    // drops the rest of the text.
    bool inTag = false;
    for (char c : text) {
        if (c == '<')
            inTag = true;
        else if (c == '>' && inTag)
            inTag = false;
        else if (!inTag)
            out += c;
    }
    return out;
}

// Root screen canvases, lowest drawn first.
std::vector<Canvas*> ScreenCanvases() {
    std::vector<Canvas*> roots;
    for (Canvas* c : Canvas::all()) {
        if (c->isRootCanvas() && c->renderMode() == RenderMode::ScreenSpaceOverlay) roots.push_back(c);
    }
    // Stable, so canvases with equal orders keep the sequence of Canvas::all(). Locate lets later
    // canvases win and so depends on this order.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

nlohmann::json Node(const Transform& t, const Transform::Affine& toPixels) {
    const GameObject& go = *t.gameObject();
    nlohmann::json node{{"name", go.name}, {"shown", go.activeInHierarchy()}};
    if (const RectTransform* rt = RectTransform::Of(&t)) {
        const PixelRect r = RectOf(*rt, toPixels);
        node["rect"] = {r.x, r.y, r.w, r.h};
    }
    // The raw text, tags included, whereas Collect compares the text without them.
    if (const Text* text = go.GetComponent<Text>()) node["text"] = text->text();
    // Every Selectable is marked as a button, whatever its concrete type.
    if (const Selectable* s = go.GetComponent<Selectable>()) {
        node["button"] = true;
        node["interactable"] = s->IsInteractable();
    }
    nlohmann::json children = nlohmann::json::array();
    for (int i = 0; i < t.childCount(); ++i)
        children.push_back(Node(*t.GetChild(i), toPixels));
    // Leaves carry no "children" key, so readers must treat it as optional.
    if (!children.empty()) node["children"] = std::move(children);
    return node;
}

struct Match {
    Vector2 point;
    bool byName = false;
};

// Appends matches depth first, parents before children, so a later entry is the one drawn over an
// earlier one.
void Collect(const Transform& t, const Transform::Affine& toPixels, std::string_view label,
             std::vector<Match>& out) {
    const GameObject& go = *t.gameObject();
    // An inactive object hides its descendants too, so the whole branch is skipped.
    if (!go.activeInHierarchy()) return;
    const RectTransform* rt = RectTransform::Of(&t);
    if (rt != nullptr) {
        if (go.name == label) {
            out.push_back({RectOf(*rt, toPixels).Centre(), true});
        } else if (go.GetComponent<Selectable>() != nullptr) {
            // The text usually sits on a child, but the point recorded is the centre of the
            // selectable. The break keeps a button with several matching texts to one match.
            for (const Text* text : go.GetComponentsInChildren<Text>()) {
                if (Plain(text->text()) == label) {
                    out.push_back({RectOf(*rt, toPixels).Centre(), false});
                    break;
                }
            }
        }
    }
    for (int i = 0; i < t.childCount(); ++i)
        Collect(*t.GetChild(i), toPixels, label, out);
}

}  // namespace

std::string Json() {
    nlohmann::json canvases = nlohmann::json::array();
    for (Canvas* canvas : ScreenCanvases()) {
        Transform::Affine toPixels;
        if (!canvas->WorldToPixel(toPixels)) continue;
        nlohmann::json node = Node(*canvas->transform(), toPixels);
        node["sortingOrder"] = canvas->sortingOrder;
        canvases.push_back(std::move(node));
    }
    // Indents by one space and replaces invalid UTF-8; the default handler would throw on it.
    return nlohmann::json{{"canvases", std::move(canvases)}}.dump(1, ' ', false,
                                                                  nlohmann::json::error_handler_t::replace);
}

bool Write(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << Json() << '\n';
    if (!out) {
        Log::Errorf("Could not write the interface tree to {}", path);
        return false;
    }
    return true;
}

std::optional<Vector2> Locate(std::string_view label) {
    // Later canvases and later children draw on top; a name match beats a label match.
    std::optional<Match> best;
    for (Canvas* canvas : ScreenCanvases()) {
        Transform::Affine toPixels;
        if (!canvas->WorldToPixel(toPixels)) continue;
        std::vector<Match> found;
        Collect(*canvas->transform(), toPixels, label, found);
        for (const Match& m : found) {
            // A candidate is refused only when it matched by text and the best so far matched by
            // name. With text A, name B, text C in drawing order, A is taken, B replaces it and C
            // is refused.
            if (!best || m.byName || !best->byName) best = m;
        }
    }
    if (!best) return std::nullopt;
    return best->point;
}

}  // namespace engine::UiTree
