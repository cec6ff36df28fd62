#pragma once

#include <cstdint>
#include <cstring>

#include "engine/core/Component.h"

namespace engine {

class RectTransform;

// An order-sensitive hash of the values a layout depends on (FNV-1a over their bytes).
class LayoutHash {
public:
    template <typename T>
    LayoutHash& Add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes)
            value_ = (value_ ^ b) * 1099511628211ull;
        return *this;
    }
    uint64_t value() const { return value_; }

private:
    uint64_t value_ = 14695981039346656037ull;
};

// Something that reports sizes to the layout. A negative value means "no
// opinion"; among several elements on one object the highest priority with an
// opinion wins, and the largest value within that priority.
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float minWidth() const { return -1.0f; }
    virtual float preferredWidth() const { return -1.0f; }
    virtual float flexibleWidth() const { return -1.0f; }
    virtual float minHeight() const { return -1.0f; }
    virtual float preferredHeight() const { return -1.0f; }
    virtual float flexibleHeight() const { return -1.0f; }
    virtual int layoutPriority() const { return 0; }
};

// Something that sets rectangles: its own (self controllers such as the
// content size fitter) or its children's (layout groups).
class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
    // Adds every setting and kept state the controller's passes read besides
    // the rectangles and the sizes its elements report. Unless a controller
    // says it did (true), its layout is redone every frame.
    virtual bool AddSettings(LayoutHash& hash) const { return false; }
};

class ILayoutSelfController : public ILayoutController {};

// Overrides the sizes an object reports, or takes it out of layout entirely.
class LayoutElement final : public Component, public ILayoutElement {
public:
    bool ignoreLayout = false;
    float minWidthValue = -1.0f;
    float minHeightValue = -1.0f;
    float preferredWidthValue = -1.0f;
    float preferredHeightValue = -1.0f;
    float flexibleWidthValue = -1.0f;
    float flexibleHeightValue = -1.0f;
    int priority = 1;

    float minWidth() const override { return minWidthValue; }
    float preferredWidth() const override { return preferredWidthValue; }
    float flexibleWidth() const override { return flexibleWidthValue; }
    float minHeight() const override { return minHeightValue; }
    float preferredHeight() const override { return preferredHeightValue; }
    float flexibleHeight() const override { return flexibleHeightValue; }
    int layoutPriority() const override { return priority; }
};

namespace LayoutUtility {

float GetMinSize(const RectTransform* rt, int axis);
// Never below the minimum size.
float GetPreferredSize(const RectTransform* rt, int axis);
float GetFlexibleSize(const RectTransform* rt, int axis);
inline float GetMinWidth(const RectTransform* rt) {
    return GetMinSize(rt, 0);
}
inline float GetMinHeight(const RectTransform* rt) {
    return GetMinSize(rt, 1);
}
inline float GetPreferredWidth(const RectTransform* rt) {
    return GetPreferredSize(rt, 0);
}
inline float GetPreferredHeight(const RectTransform* rt) {
    return GetPreferredSize(rt, 1);
}

}  // namespace LayoutUtility

}  // namespace engine
