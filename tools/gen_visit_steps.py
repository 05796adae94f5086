"""The visible part of each visit: what clients do around a service besides queueing.

Imported by gen_economy_content.py (after gen_school_furniture.py has laid out the ski school,
the jacuzzi row and the restaurant tables); every function changes plain JSON values in place
or returns new ones.

- Toilets: an arriving client walks to the approach line in front of the cabins, looks at the
  emptiest one and leaves the resort, angry, when more clients are listed there than the queue
  level tolerates; a cabin shows its occupied sign while in use and flushes afterwards.
- Automat: the machine plays its dispense clip; the client carries the drink away.
- Ski rental: a client first hands back skis it still has (the return counter); the counter
  shows the equipment of the client's look while serving, the skis are rented at the start of
  the service (so the visit counts) and carried off in the hands.
- Bar: the bartender serves; the client sits on a stool and drinks from a cup.
- Shop: before queueing the client browses one to three shelves (looking, trying gloves on);
  it leaves carrying gloves.
- Restaurant: the client takes a tray with its meal, eats at a table (the tray is put down
  there) and hands back the empty tray.
- Jacuzzi and massages: the client undresses in a changing cabin before the service, bathes or
  lies on the bed (a masseur works), then dresses again where it undressed. When a profit
  upgrade replaces the level object during a service, the new object takes over the client
  (the new basin moves under the bather, the new masseur works on).
- Observation tower: the client is taken up to the platform for the service, looks out, comes
  down and shows its delight.
- Leaving with rented skis: the client walks to the rental's return counter and hands them back.
"""

# Client animator states the steps play (name, seconds).
CLIENT_STATES = [("Drinking", 2.0), ("LookAtItem", 1.5), ("TryOn", 2.0), ("Undress", 1.0), ("DressUp", 1.0),
                 ("HandOver", 0.8)]
STAFF_STATES = [("Idle", 1.0, True), ("Serve", 2.0, False), ("Massage", 4.0, True)]

# Particle types of the client (ClientAgentParticles).
ANGRY, HAPPY, TOILET, COOL, HEART, STARS = 2, 3, 4, 5, 6, 7
# AgentItem types.
CUP, GLOVES, TRAY = 1, 2, 3
# AgentSkisItem places; walking states.
NO_SKIS, IN_HANDS = 0, 1
WALK_DEFAULT, WALK_SKIS_ON_HANDS = 1, 3

# Where the return counter stands (world x, z): beside the ski rental, facing the valley.
RETURN_COUNTER = (-12.0, -9.0)


def key(kind):
    return kind[0].lower() + kind[1:]


def _step(name, sid, component, children=None, position=None, active=None):
    o = {"name": name, "id": sid, "components": [component]}
    if position is not None:
        o["position"] = position
    if children:
        o["children"] = children
    if active is not None:
        o["active"] = active
    return o


def _seq(name, sid, steps):
    return _step(name, sid, {"type": "ActionSequencer", "sequence": steps})


def _staff(sid, position):
    """A member of staff whose animator the service plays (bartender, masseur)."""
    return {"name": "Staff", "id": sid, "position": position, "components": [
        {"type": "Animator", "parameters": [{"name": "multiplier", "type": "Float", "value": 1}],
         "states": [{"name": n, "length": t, "loop": loop, "speedParameter": "multiplier"} for n, t, loop in STAFF_STATES]},
        {"type": "Renderer", "mesh": "staff_body"}]}


def _common_steps():
    return [
        _step("CarryOn", "steps.carryOn", {"type": "ClientAgentSetAnimatorCarryingLayerWeightAction", "isCarrying": True}),
        _step("CarryOff", "steps.carryOff", {"type": "ClientAgentSetAnimatorCarryingLayerWeightAction", "isCarrying": False}),
    ]


# ------------------------------------------------------------------------------------ stands

