#include "engine/render/Renderer.h"

#include "engine/render/CullingGrid.h"
#include "engine/render/SortingLayer.h"

namespace engine {

namespace {
std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> renderers;
    return renderers;
}
uint64_t nextCreationNumber = 1;
}  // namespace

Renderer::Renderer() : creationNumber_(nextCreationNumber++) {
    auto& registry = Registry();
    registryIndex_ = static_cast<int>(registry.size());
    registry.push_back(this);
    CullingGrid::Instance().Add(this);
}

Renderer::~Renderer() {
    Unregister();
}

void Renderer::Unregister() {
    if (registryIndex_ < 0) return;
    CullingGrid::Instance().Remove(this);
    auto& registry = Registry();
    Renderer* last = registry.back();
    registry[static_cast<size_t>(registryIndex_)] = last;
    last->registryIndex_ = registryIndex_;
    registry.pop_back();
    registryIndex_ = -1;
}

void Renderer::MarkBoundsDirty() {
    ++boundsVersion_;
    CullingGrid::Instance().MarkDirty(this);
}

const std::shared_ptr<Material>& Renderer::NoMaterial() {
    static const std::shared_ptr<Material> none;
    return none;
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    if (!material) {
        material_.reset();
    } else if (material_) {
        *material_ = std::move(material);
    } else {
        material_ = std::make_unique<std::shared_ptr<Material>>(std::move(material));
    }
}

const std::vector<Renderer*>& Renderer::all() {
    return Registry();
}

void Renderer::SetSortingLayerName(std::string name) {
    sortingLayerName_ = name;
    cachedLayerVersion_ = 0;
}

int Renderer::sortingLayerValue() const {
    if (cachedLayerVersion_ != SortingLayer::version()) {
        cachedLayerValue_ = SortingLayer::GetLayerValueFromName(sortingLayerName_);
        cachedLayerVersion_ = SortingLayer::version();
    }
    return cachedLayerValue_;
}

}  // namespace engine
