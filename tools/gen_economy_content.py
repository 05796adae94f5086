#!/usr/bin/env python3
"""Writes the resorts' economy content: section definitions and curves, parking, global
settings, the resorts list, the section level-object templates and the level scenes.

Run from the repository root: python3 tools/gen_economy_content.py
The generated JSON under content/ is what ships; content/README.md explains the numbers.
"""
import json
import math
import os
import sys
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_school_furniture as school_furniture  # noqa: E402  (the ski school and the furniture)
import gen_visit_steps as visit  # noqa: E402  (what clients do around each service)

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

# Each resort's sections cost COST[r] times and pay PROFIT[r] times the first resort's; the
# resort's own profit bonus (LevelData) multiplies on top of that and compounds over resorts.
COST = [1.0, 40.0, 1600.0]
PROFIT = [1.0, 10.0, 100.0]
RESORT_BONUS = [1.0, 2.0, 3.0]
RESORT_UPGRADE_PRICE = [0, 30_000_000, 2_500_000_000]

# Milestones of every profit curve: level, multiplier (they compound: x48 at level 100).
PROFIT_MILESTONES = [(1, 1), (10, 2), (25, 2), (50, 2), (75, 2), (100, 3)]
# The toilets' processing milestones choose their model.
TOILET_MILESTONES = [1, 15, 30]

# Paying sections in the fixed build order: kind, buy price, base profit per service, base
# processing time (s), stands, first stand price (the step to 2 stands), build spot (x, z).
PAYING = [
    ("ParkEntrance", 0, 2, 4.0, 5, 60, (0, -14)),
    ("Automat", 0, 3, 5.0, 3, 100, (8, -6)),
    ("SkiRental", 300, 8, 6.0, 4, 450, (-8, -6)),
    ("Bar", 2_000, 20, 8.0, 3, 3_000, (14, 2)),
    ("Shop", 12_000, 50, 10.0, 4, 18_000, (-14, 2)),
    ("Restaurant", 75_000, 130, 15.0, 4, 110_000, (18, 96)),
    ("Jacuzzi", 300_000, 350, 20.0, 4, 600_000, (-18, 10)),
    ("Massages", 1_200_000, 900, 25.0, 4, 3_700_000, (22, 18)),
    ("SkiSchool", 5_000_000, 2_500, 30.0, 3, 22_000_000, (-22, 18)),
    ("ObservationTower", 12_000_000, 4_000, 12.0, 2, 130_000_000, (-18, 100)),
]
# The visitors are the heart of the income: every paid service is worth VISITOR_PROFIT times the
# base profits above, a snow cannon repair pays only CANNON_SECONDS of the resort's estimated
# rate, and parking spaces get dearer by PARKING_SPACE_STEP a level, so the car park grows
# with the resort and fewer cars drive past it.
VISITOR_PROFIT = 1.6
CANNON_SECONDS = 10.0
PARKING_SPACE_STEP = 4.0
BOUGHT_ON_START = {"ParkEntrance", "Automat", "DefaultSnowLift", "Slalom"}
TOILETS_SPOT = (4, -18)
# A toilet visit takes long enough that the cabins fill and the queue level turns clients away
# until the player upgrades them.
TOILET_TIME = 25.0

# Two floors: the valley (floor 0, y = 0) with the car park and most sections, and the plateau at
# the top of the slope (floor 1), reached by the lift and left on skis. The slope is a ramp
# between them, to the north of the valley.
VALLEY = {"x": (-48, 48), "z": (-43, 53)}
RAMP_Z = (53, 83)
PLATEAU = {"x": (-44, 44), "z": (83, 113)}
UPPER_Y = 12.0
UPPER_FLOOR = {"Restaurant", "ObservationTower"}

# The lift: bottom station in the valley, rope up to the plateau.
LIFT_SPOT = (6, 34)
LIFT_TOP_Z = 90            # world z of the top turn of the rope
LIFT_BOARDING_PLACES = 3   # carriers with up to three seats are chairs, more make a cabin
LIFT_SEATS = [1, 2, 3, 6]  # seats of the carrier model of each slots level
LIFT_CARRIERS = 12
LIFT_BASE_SPEED = 2.5      # units per second along the rope
SLOPE_SPEED = 5.0
SLALOM_SPEED = 4.5
SLALOM_SPOT = (-36, 50)    # the timer board by the slalom's finish
CANNON_SPOTS = [(-12, 24), (-20, 34), (-36, 30), (-44, 44)]
PARKING_SPOT = (0, -30)
PARKING_LEVELS = 10
SLOTS_PER_LEVEL = 4
LIFT_SEAT_MODELS = len(LIFT_SEATS)

# World input: taps hit the colliders of this layer (sections, the parking, snow cannons, the
# slalom course).
CLICK_LAYER = 8
# The visitors' body and carried items: the window draws visitors from the clients' list and
# leaves these renderers out.
AGENT_LAYER = 9
# Cars and buses, the road boxes vehicles stop for (the bus station) and the clients themselves:
# a car's look-ahead ray sees only the first two.
VEHICLE_LAYER = 10
ROAD_STOP_LAYER = 11
CLIENT_LAYER = 12
CAR_RAY_MASK = {"value": (1 << VEHICLE_LAYER) | (1 << ROAD_STOP_LAYER)}
# The camera rig flies at the top plane's height looking down to the north; the rig's position
# is the camera's. Its range box keeps the view over the resort; it rests over the entrance.
CAMERA_HEIGHT = 50.0
CAMERA_PITCH = 50.0
CAMERA_RANGE = {"center": [0, CAMERA_HEIGHT, -36], "size": [90, 10, 190]}
CAMERA_REST_Z = -56.0
CAMERA_REST_SIZE = 12.0
# What the window draws for each model: a deck (width, depth) under the row of stands, in the
# section's colour; the observation tower also rises beside its stands.
MODEL_BOXES = {
    "parkEntrance": (12, 3), "automat": (7, 3), "skiRental": (9, 3), "bar": (7, 3), "shop": (9, 3),
    "restaurant": (9, 3), "jacuzzi": (10, 3), "massages": (9, 3), "skiSchool": (7, 3),
    "observationTower": (5, 3), "toiToi": (9, 3),
}
STANDS_Z = 2
# Tap boxes of the sections, larger than the models so that a tap on a stand counts too.
SECTION_TAP_BOX = {"center": [0, 2, 0], "size": [12, 4, 9]}


def box_renderer(mesh, size, back=0.0):
    """A renderer whose bounds stand on the object's origin."""
    w, h, d = size
    return {"type": "Renderer", "mesh": mesh, "boundsCenter": [0, round(h / 2, 3), -back], "boundsSize": [w, h, d]}


def tap_collider(center, size):
    return {"type": "BoxCollider", "center": center, "size": size}


