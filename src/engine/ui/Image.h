#pragma once

#include <memory>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"

namespace engine {

// A sprite (or flat colour without one) filling the element's rectangle.
class Image : public Graphic, public ILayoutElement {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    bool preserveAspect = false;
    // Sliced: scales the sprite's border (in its pixels) on the canvas.
    float pixelsPerUnitMultiplier = 1.0f;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1.0f;  // Filled: the shown fraction, from the left or the bottom

    void SetSprite(std::shared_ptr<Sprite> s) { sprite = std::move(s); }
    // Sizes the rectangle to the sprite's pixels at the canvas's reference density.
    void SetNativeSize();

    void Draw(const UIDrawContext& ctx, UIMesh& mesh) override;

    float preferredWidth() const override;
    float preferredHeight() const override;

    // Canvas units per sprite pixel.
    float unitsPerPixel() const;
    static constexpr float kReferencePixelsPerUnit = 100.0f;
};

}  // namespace engine
