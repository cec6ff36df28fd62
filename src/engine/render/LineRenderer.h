#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"
#include "engine/render/Renderer.h"

namespace engine {

// A polyline drawn as a strip of quads whose width and colour run linearly from the first point
// to the last. Points are world positions, or local to the object when useWorldSpace is false.
class LineRenderer : public Renderer {
public:
    void SetPositions(std::vector<Vector3> points);
    void SetPosition(int index, Vector3 point);
    int positionCount() const { return static_cast<int>(points_.size()); }
    void SetPositionCount(int count);
    Vector3 GetPosition(int index) const;

    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    bool useWorldSpace = true;

    Rect worldBounds() const override;
    void Draw(const RenderView& view) override;
    bool boundsChangeEveryFrame() const override { return !useWorldSpace; }

private:
    Vector2 WorldPoint(size_t i) const;

    std::vector<Vector3> points_;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
};

}  // namespace engine