def model_renderer(kind_key, mesh, level_index=0):
    w, d = MODEL_BOXES[kind_key]
    grow = 1 + 0.08 * level_index   # later milestones build bigger
    deck = {"type": "Renderer", "mesh": mesh, "boundsCenter": [0, 0.15, STANDS_Z],
            "boundsSize": [round(w * grow, 3), 0.3, round(d * grow, 3)]}
    if kind_key == "observationTower":
        deck["boundsCenter"] = [round(w * grow / 2 + 2, 3), 7, STANDS_Z]
        deck["boundsSize"] = [3, 14, 3]
    return deck


def guid(name):
    return str(uuid.uuid5(uuid.NAMESPACE_URL, "slopeside/" + name))


def key(kind):
    return kind[0].lower() + kind[1:]


def rounded(x):
    """Prices shown to the player: three significant digits."""
    if x < 100:
        return round(x)
    digits = len(str(int(x))) - 3
    return int(round(x / 10 ** digits) * 10 ** digits)


def dumps(v, indent=0):
    """JSON with short values on one line and long ones broken over lines."""
    flat = json.dumps(v)
    if len(flat) + indent <= 110 or not isinstance(v, (list, dict)):
        return flat
    pad = " " * (indent + 2)
    if isinstance(v, list):
        items = [pad + dumps(x, indent + 2) for x in v]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k) + ": " + dumps(x, indent + 2) for k, x in v.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(dumps(data) + "\n")


def stand_children(count, prefix, renderer, stop_actions=("next",), kind=None, level=None):
    out = []
    for i in range(count):
        stand = {
            "name": f"{prefix}_{i}",
            "position": [round((i - (count - 1) / 2) * 2.0, 2), 0, 2],
            "components": [
                {"type": "ProgressableObjective", "queueLocator": f"queue{i}", "onStopUseActions": list(stop_actions)},
                box_renderer(renderer, STAND_BOX.get(renderer, (1.2, 1.2, 1.2))),
            ],
            # The queue runs back from its head along the locator's backward axis: turned round,
            # it runs away from the building.
            "children": [
                {"name": "QueueLocator", "id": f"queue{i}", "position": [0, 0, 1.5], "rotation": [0, 180, 0]},
                # The service's progress over the stand, turned to the camera.
                {"name": "ProgressBar", "position": [0, 3, 0],
                 "components": [{"type": "Canvas", "placement": "World"}, {"type": "UIBillboard"},
                                {"type": "UILocalPositionY", "localPositionY": 3},
                                {"type": "UIProgressBar", "progressFill": f"bar{i}.fill"}],
                 "children": [{"name": "Fill", "id": f"bar{i}.fill",
                               "components": [{"type": "Image", "sprite": "progress_fill", "color": [0.3, 0.85, 0.3, 1]}]}]},
            ],
        }
        # A client tired of a long queue at a paying section tries another section instead.
        if kind and kind not in ("ParkEntrance", "ToiToi"):
            stand["components"][0]["ActionChangeQueue"] = "next"
        school_furniture.stand(kind, level, i, stand)
        if kind:
            visit.stand(kind, level, i, stand)
        out.append(stand)
    return out


STAND_BOX = {f"toiToi_cabin_lv{lv}": (1.4, 2.4, 1.4) for lv in TOILET_MILESTONES}


def height(kind):
    return UPPER_Y if kind in UPPER_FLOOR else 0


def level_index(model):
    level = int(model.split("_lv")[1])
    milestones = TOILET_MILESTONES if model.startswith("toiToi") else [m for m, _ in PROFIT_MILESTONES]
    return milestones.index(level)


def level_object(name, spot, model, stands, stand_prefix, stand_mesh, extra=None, kind=None, level=None):
    # The rental counter hands out skis before the client chooses where to go.
    rental = name.startswith("SkiRental")
    stop = ("rent", "next") if rental else ("next",)
    t = {
        "name": name,
        "position": [spot[0], height(kind), spot[1]],
        "children": [{"name": "Model", "components": [model_renderer(model.split("_lv")[0], model, level_index(model))]},
                     # After a service the client chooses where to go next.
                     {"name": "NextTarget", "id": "next", "components": [{"type": "GoToNextTargetOrExit"}]}]
        + ([{"name": "RentSkis", "id": "rent", "components": [{"type": "RentSkisAction"}]}] if rental else [])
        + stand_children(stands, stand_prefix, stand_mesh, stop, kind, level),
    }
    if extra:
        t["children"] += extra
    t["children"] += school_furniture.level_children(kind, level, stands)
    t["children"] += visit.level_children(kind, level, stands)
    for c in t["children"]:
        if c.get("id") == "restaurant.mealThenOn":
            seq = c["components"][0]
            seq["sequence"] = visit.restaurant_meal(seq["sequence"])
    school_furniture.level_object(kind, level, t)
    return t


def templates():
    """Section level objects: one per milestone, shared by the three resorts."""
    for kind, _, _, _, stands, _, spot in PAYING:
        for level, _ in PROFIT_MILESTONES:
            name = f"{kind}_Lv{level}"
            write(f"templates/sections/{key(kind)}_lv{level}.json",
                  level_object(name, spot, f"{key(kind)}_lv{level}", stands, "Stand", f"{key(kind)}_stand",
                               kind=kind, level=level))
        if kind not in BOUGHT_ON_START:
            write(f"templates/sections/{key(kind)}_not_bought.json", {
                "name": f"{kind}_NotBought", "position": [spot[0], height(kind), spot[1]],
                "components": [box_renderer("construction_site", (8, 0.6, 6))]})
    for level in TOILET_MILESTONES:
        write(f"templates/sections/toiToi_lv{level}.json",
              level_object(f"ToiToi_Lv{level}", TOILETS_SPOT, f"toiToi_lv{level}", 4, "Cabin", f"toiToi_cabin_lv{level}",
                           kind="ToiToi", level=level))
    write("templates/sections/toiToi_not_bought.json", {
        "name": "ToiToi_NotBought", "position": [TOILETS_SPOT[0], 0, TOILETS_SPOT[1]],
        "components": [{"type": "Renderer", "mesh": "construction_site"}]})
    write("templates/sections/snowLift.json", lift_template())
    for model, seats in enumerate(LIFT_SEATS, start=1):
        # Seats side by side across the rope (the carrier's forward axis).
        write(f"templates/sections/snowLift_seat{model}.json", {
            "name": f"SnowLiftSeat_{model}", "components": [box_renderer(f"carrier_{model}", (1.0, 1.2, max(0.8, 0.45 * seats)))],
            "children": [{"name": f"Seat_{i}", "position": [0, -0.9, round(0.45 * (i + 0.5 - seats / 2), 3)],
                          "components": [{"type": "SnowLiftClientLocator"}]} for i in range(seats)]})
    write("templates/sections/slalom.json", {
        "name": "SlalomCourse", "position": [SLALOM_SPOT[0], 0, SLALOM_SPOT[1]],
        "layer": CLICK_LAYER,
        "components": [box_renderer("slalom_gates", (3, 1.6, 3)), {"type": "ClickableObjective", "objectiveType": "Slalom"},
                       tap_collider([0, 1.5, 0], [8, 3, 8])],
        "children": [{"name": "TimerBoard", "position": [2, 0, 0],
                      "components": [{"type": "SlalomTimerObject"}, box_renderer("timer_board", (2, 2.5, 0.3))]}]})


