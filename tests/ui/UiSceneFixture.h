#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "net/NetTestUtil.h"
#include "scene/GameScene.h"
#include "support/TestScene.h"
#include "ui/Account.h"
#include "ui/CredentialStore.h"
#include "ui/NotificationMovement.h"
#include "ui/TemplateViews.h"
#include "ui/UIController.h"
#include "ui/UIHooks.h"

namespace tessera::test {

// A secret store in memory; `available` false plays a machine without one.
class MemorySecrets final : public CredentialStore::Backend {
public:
    // The map is borrowed, not owned: it belongs to the test, which can fill it beforehand or read
    // back what was stored, and it must outlive its use here.
    explicit MemorySecrets(std::map<std::string, std::string>* store, bool available = true)
        : store_(store), available_(available) {}
    // Store and Lookup do not consult this flag; it only answers the question.
    bool Available() override { return available_; }
    bool Store(const std::string& key, const std::string& value) override {
        (*store_)[key] = value;
        return true;
    }
    std::optional<std::string> Lookup(const std::string& key) override {
        auto it = store_->find(key);
        // A missing key gives no value at all, which keeps it apart from a stored empty string.
        if (it == store_->end()) return std::nullopt;
        return it->second;
    }

private:
    std::map<std::string, std::string>* store_;
    bool available_;
};

// A test's answers in front of the hooks installed before it; a question it
// leaves unanswered passes on to them. Lives until hooks are installed again.
class HookOverride final : public UIHooks {
public:
    // Left empty, a function here means "not answered", and the matching method below asks the
    // earlier hooks.
    std::function<std::string()> worldName;
    std::function<int()> worldValue;
    std::function<bool()> sendIntoGame;
    std::function<bool(int, const std::string&, int, int)> updatePlayer;
    std::function<engine::GameObject*(int)> playerAnchor;

    static HookOverride& Install() {
        auto hooks = std::make_unique<HookOverride>();
        // The reference is taken before the pointer is moved away. Ownership passes to UIHooks,
        // but the object stays where it is, so a test can go on setting answers through it.
        HookOverride& installed = *hooks;
        // Install hands back the hooks it replaces, and they become the fallback. They are called
        // without a null check, so there must have been some.
        installed.inner_ = UIHooks::Install(std::move(hooks));
        return installed;
    }

    std::string WorldName() const override { return worldName ? worldName() : inner_->WorldName(); }
    // Has no override: a new name goes to the earlier hooks even while worldName answers for the
    // test, and that answer does not change with it.
    void SetWorldName(const std::string& name) override { inner_->SetWorldName(name); }
    int WorldValue() const override { return worldValue ? worldValue() : inner_->WorldValue(); }
    bool SendIntoGame() override { return sendIntoGame ? sendIntoGame() : inner_->SendIntoGame(); }
    bool UpdatePlayer(int id, const std::string& bio, int role, int level) override {
        return updatePlayer ? updatePlayer(id, bio, role, level) : inner_->UpdatePlayer(id, bio, role, level);
    }
    engine::GameObject* PlayerAnchor(int id) const override {
        return playerAnchor ? playerAnchor(id) : inner_->PlayerAnchor(id);
    }

private:
    // Owned, so the earlier hooks live as long as this object forwards to them.
    std::unique_ptr<UIHooks> inner_;
};

// The whole menu scene on a manual clock, without a connection unless a
// test builds one. Secrets go to memory and settings to a fresh folder.
class MenuSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Canvas::SetFallbackScreenSize(1920, 1080);
        engine::Input::Reset();
        engine::Input::Install(scene.engine());
        UIHooks::Install(nullptr);
        // The folder carries the test's name, so tests do not read each other's settings. A
        // parameterised name such as Wraps/Empty contains a slash and gives a nested folder.
        prefsDir =
            std::filesystem::path(::testing::TempDir()) /
            ("menu_prefs_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an earlier run left under the same name, before the settings are pointed at
        // it.
        std::filesystem::remove_all(prefsDir);
        engine::Prefs::SetDirectory(prefsDir);
        engine::Prefs::Unload();
        // The flag is read here, so changing it in a test's body comes too late; it has to be set
        // before SetUp runs.
        CredentialStore::SetBackend(std::make_unique<MemorySecrets>(&secrets, secretsAvailable));
    }

    void TearDown() override {
        // Answers set by a test may capture its local variables, which are gone by now, so its
        // hooks must not stay installed.
        UIHooks::Install(nullptr);
        CredentialStore::SetBackend(std::make_unique<MemorySecrets>(&secrets, false));
        engine::Input::Reset();
    }

    // Call once per test before using ui or a helper that reads it. The single step gives the new
    // objects their first frame.
    UIController& Build(bool touchControls = false) {
        SceneOptions options;
        options.connect = false;
        options.touchControls = touchControls;
        ui = BuildGameScene(options);
        scene.Step();
        return *ui;
    }

    // Feeds the login reply to its handler, as the dispatcher would.
    void LogIn(const std::string& user = "BUILDER", const std::string& friends = "ALICE BOB",
               const std::string& owned = "CASTLE", int role = 1, int64_t orbels = 250) {
        Packet p = SceneDriver::LoginReply(user, "pw-" + user, "hello", 7, role, orbels, friends, owned);
        // Calls the handler directly, so a scene built without a connection can still log in.
        ClientHandle::AuthUser(p);
    }

    // Open notifications (not yet destroyed), oldest first.
    std::vector<NotificationView*> Notifications() const {
        std::vector<NotificationView*> out;
        engine::Transform* root = ui->transform();
        for (int i = 0; i < root->childCount(); ++i) {
            auto* go = root->GetChild(i)->gameObject();
            // Destroyed objects can remain in the tree for a while, so they are left out by their
            // mark.
            if (go->IsPendingDestroy()) continue;
            if (auto* view = go->GetComponent<NotificationView>()) out.push_back(view);
        }
        return out;
    }

    // Open dialogs under the dialogs container that are not being closed.
    std::vector<DialogView*> OpenDialogs() const {
        std::vector<DialogView*> out;
        engine::Transform* t = ui->dialogs->transform();
        for (int i = 0; i < t->childCount(); ++i) {
            auto* go = t->GetChild(i)->gameObject();
            // A dialog drops out once it is inactive or marked for destruction, which is why tests
            // run some frames between closing one and counting.
            if (go->IsPendingDestroy() || !go->activeSelf()) continue;
            if (auto* view = go->GetComponent<DialogView>()) out.push_back(view);
        }
        return out;
    }

    // Gives one entry per child of the row, so indices match the order of the labels; a child
    // without a button would give a null entry.
    static std::vector<engine::Button*> DialogButtons(DialogView* view) {
        std::vector<engine::Button*> out;
        engine::Transform* row = view->buttonRow.Get();
        for (int i = 0; i < row->childCount(); ++i)
            out.push_back(row->GetChild(i)->gameObject()->GetComponent<engine::Button>());
        return out;
    }

    // Declared before the scene, so it is built first and destroyed after it.
    NetState net;
    TestScene scene;
    std::map<std::string, std::string> secrets;
    bool secretsAvailable = true;
    std::filesystem::path prefsDir;
    // Points into the built scene and is not owned; null until Build.
    UIController* ui = nullptr;
};

}  // namespace tessera::test
