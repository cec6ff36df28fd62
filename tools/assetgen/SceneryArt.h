#pragma once

#include <string>

#include "Image.h"

namespace tessera::assetgen {

constexpr int kBackgroundWidth = 320;
constexpr int kBackgroundHeight = 180;

// The far picture of a theme: sky and distant land, opaque.
Image PaintBackgroundFar(const std::string& theme);
// The near picture: a silhouette band along the bottom, transparent above.
Image PaintBackgroundNear(const std::string& theme);
// Themes under an open day sky have a sun and clouds, sprites at the tiles' pixel size.
bool HasSunAndClouds(const std::string& theme);
Image PaintSun(const std::string& theme);
constexpr int kCloudCount = 3;
Image PaintCloud(int variant);

// One-shot effects by effect id: 0 take-off, 1 costume change and break, 2 and 3 walk start right
// and left, 4 landing, 5 punch, 6 damage.
constexpr int kEffectCount = 7;
int EffectFrameCount(int effect);
int EffectFrameMs(int effect);
Image PaintEffectFrame(int effect, int frame);

constexpr int kCrackStages = 4;
// Stage 0 is the lightest crack.
Image PaintCrack(int stage);

// The six pictures the weapon and aura effects load by name.
Image PaintFeather();
Image PaintBloom();
Image PaintVoidVfx();
Image PaintCyberSwordEffect();
Image PaintThunderBolt(int variant);
Image PaintSparkle();

// A news card picture.
Image PaintNewsPicture(const std::string& name);

}  // namespace tessera::assetgen