def ground_y(z):
    """Height of the walkable ground at world z: valley, ramp, plateau."""
    if z <= RAMP_Z[0]:
        return 0.0
    if z >= RAMP_Z[1]:
        return UPPER_Y
    return round(UPPER_Y * (z - RAMP_Z[0]) / (RAMP_Z[1] - RAMP_Z[0]), 3)


def trail(name, tid, speed, sections, start_id):
    """A ski trail in world coordinates (its object sits at the lift's negated offset): each
    section is (optional, [((x1, z1), (x2, z2)), ...]), lines across the slope to draw from."""
    lx, lz = LIFT_SPOT
    children = []
    for n, (optional, lines) in enumerate(sections):
        locs = []
        for m, ((x1, z1), (x2, z2)) in enumerate(lines):
            lid = f"{start_id}.{n}.{m}"
            locs.append({"name": f"Line_{m}", "components": [{"type": "LineLocator", "p1": f"{lid}.a", "p2": f"{lid}.b"}],
                         "children": [{"name": "P1", "id": f"{lid}.a", "position": [x1, ground_y(z1), z1]},
                                      {"name": "P2", "id": f"{lid}.b", "position": [x2, ground_y(z2), z2]}]})
        children.append({"name": f"Section_{n}", "components": [{"type": "SkiTrailLineLocator", "isOptional": optional}],
                         "children": locs})
    return {"name": name, "id": tid, "position": [-lx, 0, -lz],
            "components": [{"type": "SkiTrail", "speed": speed}], "children": children}


def lift_template():
    """The lift's level object: the gates where clients are served, the boarding places, the
    rope with its station colliders, the top exit, and the ways down (the slope and the slalom)."""
    lx, lz = LIFT_SPOT
    top = LIFT_TOP_Z - lz
    bottom_y, top_y = 1.4, 15.5  # rope height; seats hang 0.9 below it
    up, down = -1.5, 1.5         # x of the rope's two sides
    anchors = [(up, bottom_y, 8.5), (up, bottom_y, 10), (up, bottom_y, 12), (up, top_y, top - 3), (up, top_y, top),
               (down, top_y, top), (down, top_y, top - 3), (down, bottom_y, 14), (down, bottom_y, 10), (down, bottom_y, 8.5)]
    sit, finish, prepare = anchors[1], anchors[3], anchors[7]

    def trigger(name, at, size=1.2):
        return {"name": name, "position": list(at), "components": [{"type": "BoxCollider", "size": [size] * 3, "isTrigger": True}]}

    goals = []
    for i in range(LIFT_BOARDING_PLACES):
        gx = up + (i - (LIFT_BOARDING_PLACES - 1) / 2) * 1.0
        goals.append({"name": f"BoardingPlace_{i}", "id": f"goal{i}", "position": [gx, 0, 7.5],
                      "components": [{"type": "SnowLiftGoal", "enterLocator": f"goal{i}.enter", "boxCollider": "lift.waiting"}],
                      "children": [{"name": "Enter", "id": f"goal{i}.enter"}]})

    slope = trail("SlopeTrail", "trail.slope", SLOPE_SPEED, [
        (False, [((-6, 86), (6, 86))]),
        (False, [((-26, 77), (-10, 77)), ((10, 77), (26, 77))]),
        (True, [((-16, 69), (16, 69))]),
        (False, [((-30, 61), (-12, 61)), ((12, 61), (30, 61))]),
        (True, [((-12, 55), (12, 55))]),
        (False, [((-6, 47), (14, 47))]),
    ], "slope")
    slalom = trail("SlalomTrail", "trail.slalom", SLALOM_SPEED, [
        (False, [((-35, 86), (-31, 86))]),
        (False, [((-41, 79), (-39, 79))]),
        (False, [((-35, 73), (-33, 73))]),
        (False, [((-41, 67), (-39, 67))]),
        (False, [((-35, 61), (-33, 61))]),
        (False, [((-41, 55), (-39, 55))]),
        (False, [((-37, 46), (-35, 46))]),
    ], "slalom")
    fx, fz = SLALOM_SPOT
    # The gates' queues run south, away from the boarding places behind them.
    gates = stand_children(3, "Gate", "snowLift_gate", ("ride",))
    for g in gates:
        for child in g["children"]:
            child.pop("rotation", None)
    return {
        "name": "SnowLift", "id": "lift", "position": [lx, 0, lz],
        "components": [{"type": "SnowLift", "exitLocator": "lift.exit", "path": "lift.path",
                        "snowLiftGoalExitLocators": "lift.exits", "clientsContainerChairs": "lift.chairs",
                        "clientsContainerGondola": "lift.cabins"}],
        "children": [
            {"name": "Model", "components": [box_renderer("snowLift_station", (5, 4, 5))]},
            {"name": "ChairsStation", "id": "lift.chairs", "components": [box_renderer("snowLift_chairs_station", (3, 1, 3))]},
            {"name": "CabinsStation", "id": "lift.cabins",
             "components": [box_renderer("snowLift_cabins_station", (3, 1, 3))]},
            {"name": "Rope", "id": "lift.path", "components": [{"type": "SnowLiftPath"}],
             "children": [{"name": f"Point_{i}", "position": list(a)} for i, a in enumerate(anchors)]},
            {"name": "Station", "children": [
                trigger("PrepareCollider", prepare), trigger("SitDownCollider", sit),
                trigger("GondolaSitDownCollider", sit), trigger("FinishCollider", finish)]},
            # Where a client waits for a boarding place, and where gondola riders wait for a cabin.
            {"name": "WaitingArea", "id": "lift.waiting", "position": [up - 3.5, 0.5, 6.5],
             "components": [{"type": "BoxCollider", "size": [3, 1, 3], "isTrigger": True}]},
            {"name": "CabinArea", "id": "lift.cabinArea", "position": [up - 2.0, 0.5, 10],
             "components": [{"type": "BoxCollider", "size": [1.5, 1, 2.5], "isTrigger": True}]},
            {"name": "BoardingLine", "id": "lift.exits", "position": [sit[0], 0, sit[2]],
             "children": [{"name": f"Exit_{i}"} for i in range(LIFT_BOARDING_PLACES)]},
            *goals,
            {"name": "TopExit", "id": "lift.exit", "position": [up - 2.5, UPPER_Y, top + 1], "rotation": [0, 180, 0]},
            # The ride: find a boarding place, board a chair or a cabin, then at the top go on.
            {"name": "Ride", "id": "ride", "components": [{"type": "ActionSequencer", "sequence": [
                "ride.find", "ride.chairs", "ride.cabin", "ride.top"]}],
             "children": [
                 {"name": "FindPlace", "id": "ride.find", "components": [
                     {"type": "UseAvailableSnowLiftFreeGoalAction", "snowLift": "lift", "gondolaRandomDestinationAction": "ride.cabinSpot"}]},
                 {"name": "CabinSpot", "id": "ride.cabinSpot", "components": [
                     {"type": "SetRandomDestinationInsideColliderAction", "locator": "lift.cabinArea"}]},
                 {"name": "Chairs", "id": "ride.chairs", "components": [{"type": "UseSnowLiftActionChairs", "snowLift": "lift"}]},
                 {"name": "Cabin", "id": "ride.cabin", "components": [{"type": "UseSnowLiftActionGondola", "snowLift": "lift"}]},
                 {"name": "AtTheTop", "id": "ride.top", "components": [
                     {"type": "UseObjectiveAfterCompleteLiftPathAction", "skiSlopeSequencer": "down.slope",
                      "skiSlalomSequencer": "down.slalom", "canUseSlalomCondition": "down.canSlalom"}]},
             ]},
            {"name": "SkiSlope", "id": "down.slope", "tag": "SkiSlope",
             "components": [{"type": "ActionSequencer", "sequence": ["down.slope.show", "down.slope.ski", "down.slope.next"]}],
             "children": [
                 # Cabin riders are hidden while they ride: whoever skis down is seen.
                 {"name": "Show", "id": "down.slope.show", "components": [{"type": "EnableAgentRenderersAction"}]},
                 {"name": "Ski", "id": "down.slope.ski", "components": [{"type": "UseSkiTrailAction", "skiTrail": "trail.slope"}]},
                 {"name": "Continue", "id": "down.slope.next", "components": [{"type": "ContinueAfterSkiSlopeAction"}]}]},
            {"name": "SkiSlalom", "id": "down.slalom",
             "components": [{"type": "ActionSequencer", "sequence": ["down.slalom.ski", "down.slalom.next"]}],
             "children": [
                 {"name": "Ski", "id": "down.slalom.ski", "components": [
                     {"type": "UseSlalomSkiTrailAction", "skiTrail": "trail.slalom", "finishTimerCollider": "slalom.finish"}]},
                 {"name": "Continue", "id": "down.slalom.next", "components": [{"type": "ContinueAfterSkiSlopeAction"}]}]},
            {"name": "CanUseSlalom", "id": "down.canSlalom", "components": [{"type": "CheckCanUseSlalom"}]},
            {"name": "SlalomFinish", "id": "slalom.finish", "position": [fx - lx, 1.0, fz - 2 - lz],
             "components": [{"type": "BoxCollider", "size": [8, 3, 3], "isTrigger": True}]},
            slope, slalom,
        ] + gates,
    }


