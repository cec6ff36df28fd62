#pragma once

#include <memory>
#include <string>

#include "engine/render/Graphics.h"

namespace engine {

enum class BlendFactor : uint8_t { Zero, One, SrcAlpha, OneMinusSrcAlpha };

// How a renderer's pixels combine with what is behind them. Shared materials are found by name;
// copying one gives an independent material that can be changed without touching the original.
class Material {
public:
    Material(std::string name, BlendFactor src, BlendFactor dst);
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    // "Sprites/Default" (alpha blending) and "Particles/Additive" (src alpha, one); null for other names.
    static std::shared_ptr<Material> Find(const std::string& name);
    static std::shared_ptr<Material> Default();
    static std::shared_ptr<Material> Additive();
    static std::shared_ptr<Material> Copy(const Material& source) {
        return std::make_shared<Material>(source);
    }

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    BlendFactor srcBlend() const { return src_; }
    BlendFactor dstBlend() const { return dst_; }
    // Only source-alpha with one (additive) or with one-minus-source-alpha (alpha) are drawn as such;
    // any other pair draws as alpha blending.
    void SetBlendFactors(BlendFactor src, BlendFactor dst);
    BlendMode blendMode() const;
    bool zWrite = false;

private:
    std::string name_;
    BlendFactor src_;
    BlendFactor dst_;
};

}  // namespace engine
