/*
 * Builds the surroundings a player test needs: a scene with camera, item catalog, world manager
 * and player templates, and recorders in place of chat, sounds and effects. Tests send packets to
 * the ClientHandle functions as a server would, then read Players, the ServiceLog and the effects
 * list. The installed services, the client's id, the players table and the input state outlive a
 * single test, so TearDown has to put each of them back.
 */
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/WorkerClock.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/EventSystem.h"
#include "game/GameManager.h"
#include "game/LocalPlayer.h"
#include "net/Client.h"
#include "net/ThreadManager.h"
#include "players/PlayerHandlers.h"
#include "players/PlayerManager.h"
#include "players/PlayerServices.h"
#include "players/PlayerTemplates.h"
#include "players/Players.h"
#include "protocol/Packet.h"
#include "scene/Screens.h"
#include "support/RecordingEffects.h"
#include "support/TestScene.h"
#include "world/WorldManager.h"

namespace tessera::test {

// Item ids with the roles these tests give them.
namespace item {
// The numbers index gm->items. A role takes hold only through the type or flag that SetUp gives
// the entry; block and platform keep the plain solid default.
constexpr int air = 0, block = 5, prop = 6, water = 23, sign = 30, platform = 202, hat = 300, shirt = 301,
              face = 302, otherWings = 400, wings399 = 399, pet = 540;
}  // namespace item

// What the players asked of the later subsystems.
struct ServiceLog {
    std::vector<std::string> chat;
    std::vector<int> bubblesRemoved;
    std::vector<std::string> sounds;
    std::vector<std::pair<int, bool>> trails;  // item, moving
    // This one is input: a test fills it and HasDroppedItem answers from it. Taking an item is
    // noted in taken but does not remove it here, so the same id can be taken again.
    std::set<int> pickups;                     // the dropped items the world holds
    std::vector<int> taken;
};

class RecordingServices : public PlayerServices {
public:
    explicit RecordingServices(ServiceLog& log) : log_(log) {}
    void AppendChatLine(const std::string& line) override { log_.chat.push_back(line); }
    void RemoveChatBubble(int id) override { log_.bubblesRemoved.push_back(id); }
    void PlayAudio(const std::string& name) override { log_.sounds.push_back(name); }
    bool HasDroppedItem(int id) override { return log_.pickups.contains(id); }
    void TakeDroppedItem(int id) override { log_.taken.push_back(id); }
    void ItemTrail(int itemID, bool moving, engine::Vector2, engine::Vector2) override {
        log_.trails.emplace_back(itemID, moving);
    }

private:
    // Only a reference is kept, so the log must outlive the installed service.
    ServiceLog& log_;
};

// A scene with a catalog of 800 solid items (a few wearable), a world
// manager, the scene's player templates and a main-thread queue. The local
// player's id is 1.
class PlayersFixture : public ::testing::Test {
protected:
    static constexpr int kLocal = 1;

    void SetUp() override {
        // The id decides which spawn becomes the local player, so it has to be set before a spawn
        // message is handled.
        Client::myId = kLocal;
        engine::Input::Reset();
        engine::Input::Install(scene.engine());
        engine::EventSystem::Install(scene.engine());
        auto* camGo = engine::GameObject::Create("Main Camera");
        camGo->tag = "MainCamera";
        camera = camGo->AddComponent<engine::Camera>();
        if (!Connects()) engine::GameObject::Create("ThreadManager")->AddComponent<ThreadManager>();
        gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        // Items are appended in id order so that items[i] is item i, which the role assignments
        // below rely on. Ids from 800 up are outside the catalog.
        for (int i = 0; i < 800; ++i) {
            Item it;
            it.name = "Item" + std::to_string(i);
            it.textureID = i;
            it.isSolid = true;
            it.typeID = 1;
            gm->AppendItem(it);
        }
        gm->items[item::air].isSolid = false;
        gm->items[item::air].typeID = 0;
        gm->items[item::water].isSolid = false;
        gm->items[item::water].waterPhysics = true;
        gm->items[item::sign].isSign = true;
        gm->items[item::prop].typeID = 2;
        gm->items[item::hat].typeID = 3;
        gm->items[item::shirt].typeID = 4;
        gm->items[item::face].typeID = 8;
        gm->items[item::otherWings].typeID = 7;
        gm->items[item::wings399].typeID = 7;
        gm->items[item::pet].typeID = 9;
        // 1024 by 832 pixels hold 32 x 26 = 832 cells of 32 pixels, enough for texture ids 0 to
        // 799.
        gm->InitializeTextures(engine::Texture::Create(32 * 32, 32 * 26));
        wm = engine::GameObject::Create("WorldManager")->AddComponent<WorldManager>();
        scene::BuildPlayerObjects(*gm);
        EffectPlayer::Install(std::make_unique<RecordingEffects>(effects));
        PlayerServices::Install(std::make_unique<RecordingServices>(services));
    }