def resort_data(r):
    c, p = COST[r], PROFIT[r]
    prefix = f"r{r + 1}"
    assets = []
    sections = {}

    def section(kind, curves, buy=0, templates_nonprofit=None, not_bought=True, build_view=True, stats=True):
        sid = f"{prefix}.{key(kind)}"
        entry = {
            # "type" is the asset's type; the section kind is "sectionType".
            "type": "SectionData", "id": sid, "guid": guid(sid), "sectionType": kind,
            "icon": f"icon_{key(kind)}",
            "sectionName": f"Section{kind}Name",
            "sectionDescription": f"Section{kind}Description",
            "buildViewDescription": f"Section{kind}BuildDescription",
            "buyPrice": buy,
            "isBoughtOnStart": kind in BOUGHT_ON_START,
            "isVisibleInSectionBuildView": build_view,
            "isVisibleInStatsView": stats,
        }
        if templates_nonprofit:
            entry["nonProfitTemplate"] = templates_nonprofit
        if not_bought and kind not in BOUGHT_ON_START:
            entry["notBoughtTemplate"] = [f"sections/{key(kind)}_not_bought"]
        entry["upgradeDatas"] = curves
        sections[kind] = sid
        assets.append(entry)

    def curve(kind, ctype, fields):
        cid = f"{prefix}.{key(kind)}.{ctype[len('Upgrade'):-len('Data')].lower()}"
        assets.append({"type": ctype, "id": cid, **fields})
        return cid

    for kind, buy, base_profit, time, stands, first_stand, _ in PAYING:
        buy_price = rounded(buy * c)
        profit = base_profit * VISITOR_PROFIT * p
        profit_cost = rounded(max(10.0, buy * 0.08) * c)
        milestones = [{"level": lv, "profitsMultiplier": m, "bonusName": f"{kind}Milestone{lv}Name",
                       "bonusDescription": f"{kind}Milestone{lv}Description",
                       "sceneTemplates": [f"sections/{key(kind)}_lv{lv}"]} for lv, m in PROFIT_MILESTONES]
        curves = [
            curve(kind, "UpgradeProfitData", {
                "baseProfit": profit, "baseProfitUpgradeCost": profit_cost,
                "profitUpgradeBonus": round(profit * 0.4, 6), "profitUpgradeCostMultiplier": 1.12,
                "bonusDatas": milestones}),
            curve(kind, "UpgradeStandsData", {
                "maxStands": stands,
                "standsPrices": [rounded(first_stand * c * 5 ** i) for i in range(stands - 1)]}),
            curve(kind, "UpgradeProcessingData", {
                "baseProcessingTime": time, "processingLevelBonusMultiplier": 0.05,
                "baseProcessingUpgradeCost": rounded(profit_cost * 3), "processingUpgradeCostMultiplier": 1.3,
                "maxProcessingLevel": 40}),
        ]
        section(kind, curves, buy=buy_price, build_view=kind != "ParkEntrance")

    lift_curves = [
        curve("DefaultSnowLift", "UpgradeStandsData", {"maxStands": 3, "standsPrices": [rounded(150 * c), rounded(1500 * c)]}),
        curve("DefaultSnowLift", "UpgradeProcessingData", {
            "baseProcessingTime": 3.0, "baseProcessingUpgradeCost": rounded(40 * c),
            "processingUpgradeCostMultiplier": 1.3, "maxProcessingLevel": 30}),
        curve("DefaultSnowLift", "UpgradeSnowLiftSpeedData", {"baseSpeed": LIFT_BASE_SPEED, "baseUpgradeCost": rounded(25 * c), "maxLevel": 20}),
        curve("DefaultSnowLift", "UpgradeSnowLiftSlotsData", {
            "slotsCount": LIFT_CARRIERS,
            "snowLiftClientSlotTemplates": [f"sections/snowLift_seat{s}" for s in range(1, LIFT_SEAT_MODELS + 1)],
            "upgradePrices": [rounded(400 * c * 15 ** i) for i in range(LIFT_SEAT_MODELS - 1)]}),
    ]
    section("DefaultSnowLift", lift_curves, templates_nonprofit=["sections/snowLift"], build_view=False, stats=True)

    toilet_curves = [
        curve("ToiToi", "UpgradeStandsData", {"maxStands": 4, "standsPrices": [rounded(200 * c * 6 ** i) for i in range(3)]}),
        curve("ToiToi", "UpgradeToiToiProcessingData", {
            "baseProcessingTime": TOILET_TIME, "baseProcessingUpgradeCost": rounded(60 * c),
            "processingUpgradeCostMultiplier": 1.3,
            "bonusDatas": [{"level": lv, "bonusName": f"ToiToiMilestone{lv}Name",
                            "bonusDescription": f"ToiToiMilestone{lv}Description",
                            "sceneTemplates": [f"sections/toiToi_lv{lv}"]} for lv in TOILET_MILESTONES]}),
        curve("ToiToi", "UpgradeToiToiQueueData", {"upgradeCost": [rounded(50 * c * 2 ** i) for i in range(10)]}),
    ]
    section("ToiToi", toilet_curves, buy=rounded(120 * c), build_view=False, stats=True)

    section("Slalom", [], templates_nonprofit=["sections/slalom"], not_bought=False, build_view=False, stats=False)

    assets.append({
        "type": "ParkingData", "id": f"{prefix}.parking", "guid": guid(f"{prefix}.parking"),
        "sectionName": "ParkingName",
        "carTemplates": [f"cars/Car_{i}" for i in range(1, CAR_MODELS + 1)],
        "baseCarsPerMinute": 8, "carsSpeed": 4,
        "advertisingBaseCost": rounded(20 * c), "advertisingUpgradeCostMultiplier": 1.25,
        "advertisingCarsPerMinuteAddValue": 0.8,
        "spaceUpgradesPrices": [rounded(50 * c * PARKING_SPACE_STEP ** i) for i in range(PARKING_LEVELS)],
    })
    return assets, sections