def stand(kind, level, index, stand_object):
    """Adds the visit's steps to one service point of a section's level object."""
    point = stand_object["components"][0]
    stand_object.setdefault("id", f"{key(kind)}.stand{index}")
    sid = stand_object["id"]
    children = stand_object.setdefault("children", [])
    if kind == "ToiToi":
        point["ActionBeforeGoToQueue"] = "toi.check"
        point["onStartUseActions"] = [f"toi.occupied{index}.on"]
        point["onStopUseActions"] = [f"toi.occupied{index}.off", f"toi.flush{index}", "toi.relieved", "next"]
        children += [
            {"name": "Occupied", "id": f"toi.occupied{index}", "active": False, "position": [0, 2.2, 0],
             "components": [{"type": "Renderer", "mesh": "toiToi_occupied_sign"}]},
            _step("OccupiedOn", f"toi.occupied{index}.on",
                  {"type": "SetSceneObjectActiveAction", "targetObject": f"toi.occupied{index}", "isActive": True}),
            _step("OccupiedOff", f"toi.occupied{index}.off",
                  {"type": "SetSceneObjectActiveAction", "targetObject": f"toi.occupied{index}", "isActive": False}),
            {"name": "FlushFx", "id": f"toi.flushFx{index}", "components": [{"type": "ParticleSystem", "duration": 1.0}]},
            _step("Flush", f"toi.flush{index}", {"type": "PlayParticlesAction", "particles": f"toi.flushFx{index}"}),
        ]
    elif kind == "Automat":
        point["onStartUseActions"] = [f"automat.dispense{index}"]
        point["onStopUseActions"] = ["automat.takeDrink"]
        stand_object["components"].append(
            {"type": "LegacyAnimation", "clips": [{"name": "Dispense", "length": 1.0}], "playAutomatically": False})
        children.append(_step("Dispense", f"automat.dispense{index}",
                              {"type": "PlayLegacyAnimationAction", "animationComponent": sid, "clip": "Dispense"}))
    elif kind == "SkiRental":
        point["ActionBeforeGoToQueue"] = "rental.returnFirst"
        point["onStartUseActions"] = ["rent", f"rental.show{index}"]
        point["onStopUseActions"] = [f"rental.hide{index}", "rental.takeSkis"]
        children += [
            {"name": "CounterSkis", "id": f"rental.skis{index}", "active": False, "position": [0, 1.0, -0.4],
             "children": [{"name": "Skis", "components": [{"type": "MeshFilter", "mesh": "skis"}, {"type": "Renderer"}]}]},
            {"name": "CounterBoard", "id": f"rental.board{index}", "active": False, "position": [0, 1.0, -0.4],
             "children": [{"name": "Board", "components": [{"type": "MeshFilter", "mesh": "snowboard"}, {"type": "Renderer"}]}]},
            _step("Show", f"rental.show{index}", {"type": "SetSnowboardOrSkisSceneObjectActiveAction",
                                                 "skisObject": f"rental.skis{index}", "snowboardObject": f"rental.board{index}",
                                                 "isActive": True}),
            _step("Hide", f"rental.hide{index}", {"type": "SetSnowboardOrSkisSceneObjectActiveAction",
                                                 "skisObject": f"rental.skis{index}", "snowboardObject": f"rental.board{index}",
                                                 "isActive": False}),
        ]
    elif kind == "Bar":
        point["onStartUseActions"] = [f"bar.serve{index}"]
        point["onStopUseActions"] = ["bar.drinkThenOn"]
        children += [
            _staff(f"bar.barman{index}", [0, 0, -1.2]),
            _step("Serve", f"bar.serve{index}", {"type": "PlayOtherAnimatorStateAction", "animator": f"bar.barman{index}",
                                                "stateName": "Serve", "progressable": sid, "statesTotalTime": 2.0}),
        ]
    elif kind == "Shop":
        point["ActionBeforeGoToQueue"] = "shop.browse"
        point["onStopUseActions"] = ["shop.carryThenOn"]
    elif kind == "Restaurant":
        point["onStartUseActions"] = ["restaurant.takeTray", "restaurant.plate", "steps.carryOn"]
        point["onStopUseActions"] = ["restaurant.mealThenOn"]
    elif kind == "Jacuzzi":
        point["ActionBeforeStartUse"] = "jacuzzi.undress"
        # A client who took a stand before its level object was replaced (and undressed meanwhile)
        # bathes on the new row's place.
        point["onStartUseActions"] = [f"jacuzzi.follow{index}"] + point.get("onStartUseActions", []) + [f"jacuzzi.bubblesOn{index}"]
        point["onStopUseActions"] = [f"jacuzzi.bubblesOff{index}", "jacuzzi.dressThenOn"]
        children += [
            {"name": "Bubbles", "id": f"jacuzzi.bubbles{index}", "components": [{"type": "ParticleSystem", "duration": 2.0}]},
            _step("BubblesOn", f"jacuzzi.bubblesOn{index}", {"type": "PlayParticlesAction", "particles": f"jacuzzi.bubbles{index}"}),
            _step("BubblesOff", f"jacuzzi.bubblesOff{index}", {"type": "StopParticlesAction", "particles": f"jacuzzi.bubbles{index}"}),
            _step("FollowNewBasin", f"jacuzzi.follow{index}", {"type": "MoveJacuzziToNewPosition"}),
        ]
        _hand_over(stand_object, [f"jacuzzi.follow{index}", f"jacuzzi.bubblesOn{index}"], [f"jacuzzi.bubblesOff{index}"])
    elif kind == "Massages":
        point["ActionBeforeStartUse"] = f"massage.prepare{index}"
        point["onStartUseActions"] = [f"massage.lieDown{index}", f"massage.work{index}"]
        point["onStopUseActions"] = [f"massage.getUp{index}"]
        children += [
            {"name": "Bed", "id": f"massage.bed{index}", "position": [0, 0.6, -1.5],
             "components": [{"type": "Renderer", "mesh": "massage_bed"}]},
            {"name": "BedSide", "id": f"massage.side{index}", "position": [0.9, 0, -1.5], "rotation": [0, -90, 0]},
            _staff(f"massage.masseur{index}", [-0.9, 0, -1.5]),
            _step("FaceBed", f"massage.faceBed{index}", {"type": "ClientLookAtTweenAction", "target": f"massage.bed{index}",
                                                        "waitForFinish": True, "duration": 0.3}),
            _step("ToBed", f"massage.toBed{index}", {"type": "SetDestinationAction", "locator": f"massage.side{index}"}),
            _seq("Prepare", f"massage.prepare{index}", ["massage.toCabin", "massage.undressStep",
                                                       f"massage.toBed{index}", f"massage.faceBed{index}"]),
            _step("LieDown", f"massage.lieDown{index}", {"type": "UseMassageBedAction", "useLocator": f"massage.bed{index}"}),
            _step("Work", f"massage.work{index}", {"type": "PlayOtherAnimatorStateAction", "animator": f"massage.masseur{index}",
                                                  "stateName": "Massage", "progressable": sid, "statesTotalTime": 4.0}),
            _step("Rest", f"massage.rest{index}", {"type": "PlayOtherAnimatorStateAction",
                                                  "animator": f"massage.masseur{index}", "stateName": "Idle"}),
            _step("StandUp", f"massage.standUp{index}", {"type": "StopUseMassageBedAction",
                                                        "stopUseLocator": f"massage.side{index}"}),
            _seq("GetUp", f"massage.getUp{index}", [f"massage.standUp{index}", f"massage.rest{index}", "massage.dressThenOn"]),
        ]
        _hand_over(stand_object, [f"massage.work{index}"], [f"massage.rest{index}"])
    elif kind == "ObservationTower":
        point["onStartUseActions"] = [f"tower.goUp{index}"]
        point["onStopUseActions"] = [f"tower.comeDown{index}"]
        children += [
            {"name": "Platform", "id": f"tower.top{index}", "position": [0, 8, -2], "rotation": [0, 180, 0]},
            {"name": "View", "id": f"tower.view{index}", "position": [0, 8, -12]},
            _step("Lift", f"tower.lift{index}", {"type": "ClientMoveTweenAction", "target": f"tower.top{index}",
                                                "disableNavMeshAgentOnStart": True, "enableNavMeshAgentOnEnd": False}),
            _step("Look", f"tower.look{index}", {"type": "ClientLookAtTweenAction", "target": f"tower.view{index}",
                                                "waitForFinish": True, "duration": 0.5}),
            _step("Down", f"tower.down{index}", {"type": "TweenPositionAction", "target": f"queue{index}", "duration": 0.5}),
            _step("Land", f"tower.land{index}", {"type": "ClientMoveTweenAction", "target": f"queue{index}",
                                                "disableNavMeshAgentOnStart": False, "enableNavMeshAgentOnEnd": True}),
            _seq("GoUp", f"tower.goUp{index}", [f"tower.lift{index}", f"tower.look{index}"]),
            _seq("ComeDown", f"tower.comeDown{index}", [f"tower.down{index}", f"tower.land{index}", "tower.delight",
                                                      "tower.stroll", "next"]),
        ]


