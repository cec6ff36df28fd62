/*
 * Draws the player figure one frame at a time and builds the sprite names. PoseFor turns an
 * animation id and a zero-based frame into a Pose of small offsets and arm angles, the anchor
 * functions turn that Pose into pixel positions, and PaintBody paints there from back to front.
 * Whatever else is drawn from the same Pose and anchors lands on the same head, shoulders and
 * hands. Coordinates are relative to the figure box that NewFrame sets as the drawing origin.
 */
#include "PlayerArt.h"

#include <cmath>

#include "PaintKit.h"

namespace tessera::assetgen {

namespace {

constexpr float kDeg = 3.14159265f / 180.f;

const Rgba kSkin = ParseColor("#f0c090");
const Rgba kShirt = ParseColor("#b8bcc8");
const Rgba kShorts = ParseColor("#3c4a78");
const Rgba kLine = ParseColor("#2a2030");

// The angle is measured from straight down, hence sine for x and cosine for y. With y growing
// downwards, 90 degrees from (17.5, 15.5) gives (24.5, 15.5), a hand held out in front.
Point ArmEnd(Point s, float deg) {
    return {s.x + std::sin(deg * kDeg) * kArmLength, s.y + std::cos(deg * kDeg) * kArmLength};
}

}  // namespace

int BodyFrameCount(int animation) {
    static const int counts[kAnimationCount] = {4, 4, 2, 2, 4};
    return animation >= 0 && animation < kAnimationCount ? counts[animation] : 0;
}

const char* AnimationName(int animation) {
    static const char* names[kAnimationCount] = {"idle", "walking", "rising", "falling", "breaking"};
    return animation >= 0 && animation < kAnimationCount ? names[animation] : "";
}

Pose PoseFor(int animation, int frame) {
    Pose p;
    switch (animation) {
        case 0: {
            static const int lift[] = {0, 0, 1, 1};
            p.lift = lift[frame % 4];
            p.frontArmDeg = 6;
            p.backArmDeg = -6;
            p.wingFlap = frame / 2 % 2;
            break;
        }
        case 1: {
            // Stride and swing have opposite signs, so the front arm goes back while the front leg
            // goes forward: frame 0 has +2 and -28. Frames 1 and 3 bring the legs together and
            // tuck one foot.
            static const int stride[] = {2, 0, -2, 0};
            static const int lift[] = {0, 1, 0, 1};
            static const float swing[] = {-28, 0, 28, 0};
            p.frontLegDx = stride[frame % 4];
            p.backLegDx = -stride[frame % 4];
            p.frontLegUp = frame % 4 == 1 ? 1 : 0;
            p.backLegUp = frame % 4 == 3 ? 1 : 0;
            p.lift = lift[frame % 4];
            p.frontArmDeg = swing[frame % 4];
            p.backArmDeg = -swing[frame % 4];
            p.wingFlap = frame % 2;
            break;
        }
        case 2:
            p.frontLegUp = 2;
            p.backLegUp = 1;
            p.frontLegDx = 1;
            // The frame is not wrapped for these angles, so one beyond BodyFrameCount turns the
            // arms further instead of repeating.
            p.frontArmDeg = 150 - frame * 10;
            p.backArmDeg = 140 - frame * 10;
            p.wingFlap = frame % 2;
            break;
        case 3:
            p.frontLegDx = 1;
            p.backLegDx = -1;
            p.frontArmDeg = 110 + frame * 8;
            p.backArmDeg = -110 - frame * 8;
            p.wingFlap = 0;
            break;
        case 4: {
            static const float punch[] = {20, 95, 90, 50};
            p.frontArmDeg = punch[frame % 4];
            p.backArmDeg = -15;
            p.lift = frame % 4 == 1 ? 1 : 0;
            p.frontLegDx = 1;
            p.backLegDx = -1;
            p.wingFlap = frame % 2;
            break;
        }
        default:
            break;
    }
    return p;
}

int HeadTop(const Pose& p) {
    return 2 + p.lift;
}
Point FrontShoulder(const Pose& p) {
    return {17.5f, 15.5f + p.lift};
}
Point BackShoulder(const Pose& p) {
    return {13.5f, 15.5f + p.lift};
}
Point FrontHand(const Pose& p) {
    return ArmEnd(FrontShoulder(p), p.frontArmDeg);
}
Point BackHand(const Pose& p) {
    return ArmEnd(BackShoulder(p), p.backArmDeg);
}
int LegLeft(const Pose& p, bool front) {
    return front ? 16 + p.frontLegDx : 12 + p.backLegDx;
}
int LegBottom(const Pose& p, bool front) {
    return 28 - (front ? p.frontLegUp : p.backLegUp);
}

// The wide stroke goes first and the narrow one covers its middle, leaving (4.6 - 2.6) / 2 = 1
// pixel of outline on each side.
void PaintArm(Image& img, Point s, Point h, Rgba c, Rgba outline) {
    img.ThickLine(s.x, s.y, h.x, h.y, 4.6f, outline);
    img.ThickLine(s.x, s.y, h.x, h.y, 2.6f, c);
}

Image NewFrame() {
    Image img(kFrameWidth, kFrameHeight);
    img.SetOrigin(0, kFigureTop);
    return img;
}

Image PaintBody(int animation, int frame) {
    const Pose p = PoseFor(animation, frame);
    Image img = NewFrame();
    const Tones skin = TonesOf(kSkin);
    const Tones shirt = TonesOf(kShirt);
    const Tones shorts = TonesOf(kShorts);
    // Back arm and back leg first, so the front ones overlap them.
    PaintArm(img, BackShoulder(p), BackHand(p), skin.dark, kLine);
    for (bool front : {false, true}) {
        const int x = LegLeft(p, front), bottom = LegBottom(p, front);
        // Mixing the named skin with a temporary makes the conditional yield a new Tones, which
        // the const reference keeps alive for this pass.
        const Tones& t = front ? skin : TonesOf(Shade(kSkin, 0.85f));
        img.FillRect(x, 21, 4, bottom - 21 + 1, t.mid);
        img.FillRect(x, 21, 4, 3, front ? shorts.mid : shorts.dark);
        img.FillRect(x, bottom + 1, 5, 2, t.dark);  // bare feet
    }
    const int top = HeadTop(p);
    // Lift lowers the shirt's top and shortens it equally, so the hips stay at row 21 and the legs
    // need no change.
    img.FillRect(11, 14 + p.lift, 10, 8 - p.lift, shirt.mid);
    img.FillRect(11, 14 + p.lift, 10, 1, shirt.light);
    img.FillRect(11, 20, 10, 2, shorts.mid);
    img.FillRect(10, top, 12, 12, skin.mid);
    img.FillRect(11, top - 1, 10, 1, skin.mid);
    img.FillRect(10, top, 2, 12, skin.light);
    img.FillRect(20, top + 9, 2, 3, skin.dark);
    img.FillRect(18, top + 5, 2, 3, kLine);  // eye
    img.Set(18, top + 5, Rgba{255, 255, 255, 255});
    img.FillRect(17, top + 9, 3, 1, skin.dark);  // mouth
    // The outline must come before the front arm, which brings its own edge and so stays distinct
    // where it crosses the shirt.
    img.Outline(kLine);
    PaintArm(img, FrontShoulder(p), FrontHand(p), skin.mid, kLine);
    const Point h = FrontHand(p);
    img.FillCircle(h.x, h.y, 1.8f, skin.light);
    return img;
}

// Frames count from 0 in code but from 1 in the name: (0, 0) ends in "Body 0 1".
std::string BodySpriteName(int animation, int frame) {
    return "Images/Player/Body " + std::to_string(animation) + " " + std::to_string(frame + 1);
}

std::string CostumeSpriteName(int itemID, int animation, int frame) {
    return "Images/Textures/Clothe Animations/" + std::to_string(itemID) + " " + std::to_string(animation) +
           " " + std::to_string(frame + 1);
}

}  // namespace tessera::assetgen
