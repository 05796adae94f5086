#pragma once
#include <vector>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace slopeside {

// An item a client can carry (a cup, a tray, shopping); its object is shown while carried.
class AgentItem : public eng::Component {
public:
    enum class ItemType { None = 0, Cup = 1, ShopGloves = 2, RestaurantTray = 3, ShopGoogle = 4, ShopJacket = 5,
                          ShopPants = 6, Candy = 7, ToyBear = 8, SingleBurger = 9, SingleIceCream = 10 };
    ItemType type = ItemType::None;
    template <class V> void Reflect(V& v) { v("itemType", type); }  // "type" names the component
};

// A skis or snowboard model, in the hands or on the legs.
class AgentSkisItem : public eng::Component {
public:
    enum class ItemPlaceType { None = 0, InHands = 1, OnLegs = 2 };
    enum class ItemGroupType { Skis = 0, Snowboard = 1 };
    ItemPlaceType type = ItemPlaceType::None;
    ItemGroupType groupType = ItemGroupType::Skis;
    template <class V> void Reflect(V& v) {
        v("placeType", type);  // "type" names the component
        v("groupType", groupType);
    }
};

// The client's carried items and skis models.
class AgentItems : public eng::Component {
public:
    std::vector<eng::Ref<AgentItem>> items;
    std::vector<eng::Ref<AgentSkisItem>> skisItems;
    eng::Ref<AgentItem> LastUsedItem;
    template <class V> void Reflect(V& v) {
        v("items", items);
        v("skisItems", skisItems);
    }
    // Each item's object is active exactly when its type is `type`.
    void SetCurrentActiveItem(AgentItem::ItemType type) {
        for (const auto& i : items) {
            if (!i) continue;
            i->gameObject().SetActive(i->type == type);
            if (i->type == type) LastUsedItem = i;
        }
    }
    // Each skis model is active exactly when it has this place and the client's group.
    void SetCurrentActiveItemPlace(AgentSkisItem::ItemPlaceType place, AgentSkisItem::ItemGroupType group) {
        for (const auto& s : skisItems)
            if (s) s->gameObject().SetActive(s->type == place && s->groupType == group);
    }
};

// The client's emotion and effect particles, by type.
class ClientAgentParticles : public eng::Component {
public:
    enum ParticleType { ClothesParticles = 0, Pay = 1, Angry = 2, Happy = 3, ToiToi = 4, Cool = 5, Hearth = 6,
                        StarsEmoji = 7, QueueAngry1 = 8, QueueAngry2 = 9, QueueAngry3 = 10, Hearth2 = 11 };
    struct Entry {
        int type = 0;
        eng::Ref<eng::ParticleSystem> system;
        template <class V> void Reflect(V& v) {
            v("type", type);
            v("system", system);
        }
    };
    std::vector<Entry> particles;
    template <class V> void Reflect(V& v) { v("particles", particles); }
    // Plays the system of that type with its children; a missing one does nothing.
    void Play(int type) {
        for (auto& e : particles)
            if (e.type == type && e.system) e.system->Play(true);
    }
    int playCount(int type) const {
        int n = 0;
        for (const auto& e : particles)
            if (e.type == type && e.system) n += e.system->playCount();
        return n;
    }
};

}  // namespace slopeside