def _hand_over(stand_object, on_change, on_stop):
    """The stand takes over the client of the replaced level object's stand of its index, and
    hands its own client over when it is replaced in turn."""
    stand_object["components"] += [
        {"type": "NewLevelObjectExtraActions", "onChangeLevelObjectExtraActions": on_change, "onStopUseExtraActions": on_stop},
        {"type": "InvokeExtraActionsOnNewLevelObject"},
    ]


# ------------------------------------------------------------------------ level objects

def level_children(kind, level, stands):
    """Steps and places a section's level object shares between its stands."""
    if kind == "ToiToi":
        return _common_steps() + [
            {"name": "Approach", "id": "toi.approach", "components": [{"type": "LineLocator", "p1": "toi.p1", "p2": "toi.p2"}],
             "children": [{"name": "P1", "id": "toi.p1", "position": [-3, 0, 7]}, {"name": "P2", "id": "toi.p2", "position": [3, 0, 7]}]},
            _step("Angry", "toi.angry", {"type": "PlayClientAgentParticlesAction", "particleType": ANGRY}),
            _step("Happy", "toi.happy", {"type": "PlayClientAgentParticlesAction", "particleType": HAPPY}),
            _step("Relieved", "toi.relieved", {"type": "PlayClientAgentParticlesAction", "particleType": TOILET, "timeDelay": 0.2}),
            _step("CheckQueue", "toi.check", {"type": "GoToToiToiAndCheckQueueOccupacy", "lineLocator": "toi.approach",
                                              "playClientAgentParticlesAngry": "toi.angry", "playClientAgentParticlesHappy": "toi.happy"}),
        ]
    if kind == "Automat":
        return _common_steps() + [
            _step("ShowDrink", "automat.drink", {"type": "ActivateClientAgentItemAction", "itemType": CUP}),
            _seq("TakeDrink", "automat.takeDrink", ["automat.drink", "steps.carryOn", "next"]),
        ]
    if kind == "SkiRental":
        return [
            _step("ReturnFirst", "rental.returnFirst", {"type": "UseSkiRentalReturnObjectiveAction"}),
            _step("SkisInHands", "rental.skisInHands",
                  {"type": "ActivateClientAgentSkisItemAction", "itemType": IN_HANDS, "checkHasSkisCondition": True}),
            _step("WalkWithSkis", "rental.walkWithSkis", {"type": "ClientAgentSetAnimatorWalkStateAction", "walkStateType": WALK_SKIS_ON_HANDS}),
            _seq("TakeSkis", "rental.takeSkis", ["rental.skisInHands", "rental.walkWithSkis", "next"]),
        ]
    if kind == "Bar":
        stools = [{"name": f"Stool_{i}", "id": f"bar.stool{i}", "position": [-4.5 + 1.5 * i, 0, -2.5], "rotation": [0, 180, 0]}
                  for i in range(7)]
        return _common_steps() + [{"name": "Stools", "children": stools},
                                  _step("ToStool", "bar.toStool", {"type": "SetRandomLocatorDestinationAction",
                                                                   "locatorsCollection": [s["id"] for s in stools]}),
                                  _step("Drink", "bar.drink", {"type": "ActivateClientAgentItemAction", "itemType": CUP,
                                                               "animatorStateName": "Drinking"}),
                                  _seq("DrinkThenOn", "bar.drinkThenOn", ["bar.toStool", "bar.drink", "steps.carryOff", "next"])]
    if kind == "Shop":
        shelves = []
        for i, (x, z) in enumerate([(-4.5, -1.5), (-1.5, -2.5), (1.5, -2.5), (4.5, -1.5)]):
            what = ({"type": "ActivateClientAgentItemAction", "itemType": GLOVES, "animatorStateName": "TryOn"} if i == 3
                    else {"type": "PlayClientAgentAnimatorStateAction", "animatorStateName": "LookAtItem"})
            shelves.append({"name": f"Shelf_{i}", "id": f"shop.shelf{i}", "position": [x, 0, z], "rotation": [0, 180, 0],
                            "components": [what, {"type": "Renderer", "mesh": "shop_shelf"}]})
        return _common_steps() + [
            {"name": "Shelves", "children": shelves},
            _step("Browse", "shop.browse", {"type": "GoToAndUseRandomItemFromLocatorAction", "maxRandomPlacesCount": 3,
                                            "locatorsWithBehaviours": [s["id"] for s in shelves]}),
            _step("ShowGloves", "shop.gloves", {"type": "ActivateClientAgentItemAction", "itemType": GLOVES}),
            _seq("CarryThenOn", "shop.carryThenOn", ["shop.gloves", "steps.carryOn", "next"]),
        ]
    if kind == "Restaurant":
        return _common_steps() + [
            _step("TakeTray", "restaurant.takeTray", {"type": "ActivateClientAgentItemAction", "itemType": TRAY}),
            _step("Plate", "restaurant.plate", {"type": "ActivateClientAgentPartialItemAction", "itemType": TRAY,
                                                "partialItemGroup": 1}),
            _step("EmptyTray", "restaurant.emptyTray", {"type": "ActivateClientAgentPartialItemAction", "itemType": TRAY,
                                                        "partialItemGroup": 0}),
            _step("HandBack", "restaurant.handBack", {"type": "ActivateClientAgentItemAction", "itemType": 0,
                                                      "animatorStateName": "HandOver", "hideAfterAnimation": True}),
        ]
    if kind in ("Jacuzzi", "Massages"):
        k = "jacuzzi" if kind == "Jacuzzi" else "massage"
        cabin = [-7, 0, 0] if kind == "Jacuzzi" else [-7, 0, -1]
        out = [
            {"name": "ChangingCabin", "id": f"{k}.cabin", "position": cabin, "components": [{"type": "Renderer", "mesh": "changing_cabin"}],
             "children": [_step("Undress", f"{k}.undressStep", {"type": "ClientAgentUndressAction", "animatorStateName": "Undress"},
                                position=[0, 0, 1])]},
            _step("ToCabin", f"{k}.toCabin", {"type": "SetDestinationAction", "locator": f"{k}.undressStep"}),
            _step("BackToCabin", f"{k}.backToCabin", {"type": "SetDestinationToTemporaryLocatorAction"}),
            _step("DressUp", f"{k}.dressUp", {"type": "ClientAgentDressUpAction", "animatorStateName": "DressUp"}),
            _step("Delight", f"{k}.delight", {"type": "PlayClientAgentParticlesAction", "particleType": HEART, "chance": 0.5}),
        ]
        if kind == "Jacuzzi":
            # Out of the water first (the bathing step ends with the service), then to the cabin.
            out += [_step("Drip", "jacuzzi.drip", {"type": "WaitForSecondsAction", "time": 0.5}),
                    _seq("UndressFirst", "jacuzzi.undress", ["jacuzzi.toCabin", "jacuzzi.undressStep", "jacuzzi.toPool"]),
                    _step("ToPool", "jacuzzi.toPool", {"type": "SetDestinationAction", "locator": "jacuzzi.poolSide"}),
                    {"name": "PoolSide", "id": "jacuzzi.poolSide", "position": [0, 0, 3.5]},
                    _seq("DressThenOn", "jacuzzi.dressThenOn", ["jacuzzi.drip", "jacuzzi.backToCabin", "jacuzzi.dressUp",
                                                                "jacuzzi.delight", "next"])]
        else:
            out += [_seq("DressThenOn", "massage.dressThenOn", ["massage.backToCabin", "massage.dressUp", "massage.delight", "next"])]
        return out
    if kind == "ObservationTower":
        # Down again, the client strolls on the terrace at the tower's foot before going on.
        return [_step("Delight", "tower.delight", {"type": "PlayClientAgentRandomParticlesAction", "types": [COOL, STARS, HAPPY]}),
                {"name": "Terrace", "id": "tower.terrace", "position": [0, 0.5, 7],
                 "components": [{"type": "BoxCollider", "size": [8, 1, 4], "isTrigger": True}]},
                _step("Stroll", "tower.stroll", {"type": "SetRandomDestinationInsideColliderAction", "locator": "tower.terrace"})]
    return []