def scene(r, sections):
    prefix = f"r{r + 1}"
    objects = [{"name": "LevelStart", "components": [{"type": "EverythingLoadedEventTrigger"}]}]
    children = []
    for kind, _, _, _, stands, _, spot in PAYING:
        component = {"SkiSchool": "SectionSkiSchool", "ParkEntrance": "SectionParkEntrance"}.get(kind, "SectionUniversal")
        obj = {"name": kind, "position": [spot[0], height(kind), spot[1]], "layer": CLICK_LAYER,
               "components": [{"type": component, "data": sections[kind], "floorType": 1 if kind in UPPER_FLOOR else 0},
                              tap_collider(SECTION_TAP_BOX["center"], SECTION_TAP_BOX["size"])]}
        school_furniture.section_object(kind, obj, stands)
        children.append(obj)
    children.insert(1, {"name": "DefaultSnowLift", "position": [LIFT_SPOT[0], 0, LIFT_SPOT[1]], "layer": CLICK_LAYER,
                        "components": [{"type": "SectionSnowLift", "data": sections["DefaultSnowLift"],
                                        "floorType": 0, "floorUnder": 0, "floorAbove": 1},
                                       tap_collider([0, 2, 0], [7, 4, 7])]})
    children.insert(2, {"name": "ToiToi", "position": [TOILETS_SPOT[0], 0, TOILETS_SPOT[1]], "layer": CLICK_LAYER,
                        "components": [{"type": "SectionToiToi", "data": sections["ToiToi"], "floorType": 0},
                                       tap_collider([0, 1.5, 0], [10, 3, 5])]})
    children.append({"name": "Slalom", "position": [SLALOM_SPOT[0], 0, SLALOM_SPOT[1]],
                     "components": [{"type": "SectionSlalom", "data": sections["Slalom"], "floorType": 1}]})
    objects.append({"name": "Sections", "children": children})

    levels, slot_ids, lanes = parking_layout()
    rows = (PARKING_LEVELS + 1) // 2
    park_north = PARKING_ROW_Z + PARKING_EXIT_LANE + 1 - PARKING_SPOT[1]
    park_south = PARKING_ROW_Z - PARKING_ROW_SPACING * (rows - 1) - 1 - PARKING_SPOT[1]
    objects.append({"name": "Parking", "id": "parking", "position": [PARKING_SPOT[0], 0, PARKING_SPOT[1]],
                    "layer": CLICK_LAYER,
                    "components": [{"type": "Parking", "data": f"{prefix}.parking", "floorType": 0,
                                    "undergroundSlot": "parking.underground"},
                                   tap_collider([0, 0.5, (park_north + park_south) / 2],
                                                [2 * PARKING_ENTRY_X + 2, 1, park_north - park_south])],
                    "children": levels + lanes})
    objects.append({"name": "LevelControllers", "components": [
        {"type": "ParkingController", "parking": "parking"},
        {"type": "ClientsController", "data": "clients"},
        {"type": "CarsController", "destroyPoint": "road.destroy"},
        {"type": "VehicleSpawnController", "spawner": "road.spawner"},
        {"type": "BusController", "busData": "bus", "clientsData": "clients", "busStation": "road.station"}]})
    objects += road_objects()
    objects += visitor_objects()
    objects += school_furniture.scene_objects(r)

    cannons = []
    for i, (x, z) in enumerate(CANNON_SPOTS):
        cannons.append({
            "name": f"SnowCannon_{i + 1}", "position": [x, 0, z], "layer": CLICK_LAYER,
            "components": [tap_collider([0, 1.5, 0], [3, 3, 3]), {"type": "SnowCannon", "destroyedParticles": f"cannon{i}.broken",
                            "snowParticles": f"cannon{i}.snow", "repairEffect": f"cannon{i}.repair",
                            "moneyTextSpawnLocator": f"cannon{i}.text", "cannonMeshRenderer": f"cannon{i}.model"}],
            "children": [
                {"name": "Model", "id": f"cannon{i}.model", "components": [box_renderer("snow_cannon", (1, 2.5, 1))]},
                {"name": "SnowParticles", "id": f"cannon{i}.snow", "components": [{"type": "ParticleSystem"}]},
                {"name": "DestroyedParticles", "id": f"cannon{i}.broken", "components": [{"type": "ParticleSystem"}]},
                {"name": "RepairEffect", "id": f"cannon{i}.repair", "components": [{"type": "ParticleSystem"}]},
                {"name": "MoneyTextLocator", "id": f"cannon{i}.text", "position": [0, 3, 0]},
            ]})
    objects.append({"name": "SnowCannons", "children": cannons})
    # The office: tapping it, or the button over it, opens the build panel.
    objects.append({
        "name": "Office", "position": [-6, 0, -22], "layer": CLICK_LAYER,
        "components": [{"type": "ClickableObjective", "objectiveType": "Office"}, tap_collider([0, 1.5, 0], [5, 3, 4])],
        "children": [
            {"name": "Model", "components": [box_renderer("office", (4, 3, 3))]},
            {"name": "CanvasOfficeUI", "position": [0, 4, 0],
             "components": [{"type": "Canvas", "placement": "World"}, {"type": "UIBillboard"},
                            {"type": "CanvasOfficeUI", "button": "office.button"}],
             "children": [{"name": "Button", "id": "office.button", "components": [{"type": "Button"}],
                           "children": [{"name": "Label", "components": [{"type": "Text", "term": "OfficeBuild"}]}]}]},
        ]})
    objects += camera_rig()
    write(f"scenes/Level_{r + 1}.json", {"name": f"Level_{r + 1}", "objects": objects})


