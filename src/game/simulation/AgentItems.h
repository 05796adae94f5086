#pragma once
#include <vector>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace slopeside {

enum class PartialItemGroup { None = 0, Group1 = 1, Group2 = 2, Group3 = 3, Group4 = 4, Group5 = 5, Group6 = 6 };

// Parts of an item shown and hidden separately (the dishes on a tray), in groups.
class PartialItems : public eng::Component {
public:
    struct PartialItem {
        PartialItemGroup type = PartialItemGroup::None;
        eng::PooledVector<eng::Ref<eng::SceneObject>> itemObject;
        template <class V> void Reflect(V& v) {
            v("type", type);
            v("itemObject", itemObject);
        }
    };
    eng::PooledVector<PartialItem> partialItems;
    template <class V> void Reflect(V& v) { v("partialItems", partialItems); }

    // The first group of that kind, or nullptr.
    PartialItem* Find(PartialItemGroup group) {
        for (auto& p : partialItems)
            if (p.type == group) return &p;
        return nullptr;
    }
    void SetGroupActive(PartialItemGroup group, bool active) {
        if (PartialItem* p = Find(group))
            for (const auto& o : p->itemObject)
                if (o) o->SetActive(active);
    }
    void SetAllGroupsActive(bool active) {
        for (auto& p : partialItems)
            for (const auto& o : p.itemObject)
                if (o) o->SetActive(active);
    }
    // Copies the shown state of `input`'s objects, group by group and object by object (both
    // have the same layout; extra entries on either side are left alone).
    void SetActiveObjectsFromOtherReference(const PartialItems& input) {
        for (size_t g = 0; g < partialItems.size() && g < input.partialItems.size(); ++g) {
            auto& mine = partialItems[g].itemObject;
            const auto& theirs = input.partialItems[g].itemObject;
            for (size_t i = 0; i < mine.size() && i < theirs.size(); ++i)
                if (mine[i] && theirs[i]) mine[i]->SetActive(theirs[i]->activeSelf());
        }
    }
};

// An item a client can carry (a cup, a tray, shopping); its object is shown while carried.
class AgentItem : public eng::Component {
public:
    enum class ItemType { None = 0, Cup = 1, ShopGloves = 2, RestaurantTray = 3, ShopGoogle = 4, ShopJacket = 5,
                          ShopPants = 6, Candy = 7, ToyBear = 8, SingleBurger = 9, SingleIceCream = 10 };
    ItemType type = ItemType::None;
    eng::Ref<PartialItems> partialItems;
    template <class V> void Reflect(V& v) {
        v("itemType", type);  // "type" names the component
        v("partialItems", partialItems);
    }
    bool HasPartialItems() const { return partialItems.Alive(); }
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
    eng::PooledVector<eng::Ref<AgentItem>> items;
    eng::PooledVector<eng::Ref<AgentSkisItem>> skisItems;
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
    // The first item of that type with partial items shows or hides its first group of that
    // kind; a missing item or group does nothing.
    void SetPartialItemGroupActive(AgentItem::ItemType type, PartialItemGroup group, bool active) {
        if (PartialItems* p = PartialItemsOf(type)) p->SetGroupActive(group, active);
    }
    void SetAllPartialItemGroupsDisabled(AgentItem::ItemType type) {
        if (PartialItems* p = PartialItemsOf(type)) p->SetAllGroupsActive(false);
    }
    PartialItems* PartialItemsOf(AgentItem::ItemType type) const {
        for (const auto& i : items)
            if (i && i->type == type && i->HasPartialItems()) return i->partialItems.Get();
        return nullptr;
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
    eng::PooledVector<Entry> particles;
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
