#include "WearableArt.h"

#include <algorithm>
#include <cmath>

#include "CostumeParts.h"

namespace tessera::assetgen {

namespace {

void Hand(CostumeContext& c, const Image& icon) {
    const Image half = HalfSize(icon);
    const Point h = FrontHand(c.p);
    // Hand-held pictures are drawn handle-down-left; the handle sits in the hand.
    c.img.Draw(half, static_cast<int>(std::lround(h.x)) - 4, static_cast<int>(std::lround(h.y)) - 11);
}

}  // namespace

Image HalfSize(const Image& img) {
    Image out(img.Width() / 2, img.Height() / 2);
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) {
            Rgba best{};
            for (int k = 0; k < 4; ++k) {
                const Rgba p = img.Get(x * 2 + k % 2, y * 2 + k / 2);
                if (p.a > best.a || (p.a == best.a && p.r + p.g + p.b < best.r + best.g + best.b)) best = p;
            }
            out.Set(x, y, best);
        }
    return out;
}

namespace {

Image PaintLayer(const CatalogEntry& item, const Image& handIcon, int animation, int frame, bool forIcon) {
    Image img = NewFrame();
    const Pose p = PoseFor(animation, frame);
    CostumeContext c{img,    p, TonesOf(item.art.color), HeadTop(p), item.art.IntArg(0), item.art.Arg(0),
                     forIcon};
    if (item.Has("pet")) return img;  // a pet is drawn by itself beside the player, not on the body
    switch (item.typeID) {
        case 3:
            PaintHair(c);
            img.Outline(c.t.outline);
            break;
        case 4:
            PaintChest(c);
            break;
        case 5:
            PaintPants(c);
            break;
        case 6:
            PaintShoes(c);
            break;
        case 7:
            PaintWings(c);
            break;
        case 8:
            PaintFace(c);
            break;
        case 9:
            Hand(c, handIcon);
            break;
        case 10:
            PaintFaceTwo(c);
            break;
        default:
            break;
    }
    return img;
}

}  // namespace

Image PaintCostume(const CatalogEntry& item, const Image& handIcon, int animation, int frame) {
    return PaintLayer(item, handIcon, animation, frame, false);
}

Image WearableIcon(const CatalogEntry& worn) {
    // Items drawn like clothes but not worn (an old boot fished up) take the slot their style implies.
    CatalogEntry item = worn;
    if (!item.IsWearable()) {
        static const std::pair<const char*, int> slots[] = {
            {"hair", 3}, {"shirt", 4}, {"pants", 5}, {"shoes", 6}, {"wings", 7}, {"face", 8}, {"face2", 10}};
        for (const auto& [style, type] : slots)
            if (item.art.style == style) item.typeID = type;
    }
    if (Image drawn(32, 32); PaintWornIcon(drawn, item)) return drawn;
    Image layer = PaintLayer(item, Image(32, 32), 0, 0, true);
    int x0 = kFrameWidth, y0 = kFrameHeight, x1 = -1, y1 = -1;
    auto grow = [&](int x, int y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    };
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x)
            if (layer.GetPixel(x, y).a) grow(x, y);
    if (x1 < 0) return Image(32, 32);
    // Things worn on the head are shown on a head, which is what makes a hat read as a hat, and
    // trousers on the legs. Face things (glasses, masks, beards) stand alone and enlarged: on a head
    // they would be a few pixels on a bald face.
    struct Part {
        int type, x0, y0, x1, y1;
    };
    static const Part parts[] = {{3, 9, 1, 22, 14}, {5, 9, 17, 22, 30}};
    for (const Part& part : parts) {
        if (part.type != item.typeID) continue;
        Image body = PaintBody(0, 0);
        body.Draw(layer, 0, -kFigureTop);
        layer = body;
        grow(part.x0, kFigureTop + part.y0);
        grow(part.x1, kFigureTop + part.y1);
    }
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    Image out(32, 32);
    auto crop = [&](int cw, int ch) {
        Image c(cw, ch);
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x)
                c.SetPixel(x, y, layer.GetPixel(x0 + x, y0 + y));
        return c;
    };
    if ((item.typeID == 8 || item.typeID == 10) && w <= 14 && h <= 14) {
        const int k = std::clamp(std::min(28 / w, 28 / h), 1, 3);
        out.Draw(crop(w, h).Scaled(k), (32 - w * k) / 2, (32 - h * k) / 2);
    } else if (w <= 16 && h <= 16) {
        out.Draw(crop(w, h).Scaled(2), (32 - w * 2) / 2, (32 - h * 2) / 2);
    } else if (item.typeID == 7 && w <= 16 && h <= 18) {
        // A wing a little taller than the window loses only its outline rows at double size.
        out.Draw(crop(w, h).Scaled(2), (32 - w * 2) / 2, (32 - h * 2) / 2);
    } else if (item.typeID == 3) {
        // Every head item at the same doubled size: a 16-pixel window over the head, from the top of the
        // hat down; a wide brim or the chin is what gets cut.
        x0 = 8;
        out.Draw(crop(16, 16).Scaled(2), 0, 0);
    } else
        out.Draw(crop(std::min(w, 32), std::min(h, 32)), (32 - std::min(w, 32)) / 2,
                 (32 - std::min(h, 32)) / 2);
    return out;
}

}  // namespace tessera::assetgen