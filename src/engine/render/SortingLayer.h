#pragma once

#include <string>
#include <vector>

namespace engine {

// The named, ordered sorting layers. "Default" always exists. A layer's value is its position in
// the list, so later layers draw on top; an unknown name sorts as "Default".
class SortingLayer {
public:
    // Replaces the list; "Default" is inserted first when missing.
    static void Define(const std::vector<std::string>& namesBottomToTop);
    // Appends a layer on top unless it exists; returns its value.
    static int Add(const std::string& name);
    static int GetLayerValueFromName(const std::string& name);
    static bool Exists(const std::string& name);
    static const std::vector<std::string>& layers();
    // Changes whenever the list changes, so renderers can cache their value.
    static unsigned version();
};

}  // namespace engine
