#pragma once

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

namespace tessera {

class PlayerManager;

// The per-frame input step of a world: the menu key, the held punch button,
// a double press on a player, and a press or hold on the world that punches,
// places or (with the wrench) uses the block under the pointer, plus the
// world's own press rules (lure box, fishing). Nothing here changes a tile:
// every action is a request to the server. Lives on the game manager's object.
class GameInput : public engine::Component {
public:
    static inline GameInput* instance = nullptr;

    static constexpr int kFist = 7, kWrench = 8;

    float delay = 0.2f;
    double nextTime = 0;
    bool isHoldingPunchButton = false;
    double punchNextTime = 0;
    float playerClickDelay = 0.2f;
    double playerClickNextTime = 0;
    std::optional<std::string> lastUsername;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void PunchBlock();
    void StartHoldingPunch() { isHoldingPunchButton = true; }
    void StopHoldingPunch() { isHoldingPunchButton = false; }
    // Fills and shows the player menu for `player`.
    void OpenPlayerMenu(const PlayerManager& player);

    // The world point under a screen point, by the main camera.
    static engine::Vector2 PointerWorld(engine::Vector2 screen);
    // The name of an account level, or empty outside 0-8.
    static std::string RankName(int accountLevel);

private:
    bool PressOnPlayer(engine::Vector2 point, double now);
    void HoldOnWorld(engine::Vector2 point, bool pressed, double now);
    void WorldPressRules(engine::Vector2 point);
    void Wrench(int tx, int ty, engine::Vector2 point, double now);
};

}  // namespace tessera
