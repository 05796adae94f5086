#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Component.h"
#include "engine/core/InternedList.h"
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
    const PartialItem* Find(PartialItemGroup group) const { return const_cast<PartialItems*>(this)->Find(group); }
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

// What an agent carries and which skis model it holds, shown one at a time. Two forms, chosen
// per list: objects (`items`, `skisItems`: a model is shown by activating its object; teachers,
// whose skis the window draws) or data (`carries` with the dish groups of each kind in `parts`,
// and `skisModels`: what is shown is a kind and a place the holder keeps; clients, which the
// window draws as one shape each, so that a crowd carries no object per model). A list of
// objects, when not empty, is used instead of its data.
class AgentItems : public eng::Component {
public:
    struct Part {
        AgentItem::ItemType itemType = AgentItem::ItemType::None;
        PartialItemGroup group = PartialItemGroup::None;
        template <class V> void Reflect(V& v) {
            v("itemType", itemType);
            v("group", group);
        }
        bool operator==(const Part&) const = default;
    };
    struct SkisModel {
        AgentSkisItem::ItemPlaceType placeType = AgentSkisItem::ItemPlaceType::None;
        AgentSkisItem::ItemGroupType groupType = AgentSkisItem::ItemGroupType::Skis;
        template <class V> void Reflect(V& v) {
            v("placeType", placeType);
            v("groupType", groupType);
        }
        bool operator==(const SkisModel&) const = default;
    };
    eng::PooledVector<eng::Ref<AgentItem>> items;
    eng::PooledVector<eng::Ref<AgentSkisItem>> skisItems;
    // The kinds, dishes and models are the same for every copy of a template: held once.
    eng::InternedList<AgentItem::ItemType> carries;
    eng::InternedList<Part> parts;
    eng::InternedList<SkisModel> skisModels;
    eng::Ref<AgentItem> LastUsedItem;
    template <class V> void Reflect(V& v) {
        v("items", items);
        v("skisItems", skisItems);
        v("carries", carries);
        v("parts", parts);
        v("skisModels", skisModels);
    }

    // The item of that type is shown and every other hidden (None, or a type not carried, hides
    // them all); a shown item becomes the last used.
    void SetCurrentActiveItem(AgentItem::ItemType type) {
        if (items.empty()) {
            const bool carried = type != AgentItem::ItemType::None && std::find(carries.begin(), carries.end(), type) != carries.end();
            shownItem_ = carried ? type : AgentItem::ItemType::None;
            if (carried) lastUsedItem_ = type;
            return;
        }
        for (const auto& i : items) {
            if (!i) continue;
            i->gameObject().SetActive(i->type == type);
            if (i->type == type) LastUsedItem = i;
        }
    }
    // The first item of that type with partial items shows or hides its first group of that
    // kind; a missing item or group does nothing.
    void SetPartialItemGroupActive(AgentItem::ItemType type, PartialItemGroup group, bool active) {
        if (items.empty()) {
            if (!HasPart(type, group)) return;
            const auto bit = static_cast<uint8_t>(1u << (static_cast<int>(group) - 1));
            uint8_t& shown = shownParts_[static_cast<size_t>(type)];
            shown = active ? shown | bit : shown & ~bit;
            return;
        }
        if (PartialItems* p = PartialItemsOf(type)) p->SetGroupActive(group, active);
    }
    void SetAllPartialItemGroupsDisabled(AgentItem::ItemType type) {
        if (items.empty()) {
            if (KnownType(type)) shownParts_[static_cast<size_t>(type)] = 0;
            return;
        }
        if (PartialItems* p = PartialItemsOf(type)) p->SetAllGroupsActive(false);
    }
    PartialItems* PartialItemsOf(AgentItem::ItemType type) const {
        for (const auto& i : items)
            if (i && i->type == type && i->HasPartialItems()) return i->partialItems.Get();
        return nullptr;
    }
    // Each skis model is shown exactly when it has this place and the holder's group.
    void SetCurrentActiveItemPlace(AgentSkisItem::ItemPlaceType place, AgentSkisItem::ItemGroupType group) {
        if (skisItems.empty()) {
            const bool held = std::any_of(skisModels.begin(), skisModels.end(), [&](const SkisModel& m) {
                return m.placeType == place && m.groupType == group;
            });
            shownSkis_ = held ? SkisModel{place, group} : SkisModel{};
            return;
        }
        for (const auto& s : skisItems)
            if (s) s->gameObject().SetActive(s->type == place && s->groupType == group);
    }
    // Shows on `tray`, group by group in order, the dish groups of the item last shown (a table's
    // tray taking over the one a client carried); groups past either side's end are left alone.
    void CopyLastItemPartsTo(PartialItems& tray) const {
        if (!items.empty()) {
            if (const AgentItem* last = LastUsedItem.Get(); last && last->HasPartialItems())
                tray.SetActiveObjectsFromOtherReference(*last->partialItems);
            return;
        }
        size_t g = 0;
        for (const Part& p : parts) {
            if (p.itemType != lastUsedItem_ || lastUsedItem_ == AgentItem::ItemType::None) continue;
            if (g >= tray.partialItems.size()) break;
            for (const auto& o : tray.partialItems[g++].itemObject)
                if (o) o->SetActive(PartShown(p.itemType, p.group));
        }
    }

    // What shows now, in either form: the carried item's type (None when none), whether a dish
    // group of an item is shown, and the skis model shown (place None when none).
    AgentItem::ItemType ShownItem() const {
        if (items.empty()) return shownItem_;
        for (const auto& i : items)
            if (i && i->gameObject().activeSelf()) return i->type;
        return AgentItem::ItemType::None;
    }
    bool PartShown(AgentItem::ItemType type, PartialItemGroup group) const {
        if (items.empty()) {
            if (!KnownType(type) || group == PartialItemGroup::None) return false;
            return (shownParts_[static_cast<size_t>(type)] >> (static_cast<int>(group) - 1)) & 1u;
        }
        const PartialItems* p = PartialItemsOf(type);
        const PartialItems::PartialItem* g = p ? p->Find(group) : nullptr;
        return g && !g->itemObject.empty() && g->itemObject.front() && g->itemObject.front()->activeSelf();
    }
    SkisModel ShownSkis() const {
        if (skisItems.empty()) return shownSkis_;
        for (const auto& s : skisItems)
            if (s && s->gameObject().activeSelf()) return {s->type, s->groupType};
        return {};
    }

private:
    static constexpr size_t kItemTypes = static_cast<size_t>(AgentItem::ItemType::SingleIceCream) + 1;
    static bool KnownType(AgentItem::ItemType type) {
        return static_cast<int>(type) > 0 && static_cast<size_t>(type) < kItemTypes;
    }
    bool HasPart(AgentItem::ItemType type, PartialItemGroup group) const {
        if (!KnownType(type) || static_cast<int>(group) < 1 || static_cast<int>(group) > 6) return false;
        return std::any_of(parts.begin(), parts.end(), [&](const Part& p) { return p.itemType == type && p.group == group; });
    }
    AgentItem::ItemType shownItem_ = AgentItem::ItemType::None;
    AgentItem::ItemType lastUsedItem_ = AgentItem::ItemType::None;
    SkisModel shownSkis_;
    std::array<uint8_t, kItemTypes> shownParts_{};  // per item type: bit g - 1 set while group g shows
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
