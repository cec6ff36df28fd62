#pragma once

#include <string>

#include "Image.h"
#include "PaintKit.h"
#include "PlayerArt.h"

namespace tessera::assetgen {

// What a costume painter needs: the frame being drawn, the pose of the body under it, the item's tones,
// the head's top row and the item's style argument (as a number and as a word).
struct CostumeContext {
    Image& img;
    const Pose& p;
    Tones t;
    int top;  // head top
    int v;
    std::string name;
    bool nearWingOnly = false;  // icons show one wing large rather than the pair small
};

void PaintHair(CostumeContext& c);
void PaintFace(CostumeContext& c);
void PaintFaceTwo(CostumeContext& c);
void PaintChest(CostumeContext& c);
void PaintPants(CostumeContext& c);
void PaintShoes(CostumeContext& c);
void PaintWings(CostumeContext& c);

inline const Rgba kCostumeInk = ParseColor("#2a2030");

}  // namespace tessera::assetgen
