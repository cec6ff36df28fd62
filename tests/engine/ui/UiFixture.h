#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "support/TestScene.h"

namespace tessera::test {

// A headless scene with input and interface routing installed and a screen
// canvas on a 1920 x 1080 screen (no output: the fallback size stands in).
class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetScreen(1920, 1080);
        engine::Input::Reset();
        engine::Input::Install(scene.engine());
        engine::EventSystem::Install(scene.engine());
        canvas = MakeCanvas("Canvas");
    }
    void TearDown() override { engine::Input::Reset(); }

    static void SetScreen(int w, int h) {
        engine::Canvas::SetFallbackScreenSize(w, h);
        engine::Input::SetScreenHeight(h);
    }

    static engine::Canvas* MakeCanvas(const char* name, int sortingOrder = 0) {
        auto* go = engine::GameObject::Create(name);
        auto* c = go->AddComponent<engine::Canvas>();
        c->sortingOrder = sortingOrder;
        return c;
    }

    // A child rectangle of `parent` (the canvas when null) at anchored
    // position `pos` (centre anchors and pivot) with size `size`.
    engine::RectTransform* Rect(const char* name, engine::Vector2 pos, engine::Vector2 size,
                                engine::Transform* parent = nullptr) {
        auto* rt = engine::CreateUIRect(name, parent ? parent : canvas->transform());
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return rt;
    }

    // Pointer events in output pixels from the top-left, as a screenshot shows them.
    void MoveTo(float x, float y) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::PointerMove;
        e.position = {x, y};
        engine::Input::QueueEvent(e);
    }
    void Button(bool down, float x, float y) {
        engine::InputEvent e;
        e.type = down ? engine::InputEvent::Type::MouseDown : engine::InputEvent::Type::MouseUp;
        e.position = {x, y};
        engine::Input::QueueEvent(e);
    }
    void Click(float x, float y) {
        MoveTo(x, y);
        Button(true, x, y);
        scene.Step();
        Button(false, x, y);
        scene.Step();
    }
    void Type(const std::string& text) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Text;
        e.text = text;
        engine::Input::QueueEvent(e);
        scene.Step();
    }
    void Key(engine::KeyCode key, bool ctrl = false) {
        engine::InputEvent e;
        if (ctrl) {
            e.type = engine::InputEvent::Type::KeyDown;
            e.key = engine::KeyCode::LeftControl;
            engine::Input::QueueEvent(e);
        }
        e.type = engine::InputEvent::Type::KeyDown;
        e.key = key;
        engine::Input::QueueEvent(e);
        scene.Step();
        e.type = engine::InputEvent::Type::KeyUp;
        engine::Input::QueueEvent(e);
        if (ctrl) {
            e.key = engine::KeyCode::LeftControl;
            engine::Input::QueueEvent(e);
        }
        scene.Step();
    }

    TestScene scene;
    engine::Canvas* canvas = nullptr;
};

}  // namespace tessera::test
