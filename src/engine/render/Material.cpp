/*
 * Keeps a named pair of blend factors and reduces it to one of the two modes the draw list knows.
 * The two built-in materials are created on first use and then shared.
 */
#include "engine/render/Material.h"

namespace engine {

Material::Material(std::string name, BlendFactor src, BlendFactor dst)
    : name_(std::move(name)), src_(src), dst_(dst) {}

std::shared_ptr<Material> Material::Default() {
    static auto material =
        std::make_shared<Material>("Sprites/Default", BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha);
    return material;
}

std::shared_ptr<Material> Material::Additive() {
    static auto material =
        std::make_shared<Material>("Particles/Additive", BlendFactor::SrcAlpha, BlendFactor::One);
    return material;
}

// Hands out the shared instance itself, so changing the result changes it for every holder; use
// Copy first. The comparison uses the current names, so SetName on a built-in changes what is
// found.
std::shared_ptr<Material> Material::Find(const std::string& name) {
    if (name == Default()->name()) return Default();
    if (name == Additive()->name()) return Additive();
    return nullptr;
}

void Material::SetBlendFactors(BlendFactor src, BlendFactor dst) {
    src_ = src;
    dst_ = dst;
}

BlendMode Material::blendMode() const {
    return (src_ == BlendFactor::SrcAlpha && dst_ == BlendFactor::One) ? BlendMode::Additive
                                                                       : BlendMode::Alpha;
}

}  // namespace engine
