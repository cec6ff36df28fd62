#pragma once

#include "engine/physics/Collider2D.h"

namespace engine {

// An axis-aligned box around the object's origin plus the offset, in local units.
class BoxCollider2D final : public Collider2D {
public:
    Vector2 size() const { return size_; }
    void SetSize(Vector2 size);

    const char* KindName() const override { return "BoxCollider2D"; }

protected:
    void BuildShapes(ColliderShapes& out) const override;

private:
    Vector2 size_{1.0f, 1.0f};
};

}  // namespace engine
