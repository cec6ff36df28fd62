#pragma once

#include <string>
#include <vector>

#include "Image.h"

namespace tessera::assetgen {

// Nine-slice frames (panel, slot, bubble, buttons): their border is kFrameBorder pixels on every side.
constexpr int kFrameBorder = 6;
Image PaintPanel(bool light);
Image PaintButton(int look);  // 0 normal, 1 cancel
Image PaintSlot();
Image PaintBubble();
Image PaintTradeMask();
Image PaintLogo(int scale);
Image PaintPutMarker();
Image PaintWrenchMarker();
Image PaintControl(const std::string& which);  // "left", "right", "jump", "punch"

// Inline sprites of rich text, 16 x 16.
std::vector<std::string> DefaultSpriteSetNames();
Image PaintTextIcon(int index);
constexpr int kRoleCount = 9;
Image PaintRoleBadge(int role);

}  // namespace tessera::assetgen
