#pragma once

#include <memory>

#include "effects/EffectKit.h"
#include "effects/Projectile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/core/Vector2.h"
#include "engine/render/SpriteRenderer.h"

namespace tessera {

// A projectile that flies to `_target` by the shared motion rule: its speed
// grows by `growth` per second, then it moves by speed times frame time,
// landing exactly on the goal when closer; it turns `spin` degrees per second.
// Once within `arriveDistance` it calls Self::Arrive() once.
template <typename Self>
class Flight : public LiveCounted<Self> {
public:
    engine::Vector2 _target;
    float _speed = 0.0f;
    bool _arrived = false;
    engine::Ref<engine::SpriteRenderer> _sr;
    float growth = 0.0f;
    float spin = 0.0f;
    float arriveDistance = 0.1f;

    void Update() override {
        if (_arrived) return;
        const float dt = engine::Time::deltaTime;
        _speed += growth * dt;
        engine::Transform* t = this->transform();
        const engine::Vector3 p = t->position();
        const engine::Vector2 next = effects::MoveToward({p.x, p.y}, _target, _speed * dt);
        t->SetPosition({next.x, next.y, p.z});
        if (spin != 0.0f) t->SetLocalEulerZ(t->localEulerZ() + spin * dt);
        if ((_target - next).magnitude() < arriveDistance) {
            _arrived = true;
            static_cast<Self*>(this)->Arrive();
        }
    }

    // A top-level object showing `sprite` with a Self attached; null at the cap.
    static Self* Launch(const char* name, const std::shared_ptr<engine::Sprite>& sprite, engine::Vector2 at,
                        float scale, int order, float rotation, bool additive = false) {
        if (LiveCounted<Self>::Full()) return nullptr;
        engine::SpriteRenderer* sr =
            effects::MakeSprite(name, nullptr, at, sprite, order, engine::Color::white(), additive);
        sr->transform()->SetLocalScale({scale, scale, 1.0f});
        sr->transform()->SetLocalEulerZ(rotation);
        auto* self = sr->gameObject()->template AddComponent<Self>();
        self->_sr = sr;
        return self;
    }
};

}  // namespace tessera
