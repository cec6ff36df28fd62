#pragma once

#include <array>
#include <utility>

namespace tessera::server {

// The worn item whose effect each relayed effect message shows. A player's
// effect goes to the others only while the player wears that item, so a
// client cannot show effects of items it does not have on.
inline int EffectItem(int messageID) {
    static constexpr std::array<std::pair<int, int>, 17> kItems{{
        {45, 423},   // goldParticleEffect: golden gauntlet
        {46, 447},   // goldTrailEffect: golden sneakers
        {47, 499},   // deepseaEffect: deep-sea trident's aura
        {48, 510},   // flameEffect: blazing hair
        {49, 499},   // tridentThrow
        {50, 531},   // colossalSlam
        {51, 536},   // goldenBolt
        {53, 550},   // phoenixSickle
        {77, 568},   // voidScythe
        {78, 575},   // flameSword
        {88, 590},   // celestialWing
        {90, 604},   // lightningBullet
        {91, 604},   // lightningTrail: the lightning gun's aura
        {95, 627},   // cyberSword
        {96, 630},   // cometScythe
        {100, 450},  // legendaryWing
        {101, 683},  // thorHammer
    }};
    for (const auto& [message, item] : kItems) {
        if (message == messageID) return item;
    }
    return 0;
}

}  // namespace tessera::server
