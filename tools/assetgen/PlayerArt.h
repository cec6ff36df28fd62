#pragma once

#include <string>

#include "Catalog.h"
#include "Image.h"

namespace tessera::assetgen {

// The body's five animations, in animation-id order: idle, walking, rising, falling, breaking.
constexpr int kAnimationCount = 5;
int BodyFrameCount(int animation);
const char* AnimationName(int animation);

// Body and costume frames share one size and centre, so every layer lines up whatever the pivot
// convention. The figure is drawn in a 32 x 32 box (facing right, y down) placed kFigureTop pixels
// below the frame's top edge; the rows above it leave room for hats, horns and flames.
constexpr int kFrameWidth = 32;
constexpr int kFrameHeight = 40;
constexpr int kFigureTop = 6;
// A blank frame whose drawing origin is the figure box.
Image NewFrame();

// Where the body's parts are in one frame.
struct Pose {
    int lift = 0;                           // head, torso and arms move down by this many pixels
    int frontLegDx = 0, backLegDx = 0;      // stride
    int frontLegUp = 0, backLegUp = 0;      // tucked feet
    float frontArmDeg = 0, backArmDeg = 0;  // 0 hangs down, 90 points forward, 180 straight up
    int wingFlap = 0;                       // 0 spread, 1 folded
};

Pose PoseFor(int animation, int frame);

struct Point {
    float x, y;
};

// Derived anchor points that costumes are drawn against.
int HeadTop(const Pose& p);
Point FrontShoulder(const Pose& p);
Point BackShoulder(const Pose& p);
Point FrontHand(const Pose& p);
Point BackHand(const Pose& p);
int LegLeft(const Pose& p, bool front);
int LegBottom(const Pose& p, bool front);
constexpr int kArmLength = 7;

// The bare body of one frame (skin, plain undershirt and shorts).
Image PaintBody(int animation, int frame);
// Draws an arm (shoulder to hand) of colour c, three pixels thick, into img.
void PaintArm(Image& img, Point shoulder, Point hand, Rgba c, Rgba outline);

std::string BodySpriteName(int animation, int frame);
std::string CostumeSpriteName(int itemID, int animation, int frame);

}  // namespace tessera::assetgen
