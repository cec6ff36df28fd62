#pragma once

#include <map>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace tessera {

// The pets: small sprites of worn pet items circling their players' heads.
// Purely local and visual; nothing is sent to the server. Main thread.
class PetManager : public engine::Component {
public:
    struct PetConfig {
        float followSpeed = 5.0f;
        float bobSpeed = 1.5f;
        float bobAmount = 0.05f;
        float scale = 1.0f;
        std::vector<int> animFrames;  // atlas sprite indices; empty: not animated
        float frameDelay = 0.3f;
        bool hasGlow = false;
        engine::Color glowColor{1.0f, 0.9f, 0.4f, 1.0f};

        PetConfig(float follow, float bob, float amount, float size, std::vector<int> frames, float delay,
                  bool glow, engine::Color color);
    };

    static inline PetManager* instance = nullptr;
    static const std::map<int, PetConfig>& petConfigs();
    static bool IsPet(int itemID) { return petConfigs().contains(itemID); }

    std::map<int, engine::Ref<engine::GameObject>> activePets;

    void Awake() override;
    void OnDestroy() override;

    void RefreshPet(int playerID, int costumeID, int costumeRowID);
    void SpawnPet(int playerID, int itemID);
    void RemovePet(int playerID);
    void ClearAll();
};

}  // namespace tessera