# Cars: several models, each drawn once before any repeats; the road runs from the spawner past
# the parking to the destroy point.
CAR_MODELS = 3
ROAD_Z = -86
ROAD_IN = (22, ROAD_Z)
BUS_STATION_SPOT = (34, ROAD_Z)
ROAD_OUT = (-22, ROAD_Z)
SPAWNER_SPOT = (46, ROAD_Z)
DESTROY_SPOT = (-46, ROAD_Z)
# The car park: rows of eight places (two parking levels) facing north off westward lanes.
PARKING_ROW_Z = -40          # the first row's entry lane; the others follow southwards
PARKING_ROW_SPACING = 10.0   # entry lane, places, exit lane and room between rows
PARKING_PLACE_DEPTH = 3.0    # from the entry lane to the middle of a place
PARKING_EXIT_LANE = 7.0      # from the entry lane to the exit lane
PARKING_PLACES_X = [-10.5, -7.5, -4.5, -1.5, 1.5, 4.5, 7.5, 10.5]
PARKING_ENTRY_X = 16
PARKING_EXIT_X = -16
UNDERGROUND_SPOT = (-30, -76)

# Visitors: walking speed next to cars at 4 units per second, queue layout and routing.
CLIENT_SPEED = 2.5
EXIT_SPOT = (-6, -24)
NAV_FLOOR = {"center": [0, -0.5, -19], "size": [96, 1, 144]}  # the valley, car park included


# The client's effects by type; the three queue-anger levels share one effect and the two hearts
# another (each client carries every effect, so fewer objects keep a crowd small in memory).
# Particle types that share a system (a client's tree is kept small; thousands walk at once):
# the angry ones, and the happy ones with the hearts, the stars and the change of clothes.
PARTICLE_SYSTEM_OF = {8: 2, 9: 2, 10: 2, 0: 3, 4: 3, 5: 3, 6: 3, 7: 3, 11: 3}


def lift_items(client):
    """The items' components sit on the client itself: an object less in every client."""
    at = next(i for i, c in enumerate(client["children"]) if c["name"] == "Items")
    items = client["children"].pop(at)
    client["components"] += items["components"]
    client["children"][at:at] = items["children"]
    return client


def visitors():
    """The client template and the clients' settings."""
    write("templates/clients/Client.json", lift_items(visit.client_template(school_furniture.client_template({
        "name": "Client", "id": "client", "layer": CLIENT_LAYER,
        "components": [
            {"type": "NavAgent", "speed": CLIENT_SPEED, "radius": 0.3, "height": 1.8, "stoppingDistance": 0.1,
             "acceleration": 8},
            {"type": "ClientAgent", "spawnBehaviourAction": "client", "payBehaviourAction": "client.pay",
             "clientAgentParticles": "client", "animatorObject": "client.body",
             "skiTrailEffects": ["client.trailL", "client.trailR"], "snowboardTrailEffect": "client.trailBoard"},
            # The first step after set-up and the particles' table live on the client itself.
            {"type": "ClientAgentFirstActionAfterSpawn"},
            {"type": "ClientAgentParticles", "particles": [{"type": t, "system": f"client.fx{PARTICLE_SYSTEM_OF.get(t, t)}"}
                                                           for t in range(12)]},
            # Trails, particle systems and the pay step (its money text rises 2.2 above the
            # client) sit on the client itself, each with an id of its own: no object per
            # effect, as thousands of clients walk at once.
            {"type": "TrailRenderer", "id": "client.trailL", "emitting": False},
            {"type": "TrailRenderer", "id": "client.trailR", "emitting": False},
            {"type": "TrailRenderer", "id": "client.trailBoard", "emitting": False},
        ] + [{"type": "ParticleSystem", "id": f"client.fx{t}", "duration": 1.0, "loop": False, "playOnAwake": False}
             for t in range(12) if t not in PARTICLE_SYSTEM_OF] + [
            {"type": "ClientAgentPayAction", "id": "client.pay", "worldTextOffset": [0, 2.2, 0]},
        ],
        "children": [
            {"name": "Body", "id": "client.body", "layer": AGENT_LAYER, "components": [
                {"type": "Animator",
                 "layers": [{"name": "Base"}, {"name": "CarryLayer", "weight": 0}],
                 "parameters": [{"name": "IsWalking", "type": "Bool"}, {"name": "multiplier", "type": "Float", "value": 1}],
                 "states": [{"name": s, "length": 1.0, "loop": True} for s in
                            ["Idle", "WalkDefault", "WalkWithSkisOnLegs", "WalkWithSkisOnArm", "SkiingPose", "SnowboardPose"]]},
                box_renderer("client_body", (0.6, 1.8, 0.6))]},
            # Skis and board, in the hands or on the legs: models the client holds as data.
            {"name": "Items", "components": [{"type": "AgentItems", "skisModels": [
                {"placeType": place, "groupType": group} for group in (0, 1) for place in (1, 2)]}], "children": []},
        ]}))))
    write("data/clients.json", [{"type": "ClientsData", "id": "clients", "clientTemplates": ["clients/Client"],
                                 "clientSpeed": CLIENT_SPEED, "texturePalette": visit.PALETTE}])


