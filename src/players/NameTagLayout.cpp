/*
 * Spreads overlapping name tags upward once per frame. LateUpdate gathers a box for each visible
 * tag from the player's anchor, NameTagStack works out the lifts, and BubbleLift turns them into a
 * height for each chat bubble. The box, transform, base and player lists run in parallel, so one
 * index means the same player in all of them. They are refilled on every call, and the raw
 * pointers in them are used only within it.
 */
#include "players/NameTagLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "players/PlayerManager.h"

namespace tessera {

namespace {

// Both tests are strict, so boxes that merely touch do not overlap. The heights are passed
// separately because a placed tag may already be lifted.
bool Overlap(const NameTagBox& a, float ay, const NameTagBox& b, float by) {
    return std::fabs(a.centre.x - b.centre.x) < (a.size.x + b.size.x) * 0.5f &&
           std::fabs(ay - by) < (a.size.y + b.size.y) * 0.5f;
}

}  // namespace

const std::vector<float>& NameTagStack::Lift(const std::vector<NameTagBox>& boxes, float gap) {
    const size_t n = boxes.size();
    lifts_.assign(n, 0.0f);
    order_.clear();
    for (size_t i = 0; i < n; ++i)
        order_.push_back(i);
    // Fixed boxes go first so that the others make way for them. Two fixed boxes compare as equal,
    // and the stable sort then keeps their list order.
    std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
        if (boxes[a].fixed != boxes[b].fixed) return boxes[a].fixed;
        return !boxes[a].fixed && boxes[a].centre.y < boxes[b].centre.y;
    });
    placed_.clear();
    for (size_t i : order_) {
        const NameTagBox& box = boxes[i];
        float y = box.centre.y;
        if (!box.fixed) {
            // Each pass leaves y above every placed box it moved past, and y
            // only grows, so a box is passed at most once: the loop ends.
            for (bool moved = true; moved;) {
                moved = false;
                for (size_t p : placed_) {
                    const float py = boxes[p].centre.y + lifts_[p];
                    if (!Overlap(box, y, boxes[p], py)) continue;
                    // Two tags of height 0.4 at the same x, one placed at 1.0 and one wanting 1.2,
                    // overlap; with a gap of 0.04 the second goes to 1.44, a lift of 0.24.
                    y = py + (boxes[p].size.y + box.size.y) * 0.5f + gap;
                    moved = true;
                }
            }
        }
        lifts_[i] = y - box.centre.y;
        placed_.push_back(i);
    }
    return lifts_;
}

float BubbleLift(const std::vector<NameTagBox>& boxes, const std::vector<float>& lifts, size_t i) {
    const NameTagBox& own = boxes[i];
    float top = lifts[i];
    for (size_t j = 0; j < boxes.size(); ++j) {
        const NameTagBox& other = boxes[j];
        // Only sideways overlap counts here, whatever the height, so the bubble clears the whole
        // column.
        if (std::fabs(other.centre.x - own.centre.x) >= (other.size.x + own.size.x) * 0.5f) continue;
        top = std::max(top, other.centre.y + lifts[j] - own.centre.y);
    }
    return top;
}

void NameTagLayout::LateUpdate() {
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return;
    const engine::Vector3 eye = camera->transform()->position();
    const float halfH = camera->orthographicSize;
    const float halfW = halfH * camera->aspect();
    boxes_.clear();
    tags_.clear();
    bases_.clear();
    players_.clear();
    for (const auto& [id, ref] : GameManager::players) {
        PlayerManager* player = ref.Get();
        if (player == nullptr) continue;
        // Reset before the checks below, so a player who is skipped does not keep a lift from an
        // earlier frame.
        player->bubbleLift = 0.0f;
        if (!player->gameObject()->activeInHierarchy()) continue;
        engine::GameObject* label = player->nicknameObject.Get();
        engine::Transform* t = player->transform();
        if (label == nullptr || !label->activeInHierarchy() || t->childCount() < 2) continue;
        // Where the player puts its tag this frame; every lift starts from it,
        // so a lift never adds up over frames.
        const engine::Vector3 anchor = t->GetChild(1)->position();
        const auto* text = label->GetComponent<engine::Text>();
        if (text == nullptr) continue;
        const engine::Vector3 scale = label->transform()->lossyScale();
        const engine::Vector2 size{text->preferredWidth() * std::fabs(scale.x),
                                   text->preferredHeight() * std::fabs(scale.y)};
        // The margin is the full tag size, so a tag partly in view still takes part.
        if (std::fabs(anchor.x - eye.x) > halfW + size.x || std::fabs(anchor.y - eye.y) > halfH + size.y)
            continue;
        boxes_.push_back({{anchor.x, anchor.y}, size, player->isMine});
        tags_.push_back(label->transform());
        bases_.push_back({anchor.x, anchor.y});
        players_.push_back(player);
    }
    // A single tag has nothing to avoid, and its bubble lift is already 0.
    if (boxes_.size() < 2) return;
    const std::vector<float>& lifts = stack_.Lift(boxes_, kGap);
    for (size_t i = 0; i < tags_.size(); ++i) {
        players_[i]->bubbleLift = BubbleLift(boxes_, lifts, i);
        if (lifts[i] == 0.0f) continue;
        const engine::Vector3 at = tags_[i]->position();
        tags_[i]->SetPosition({bases_[i].x, bases_[i].y + lifts[i], at.z});
    }
}

}  // namespace tessera
