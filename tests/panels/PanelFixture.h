#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "InventoryFixture.h"
#include "engine/ui/InputField.h"
#include "net/ClientSend.h"
#include "protocol/ClientPackets.h"
#include "ui/TemplateViews.h"

namespace tessera::test {

// One recorded panel request: its identifier, the tile and the ints after it.
struct PanelRequest {
    int32_t id = 0;
    float x = 0, y = 0;
    std::vector<int32_t> ints;
};

// A panel in the game's real scene, connected to a scripted server that
// records what the client asks.
class PanelFixture : public InventoryFixture {
protected:
    bool Connects() const override { return true; }

    // The requests the client sent since connecting whose identifier
    // `isPanel` accepts, in order.
    template <typename IsPanel>
    std::vector<PanelRequest> RequestsWhere(IsPanel isPanel) const {
        std::vector<PanelRequest> out;
        for (const Bytes& f : peer.Frames()) {
            if (f.size() < 12) continue;
            PanelRequest r;
            std::memcpy(&r.id, f.data(), 4);
            if (!isPanel(r.id)) continue;
            std::memcpy(&r.x, f.data() + 4, 4);
            std::memcpy(&r.y, f.data() + 8, 4);
            for (size_t at = 12; at + 4 <= f.size(); at += 4) {
                int32_t v = 0;
                std::memcpy(&v, f.data() + at, 4);
                r.ints.push_back(v);
            }
            out.push_back(r);
        }
        return out;
    }
    // The bodies of the error notifications shown now, oldest first.
    std::vector<std::string> Notices() const {
        std::vector<std::string> out;
        engine::Transform* root = ui->transform();
        for (int i = 0; i < root->childCount(); ++i) {
            auto* go = root->GetChild(i)->gameObject();
            if (go->IsPendingDestroy()) continue;
            if (auto* view = go->GetComponent<NotificationView>()) {
                EXPECT_EQ(view->title->text(), "<color=red>Error");
                out.push_back(view->body->text());
            }
        }
        return out;
    }
    static void Press(const engine::Ref<engine::Button>& button) {
        ASSERT_NE(button.Get(), nullptr);
        button->onClick.Invoke();
    }
    static void Type(const engine::Ref<engine::InputField>& field, const std::string& text) {
        ASSERT_NE(field.Get(), nullptr);
        field->SetText(text);
    }
    static bool Shown(const engine::Ref<engine::GameObject>& obj) { return obj.Get() && obj->activeSelf(); }
    template <typename T>
    static bool Shown(const engine::Ref<T>& c) {
        return c.Get() && c->gameObject()->activeSelf();
    }
};

}  // namespace tessera::test