def cars():
    write("templates/buses/Bus.json", {
        "name": "Bus", "tag": "Vehicle", "layer": VEHICLE_LAYER,
        "components": [{"type": "BusAgent", "clientLocator": "bus.door"},
                       {"type": "BoxCollider", "center": [0, 1.5, 0], "size": [2.5, 3.0, 10.0]}],
        "children": [
            {"name": "Model", "components": [box_renderer("bus", (2.5, 3.0, 10.0))]},
            {"name": "ClientLocator", "id": "bus.door", "position": [2.2, 0, 2.0]}]})
    write("data/bus.json", [{"type": "BusData", "id": "bus", "busSpeed": 4, "clientsSpawnInterval": 0.5,
                             "busAgentTemplate": "buses/Bus", "maxCustomersBonus": 65}])
    for i in range(1, CAR_MODELS + 1):
        write(f"templates/cars/Car_{i}.json", {
            "name": f"Car_{i}", "tag": "Vehicle", "layer": VEHICLE_LAYER,
            "components": [{"type": "CarAgent", "clientLocator": "car.door", "carCollisionDetector": "car.detector"},
                           {"type": "BoxCollider", "center": [0, 0.75, 0], "size": [1.8, 1.5, 4.0]}],
            "children": [
                {"name": "Model", "components": [box_renderer(f"car_{i}", (1.8, 1.5, 4.0))]},
                {"name": "ClientLocator", "id": "car.door", "position": [1.6, 0, 0]},
                {"name": "CollisionDetector", "id": "car.detector", "position": [0, 0.75, 2.1],
                 "components": [{"type": "CarCollisionDetector", "detectorLength": 1, "IsActive": True,
                                 "layerMask": CAR_RAY_MASK}]},
            ]})


