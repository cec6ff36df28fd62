#include "engine/render/Renderer.h"

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/CullingGrid.h"
#include "engine/render/SortingLayer.h"

namespace engine {

namespace {
uint32_t nextCreationNumber = 1;

// Every sorting layer name a renderer was given, by index ("Default" is 0),
// with each name's layer value as of the sorting layers' last change. Renderers
// use a handful of names; entries are never removed, so an index stays valid.
struct LayerNames {
    std::vector<std::unique_ptr<const std::string>> names;
    std::vector<int> values;
    unsigned valuesVersion = 0;

    LayerNames() { names.push_back(std::make_unique<const std::string>("Default")); }

    uint16_t Intern(const std::string& name) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (*names[i] == name) return static_cast<uint16_t>(i);
        }
        // Past the index range a name sorts and reports as "Default", which is
        // where an unknown layer sorts anyway.
        if (names.size() > UINT16_MAX) return 0;
        names.push_back(std::make_unique<const std::string>(name));
        return static_cast<uint16_t>(names.size() - 1);
    }

    int Value(uint16_t id) {
        if (valuesVersion != SortingLayer::version() || values.size() != names.size()) {
            values.resize(names.size());
            for (size_t i = 0; i < names.size(); ++i)
                values[i] = SortingLayer::GetLayerValueFromName(*names[i]);
            valuesVersion = SortingLayer::version();
        }
        return values[id];
    }
};

LayerNames& Layers() {
    // Never destroyed: renderers of a scene torn down during exit may still be asked.
    static LayerNames* layers = new LayerNames();
    return *layers;
}
}  // namespace

Renderer::Renderer() : creationNumber_(nextCreationNumber++) {
    CullingGrid::Instance().Add(this);
}

Renderer::~Renderer() {
    CullingGrid::Instance().Remove(this);
}

void Renderer::OnTransformChanged() {
    CullingGrid::Instance().MarkDirty(this);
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

const std::string& Renderer::sortingLayerName() const {
    return *Layers().names[sortingLayerId_];
}

void Renderer::SetSortingLayerName(std::string name) {
    sortingLayerId_ = Layers().Intern(name);
}

int Renderer::sortingLayerValue() const {
    return Layers().Value(sortingLayerId_);
}

}  // namespace engine
