/*
 * Keeps the process-wide ordered list of layer names and turns a name into its index by linear
 * search. The functions all work on one registry that is created on first use, already holding
 * "Default". Define replaces the list and Add extends it; both raise the version, which tells
 * holders of a cached index to look it up again.
 */
#include "engine/render/SortingLayer.h"

#include <algorithm>

namespace engine {

namespace {
struct Registry {
    std::vector<std::string> names{"Default"};
    unsigned version = 1;
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

void SortingLayer::Define(const std::vector<std::string>& namesBottomToTop) {
    auto& r = registry();
    r.names.clear();
    // A repeated name keeps its first, lowest position: A, B, A ends up as Default, A, B.
    for (const auto& name : namesBottomToTop) {
        if (std::find(r.names.begin(), r.names.end(), name) == r.names.end()) r.names.push_back(name);
    }
    if (std::find(r.names.begin(), r.names.end(), "Default") == r.names.end())
        r.names.insert(r.names.begin(), "Default");
    ++r.version;
}

int SortingLayer::Add(const std::string& name) {
    auto& r = registry();
    auto it = std::find(r.names.begin(), r.names.end(), name);
    if (it != r.names.end()) return static_cast<int>(it - r.names.begin());
    r.names.push_back(name);
    ++r.version;
    return static_cast<int>(r.names.size()) - 1;
}

int SortingLayer::GetLayerValueFromName(const std::string& name) {
    auto& r = registry();
    auto it = std::find(r.names.begin(), r.names.end(), name);
    // This second search succeeds because Define puts "Default" back whenever the new list lacks
    // it.
    if (it == r.names.end()) it = std::find(r.names.begin(), r.names.end(), "Default");
    return static_cast<int>(it - r.names.begin());
}

bool SortingLayer::Exists(const std::string& name) {
    auto& r = registry();
    return std::find(r.names.begin(), r.names.end(), name) != r.names.end();
}

const std::vector<std::string>& SortingLayer::layers() {
    return registry().names;
}

unsigned SortingLayer::version() {
    return registry().version;
}

}  // namespace engine