def parking_layout():
    """The car park south of the valley: rows of places between two one-way lanes, so that no
    car ever has a parked car in front of it and no two cars wait for each other. Two parking
    levels share a row of eight places facing north. A car comes up the east column, turns
    west into its row's entry lane (south of the places), drives north into its place, and
    leaves northwards onto the row's exit lane, west to the west column and south to the road.
    Returns the parking levels, every place's id and the lane waypoints."""
    px, pz = PARKING_SPOT
    levels, lanes = [], []
    rows = (PARKING_LEVELS + 1) // 2
    n = len(PARKING_PLACES_X)

    def wp(name, wid, x, z, nxt):
        return {"name": name, "id": wid, "position": [x - px, 0, z - pz],
                "components": [{"type": "CarWaypoint", "nextWaypoints": nxt}]}

    for r in range(rows):
        z = PARKING_ROW_Z - PARKING_ROW_SPACING * r
        # East column, northwards; each row's corner leads on north and into the row.
        lanes.append(wp(f"EastColumn_{r}", f"east{r}", PARKING_ENTRY_X, z,
                        ([f"east{r - 1}"] if r > 0 else []) + [f"in{r}.{n - 1}"]))
        for i in reversed(range(n)):
            lv = 2 * r + (1 if i < n // 2 else 2)
            place = f"parking.slot{lv}_{i % (n // 2)}"
            lanes.append(wp(f"EntryLane_{r}_{i}", f"in{r}.{i}", PARKING_PLACES_X[i], z,
                            ([f"in{r}.{i - 1}"] if i > 0 else []) + [place]))
            lanes.append(wp(f"ExitLane_{r}_{i}", f"out{r}.{i}", PARKING_PLACES_X[i], z + PARKING_EXIT_LANE,
                            [f"out{r}.{i - 1}"] if i > 0 else [f"west{r}"]))
        # West column, southwards to the road.
        lanes.append(wp(f"WestColumn_{r}", f"west{r}", PARKING_EXIT_X, z + PARKING_EXIT_LANE,
                        [f"west{r + 1}"] if r + 1 < rows else ["road.out"]))
    for lv in range(1, PARKING_LEVELS + 1):
        r = (lv - 1) // 2
        z = PARKING_ROW_Z - PARKING_ROW_SPACING * r
        first = 0 if lv % 2 == 1 else n // 2
        slots = [{"name": f"ParkingSlot_{lv}_{k}", "id": f"parking.slot{lv}_{k}",
                  "position": [PARKING_PLACES_X[first + k] - px, 0, z + PARKING_PLACE_DEPTH - pz],
                  "components": [{"type": "ParkingSlot", "nextWaypoints": [f"out{r}.{first + k}"]}]}
                 for k in range(SLOTS_PER_LEVEL)]
        # The free-places counter floats over the level's places; it is part of the model, so
        # only the current level's shows.
        middle = sum(PARKING_PLACES_X[first:first + SLOTS_PER_LEVEL]) / SLOTS_PER_LEVEL
        counter = {"name": "Counter", "id": f"parking.counter{lv}", "position": [middle - px, 4, z + PARKING_PLACE_DEPTH - pz],
                   "components": [{"type": "Canvas", "placement": "World"}, {"type": "Text"}]}
        levels.append({
            "name": f"ParkingLevel_{lv}",
            "components": [{"type": "ParkingLevel", "renderersContainer": f"parking.model{lv}",
                            "parkingSlotsContainer": [f"parking.slots{lv}"], "counterText": f"parking.counter{lv}"}],
            "children": [
                {"name": "Model", "id": f"parking.model{lv}", "components": [{
                    "type": "Renderer", "mesh": f"parking_lv{lv}", "boundsSize": [12, 0.05, 5],
                    "boundsCenter": [sum(PARKING_PLACES_X[first:first + SLOTS_PER_LEVEL]) / SLOTS_PER_LEVEL - px, 0.025,
                                     z + PARKING_PLACE_DEPTH - pz]}],
                 "children": [counter]},
                {"name": "Slots", "id": f"parking.slots{lv}", "children": slots}]})
    ux, uz = UNDERGROUND_SPOT
    levels.append({"name": "UndergroundEntrance", "id": "parking.underground", "position": [ux - px, 0, uz - pz],
                   "components": [{"type": "ParkingUndergroundSlot", "nextWaypoints": ["road.destroy"]}]})
    slot_ids = [f"parking.slot{lv}_{s}" for lv in range(1, PARKING_LEVELS + 1) for s in range(SLOTS_PER_LEVEL)]
    slot_ids.append("parking.underground")
    return levels, slot_ids, lanes


def road_objects():
    """The road: spawner, the turn into the parking, the way out and the destroy point."""
    return [{"name": "Roads", "children": [
        # Facing west, along the road: the bus keeps the spawner's facing.
        {"name": "CarSpawner", "id": "road.spawner", "position": [SPAWNER_SPOT[0], 0, SPAWNER_SPOT[1]], "rotation": [0, -90, 0],
         # The spawn area covers only the back of a car just created there: it is left a moment
         # after the car starts (so arrivals keep their rate) and stays taken while a car stands
         # at the spawn point in a jam.
         "components": [{"type": "CarSpawner", "nextWaypoints": ["road.station"], "boxCollider": "road.spawner"},
                        {"type": "BoxCollider", "center": [1.8, 1, 0], "size": [0.6, 2, 4], "isTrigger": True}]},
        # The bus stops here and lets its group out; cars behind it wait.
        {"name": "BusStation", "id": "road.station", "position": [BUS_STATION_SPOT[0], 0, BUS_STATION_SPOT[1]], "layer": ROAD_STOP_LAYER,
         "components": [{"type": "BusStationWaypoint", "nextWaypoints": ["road.in"], "boxCollider": "road.station"},
                        {"type": "BoxCollider", "center": [0, 1, 0], "size": [6, 2, 3], "isTrigger": True}]},
        {"name": "RoadIn", "id": "road.in", "position": [ROAD_IN[0], 0, ROAD_IN[1]],
         "components": [{"type": "CarWaypoint", "nextWaypoints": [f"east{(PARKING_LEVELS + 1) // 2 - 1}", "road.out"]}]},
        # West of the car park: on to the destroy point, or down to the underground places.
        {"name": "RoadOut", "id": "road.out", "position": [ROAD_OUT[0], 0, ROAD_OUT[1]],
         "components": [{"type": "CarWaypoint", "nextWaypoints": ["road.destroy", "parking.underground"]}]},
        {"name": "DestroyPoint", "id": "road.destroy", "position": [DESTROY_SPOT[0], 0, DESTROY_SPOT[1]],
         "components": [{"type": "CarWaypoint"}]},
    ]}]


def visitor_objects():
    """What every level needs for its visitors: the walkable ground, exits and spawn ranges."""
    exits = []
    for i, kind in enumerate([1, 2, 3, 4]):
        if kind in (2, 4):
            # Rented skis go back at the return counter by the ski rental.
            exits.append(visit.return_counter_exit(kind))
            continue
        # Leaving: clients with a car walk to it and drive off; anyone else (or whose car is
        # gone) walks to the walkers' exit point.
        exits.append({"name": f"Exit_{kind}", "position": [EXIT_SPOT[0] + 3 * i, 0, EXIT_SPOT[1]],
                      "components": [{"type": "NonSectionUsableObjective", "objectiveType": kind, "floorType": 0,
                                      "useActions": ([f"exit{kind}.return"] if kind in (2, 4) else [])
                                      + [f"exit{kind}.car", f"exit{kind}.walk"]}],
                      "children": [
                          {"name": "ReturnSkis", "id": f"exit{kind}.return", "components": [{"type": "ReturnSkisAction"}]},
                          {"name": "GoToCar", "id": f"exit{kind}.car", "components": [{"type": "GoToCarAndDriveAction"}]},
                          {"name": "WalkAway", "id": f"exit{kind}.walk", "components": [
                              {"type": "GoToClientWithoutCarDestroyPointAction", "clientDestroyLocator": "walkers.exit"}]}]})
    exits.append({"name": "WalkersExit", "id": "walkers.exit", "position": [-30, 0, -34]})
    return [
        {"name": "Ground", "components": [{"type": "NavMeshSurface"},
                                          {"type": "NavMeshWalkable", "center": NAV_FLOOR["center"], "size": NAV_FLOOR["size"]}],
         "children": [
             # The slope: a ramp from the valley's north edge up to the plateau.
             {"name": "Slope", "position": [0, UPPER_Y / 2, (RAMP_Z[0] + RAMP_Z[1]) / 2],
              "rotation": [-round(math.degrees(math.atan2(UPPER_Y, RAMP_Z[1] - RAMP_Z[0])), 4), 0, 0],
              "components": [{"type": "NavMeshWalkable", "size": [PLATEAU["x"][1] - PLATEAU["x"][0], 0,
                                                                   round(math.hypot(UPPER_Y, RAMP_Z[1] - RAMP_Z[0]), 4)]}]},
             {"name": "Plateau", "position": [0, UPPER_Y, (PLATEAU["z"][0] + PLATEAU["z"][1]) / 2],
              "components": [{"type": "NavMeshWalkable", "size": [PLATEAU["x"][1] - PLATEAU["x"][0], 0,
                                                                   PLATEAU["z"][1] - PLATEAU["z"][0]]}]}]},
        {"name": "Exits", "children": exits},
        {"name": "SpawnRanges", "components": [{"type": "RandomClientsSpawnRanges", "spawnRanges": ["range.0", "range.1"]}],
         "children": [
             {"name": "Range_0", "id": "range.0", "position": [0, 0, 0],
              "components": [{"type": "RandomClientsSpawnRange", "floorType": 0}, {"type": "BoxCollider", "size": [30, 1, 20], "isTrigger": True}]},
             {"name": "Range_1", "id": "range.1", "position": [0, 0, 20],
              "components": [{"type": "RandomClientsSpawnRange", "floorType": 0}, {"type": "BoxCollider", "size": [30, 1, 16], "isTrigger": True}]}]},
    ]


def camera_rig():
    """The camera rig with its orthographic camera, and the box the rig may move in."""
    return [{"name": "CameraRig", "position": [0, CAMERA_HEIGHT, CAMERA_REST_Z],
             "components": [{"type": "CameraController", "cameraRange": "camera.range", "groundLayer": {"value": 1}}],
             "children": [
                 {"name": "MainCamera", "tag": "MainCamera", "rotation": [CAMERA_PITCH, 0, 0],
                  "components": [{"type": "Camera", "orthographic": True, "orthographicSize": CAMERA_REST_SIZE,
                                  "nearClipPlane": 0.3, "farClipPlane": 400}]}]},
            {"name": "CameraRange", "id": "camera.range",
             "components": [{"type": "BoxCollider", "center": CAMERA_RANGE["center"], "size": CAMERA_RANGE["size"]}]}]


def main():
    templates()
    visitors()
    cars()
    for r in range(3):
        assets, sections = resort_data(r)
        write(f"data/economy/resort{r + 1}.json", assets)
        scene(r, sections)
    write("data/settings.json", [{"type": "GlobalSettingsData", "id": "settings", "snowCannonSecondsReward": CANNON_SECONDS}])
    levels = []
    for r in range(3):
        levels.append({
            "type": "LevelData", "id": f"level.{r + 1}",
            "guid": "9f1c2a7e-5b3d-4e8a-b6f0-1a2b3c4d5e01" if r == 0 else guid(f"level.{r + 1}"),
            "levelName": f"Level{r + 1}Name", "levelDescription": f"Level{r + 1}Description",
            "profitBonusMultiplier": RESORT_BONUS[r], "upgradePrice": RESORT_UPGRADE_PRICE[r],
            "imageSprite": f"resort_{r + 1}"})
    levels.append({"type": "LevelDataCollection", "id": "levels", "levelsData": [f"level.{r + 1}" for r in range(3)]})
    write("data/levels.json", levels)


if __name__ == "__main__":
    main()
