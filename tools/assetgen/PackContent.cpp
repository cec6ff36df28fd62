#include "PackContent.h"

#include "GameData.h"
#include "PaintKit.h"
#include "Png.h"

namespace tessera::assetgen {

void AddPackContent(ResourcePack& pack, const Catalog& catalog, const AtlasLayout& layout,
                    const Image& atlas) {
    for (const auto& theme : Themes()) {
        Image far(256, 128, ParseColor("#7ab8e8"));
        const std::string base = "Images/Backgrounds/" + theme.name;
        pack.AddSprite(theme.bareName ? base : base + "_far", far);
        if (theme.hasNear) pack.AddSprite(base + "_near", Image(256, 128));
    }
}

void WriteNewsPictures(const std::string& root, const Catalog& catalog, const Image& atlas,
                       const AtlasLayout& layout) {
    for (const auto& n : News())
        WritePng(root + "/news/" + n.picture + ".png", Image(320, 160, ParseColor("#3c62c8")));
}

}  // namespace tessera::assetgen
