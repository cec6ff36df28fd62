#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "protocol/Packet.h"

namespace tessera {

// One shop pack as the server lists it. A key that is missing (or of the
// wrong kind) leaves its field at zero or empty; other keys are ignored.
struct Pack {
    int id = 0;
    int categoryID = 0;
    std::string title;
    std::string description;
    int cost = 0;
    std::vector<int> itemIDs;
    std::vector<int> itemCounts;
    int logoTextureID = 0;
    // The card built for it; null until built and after it is replaced.
    engine::Ref<engine::GameObject> cardObject;

    // Throws std::runtime_error when the text is not one JSON object.
    static Pack FromJson(std::string_view json);
};

// One news entry.
struct News {
    int id = 0;
    std::string title;
    std::string details;  // empty: the card has no details button
    std::string imageURL;

    static News FromJson(std::string_view json);
};

// The parts of a pack card copy that CreatePack fills in.
class PackCardView final : public engine::Component {
public:
    engine::Ref<engine::Image> picture;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> description;
    engine::Ref<engine::Text> price;  // on the buy button
    engine::Ref<engine::Button> buy;
};

// The parts of a news card copy that CreateNews fills in.
class NewsCardView final : public engine::Component {
public:
    engine::Ref<engine::Image> picture;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Button> details;  // hidden unless the entry has details
};

// The pieces of a list the server joins with '|', empty ones kept.
std::vector<std::string> SplitList(std::string_view list);

namespace ClientHandle {
// sendPackData: string of Pack JSON objects joined by '|'.
void GetPackData(Packet& _packet);
// sendNews: string of News JSON objects joined by '|'.
void GetNews(Packet& _packet);
}  // namespace ClientHandle

}  // namespace tessera