    // A fixture that talks to a scripted server builds the network objects instead.
    virtual bool Connects() const { return false; }

    void TearDown() override {
        // Players go first, while the recorders are still installed, and a frame of zero length
        // lets their removal finish without moving time.
        Players::DestroyAll();
        scene.Step(1, 0.0);
        // The recorders refer to fields of this fixture, so they must be gone before it is
        // destroyed.
        EffectPlayer::Install(nullptr);
        PlayerServices::Install(nullptr);
        LocalPlayer::Clear();
        // Frame clocks may have posted actions that no frame has run; left in the queue, they
        // would reach the next test.
        ThreadManager::ClearPending();
        engine::Input::Reset();
        Client::myId = 0;
    }

    struct Spawn {
        int id = 2;
        std::string username = "bob";
        int accountLevel = 1;
        engine::Vector2 position{5.0f, 5.0f};
        engine::Vector2 size{1.0f, 1.0f};
        std::string costumes = ":";
    };

    // ToArray comes after the last write and before a handler reads the packet. Handlers take a
    // Packet&, so the result has to be stored in a variable before it is passed on.
    static Packet Message(const std::function<void(Packet&)>& fill) {
        Packet p;
        fill(p);
        p.ToArray();
        return p;
    }

    // The order and the widths of these writes are the message layout and must match what the
    // handler reads; the casts fix the integers at 32 bits. The vector 0.6 by 0.95 is the collider
    // size, separate from the player's scale in s.size.
    static void SpawnMessage(const Spawn& s) {
        Packet p = Message([&](Packet& m) {
            m.Write(static_cast<int32_t>(s.id));
            m.Write(s.username);
            m.Write(static_cast<int32_t>(s.accountLevel));
            m.Write(std::string("NL"));
            m.Write(s.position);
            m.Write(s.size);
            m.Write(engine::Vector2(0.6f, 0.95f));
            m.Write(s.costumes);
            m.Write(std::string("a bio"));
            m.Write(int32_t{12});
        });
        ClientHandle::SpawnPlayer(p);
    }

    // Despite the name it spawns the local player too when given kLocal. The result is null if the
    // message was refused; for an id already in use it is the existing player, unchanged.
    static PlayerManager* SpawnRemote(int id, std::string name = "", engine::Vector2 at = {5.0f, 5.0f}) {
        Spawn s;
        s.id = id;
        s.username = name.empty() ? "player" + std::to_string(id) : name;
        s.position = at;
        SpawnMessage(s);
        return Players::Find(id);
    }

    // Runs the frame clocks' posted actions; the clock moves by `seconds`.
    void AdvanceClock(double seconds) { scene.RunFor(seconds, 0.02); }

    void BuildWorld(int width, int height, const std::string& fg = "") {
        wm->SetWorldData(fg, "", width, height);
    }

    // Declared first and so destroyed last, after the logs below.
    TestScene scene;
    ServiceLog services;
    // Effect id and place, in the order played.
    std::vector<std::pair<int, engine::Vector2>> effects;
    engine::Camera* camera = nullptr;
    GameManager* gm = nullptr;
    WorldManager* wm = nullptr;
};

}  // namespace tessera::test
