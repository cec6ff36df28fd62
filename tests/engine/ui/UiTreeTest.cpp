/*
 * Checks the two ways of looking into the interface from outside: finding the point to click for a
 * name or label, and dumping the element tree as JSON. The tests build labelled buttons on the
 * fixture's canvas and query them without stepping the scene, so the answers must be right before
 * any frame has run. Positions are given in canvas units from the centre with y upwards, while the
 * answers are pixels from the top-left.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"

namespace tessera::test {
namespace {

using engine::UiTree::Locate;

class UiTreeTest : public UiFixture {
protected:
    // A button at `pos` (canvas units from the centre) with a text child.
    engine::RectTransform* LabelledButton(const char* name, const char* label, engine::Vector2 pos,
                                          engine::Transform* parent = nullptr) {
        engine::RectTransform* rt = Rect(name, pos, {200, 80}, parent);
        rt->gameObject()->AddComponent<engine::Button>();
        // The label has the same centre and size as its button, so a match on either one leads to
        // the same point.
        engine::RectTransform* text = Rect("Label", {0, 0}, {200, 80}, rt->transform());
        text->gameObject()->AddComponent<engine::Text>()->SetText(label);
        return rt;
    }

    // Searches depth first and returns the first node with the name, or null. The result points
    // into the given tree, which must therefore outlive it. The check for "children" comes first
    // because indexing a const object with a missing key is not allowed.
    static const nlohmann::json* Find(const nlohmann::json& node, const std::string& name) {
        if (node.value("name", "") == name) return &node;
        if (!node.contains("children")) return nullptr;
        for (const auto& child : node["children"])
            if (const nlohmann::json* found = Find(child, name)) return found;
        return nullptr;
    }
};

TEST_F(UiTreeTest, LocateFindsNamesBeforeLabelsSkipsHiddenElementsAndPrefersTheTopCanvas) {
    // On a 1920 x 1080 screen the canvas unit is one pixel; y grows downwards in the answer.
    LabelledButton("Login Button", "<b>Log In</b>", {0, 100});
    // The button is called "Login Button", so only its label can match. Its centre is 100 units
    // above the middle: 540 - 100 = 440.
    EXPECT_EQ(Locate("Log In"), engine::Vector2(960, 440)) << "the label is read without its tags";
    engine::RectTransform* named = Rect("Log In", {-400, 0}, {100, 100});
    EXPECT_EQ(Locate("Log In"), engine::Vector2(560, 540)) << "an element's own name wins over a label";
    named->gameObject()->SetActive(false);
    EXPECT_EQ(Locate("Log In"), engine::Vector2(960, 440)) << "a hidden element is not clicked";
    EXPECT_FALSE(Locate("Log").has_value()) << "labels match whole";

    // Both buttons carry the label "Close", at (960, 740) and (1260, 740). The dialog's order of
    // 10 beats the first canvas's 0.
    LabelledButton("Back", "Close", {0, -200});
    engine::Canvas* dialog = MakeCanvas("Dialog", 10);
    LabelledButton("Dialog Close", "Close", {300, -200}, dialog->transform());
    EXPECT_EQ(Locate("Close"), engine::Vector2(1260, 740)) << "the canvas drawn on top wins";
}

TEST_F(UiTreeTest, JsonListsEachElementWithItsPixelRectangleTextAndButtonState) {
    engine::RectTransform* button = LabelledButton("Enter Button", "Enter", {0, 0});
    button->gameObject()->GetComponent<engine::Button>()->interactable = false;
    Rect("Hidden", {0, 0}, {10, 10})->gameObject()->SetActive(false);
    const nlohmann::json tree = nlohmann::json::parse(engine::UiTree::Json());
    ASSERT_EQ(tree["canvases"].size(), 1u);
    const nlohmann::json* enter = Find(tree["canvases"][0], "Enter Button");
    ASSERT_NE(enter, nullptr);
    // The rectangle is left, top, width, height: a centred 200 x 80 button starts at 960 - 100 =
    // 860 and 540 - 40 = 500.
    EXPECT_EQ((*enter)["rect"], nlohmann::json({860.0, 500.0, 200.0, 80.0}));
    EXPECT_TRUE((*enter)["button"].get<bool>());
    EXPECT_FALSE((*enter)["interactable"].get<bool>());
    EXPECT_TRUE((*enter)["shown"].get<bool>());
    EXPECT_EQ((*enter)["children"][0]["text"], "Enter");
    // An inactive element stays in the dump and is only marked as not shown, whereas Locate passes
    // over it.
    const nlohmann::json* hidden = Find(tree["canvases"][0], "Hidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE((*hidden)["shown"].get<bool>());
}

}  // namespace
}  // namespace tessera::test