def restaurant_meal(sequence):
    """After the meal the dishes are gone and the tray goes back."""
    return sequence[:1] + ["restaurant.emptyTray", "restaurant.handBack", "steps.carryOff"] + sequence[1:]


# --------------------------------------------------------------------------- the client

def client_template(template):
    """What the client carries and wears: a cup, gloves or a tray with dishes, everyday clothes
    over the body (which shows the bathing wear when they are off) in a colour of the palette,
    and skis and a board whose look is drawn once per client (of three each)."""
    body = next(c for c in template["children"] if c["name"] == "Body")
    animator = next(c for c in body["components"] if c["type"] == "Animator")
    animator["states"] += [{"name": s, "length": t} for s, t in CLIENT_STATES]
    # Undressed, the client is its body (which carries the bathing wear) without the outfit.
    # (On the agents' layer with the body: the window draws visitors from the clients' list.)
    body["children"] = [{"name": "Outfit", "id": "client.outfit", "layer": 9,
                         "components": [{"type": "Renderer", "mesh": "client_outfit"}]}]
    body["components"].append({"type": "ClientAgentClothes", "head": "client.body", "baseClothes": ["client.outfit"]})
    # The items are data on the client (the window draws a client as one shape): the kinds it
    # can carry, the tray's dishes, and which shows now, without an object per item.
    items = next(c for c in template["children"] if c["name"] == "Items")
    items["components"][0]["carries"] = [CUP, GLOVES, TRAY]
    items["components"][0]["parts"] = [{"itemType": TRAY, "group": 1}]
    items["components"].append({
        "type": "SkisAndSnowboardMeshReplaceComponent",
        "randomSkisArray": [f"skis_{i}" for i in range(3)], "randomSnowboardsArray": [f"snowboard_{i}" for i in range(3)]})
    return template


PALETTE = [f"palette_{i}" for i in range(8)]


# ---------------------------------------------------------------------------- the exits

def return_counter_exit(kind):
    """The exits that take rented skis back: the client walks to the return counter by the ski
    rental and hands them over (then, leaving, goes on to its car)."""
    x, z = RETURN_COUNTER
    leaving = kind == 2
    steps = ["walk", "hand", "hide", "return", "walkState"] + (["car", "away"] if leaving else [])
    return {
        "name": f"ReturnCounter_{kind}", "position": [x + (0 if leaving else -2.5), 0, z], "rotation": [0, 180, 0],
        "components": [{"type": "NonSectionUsableObjective", "objectiveType": kind, "floorType": 0,
                        "useActions": [f"exit{kind}.{s}" for s in steps]},
                       {"type": "Renderer", "mesh": "ski_return_counter"}],
        "children": [
            {"name": "Front", "id": f"exit{kind}.front", "position": [0, 0, -1.2]},
            _step("WalkUp", f"exit{kind}.walk", {"type": "SetDestinationAction", "locator": f"exit{kind}.front"}),
            _step("HandOver", f"exit{kind}.hand", {"type": "PlayClientAgentAnimatorStateAction", "animatorStateName": "HandOver"}),
            _step("NoSkis", f"exit{kind}.hide", {"type": "ActivateClientAgentSkisItemAction", "itemType": NO_SKIS}),
            _step("ReturnSkis", f"exit{kind}.return", {"type": "ReturnSkisAction"}),
            _step("WalkDefault", f"exit{kind}.walkState", {"type": "ClientAgentSetAnimatorWalkStateAction", "walkStateType": WALK_DEFAULT}),
        ] + ([_step("GoToCar", f"exit{kind}.car", {"type": "GoToCarAndDriveAction"}),
              _step("WalkAway", f"exit{kind}.away", {"type": "GoToClientWithoutCarDestroyPointAction",
                                                      "clientDestroyLocator": "walkers.exit"})] if leaving else []),
    }
