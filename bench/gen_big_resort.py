#!/usr/bin/env python3
"""Writes the big-resort fixtures of the resort benchmark: the first resort of the default game
scaled up, one fixture per capacity step, so that the clients a benchmark runs fit the resort
as a player's would fit a resort built for them.

big-resort (up to 10,000 clients):
- every paying section and the toilets have 4 times their stands, in one row;
- the valley floor reaches far west, east and south;
- the car park has 40 levels (rows further south) and the road runs south of it.

big-resort-x5 (up to 50,000 clients): five times the capacity of big-resort.
- every section has five times big-resort's stands, laid out as five rows of big-resort's
  row, 6 units apart (a queue runs 2.5 units from its head, then sideways in the gap before
  the next row), and the toilets open all their cabins;
- the lift has five rows of three gates and five times the carriers;
- the sections stand in two bands of the valley, one row of stands per band at the same depth
  in every section of the band, so a long queue runs between rows and over no stand; the
  plateau is larger for the upper floor's rows;
- the car park's rows hold five times the places (40 levels of 20), cars come five times as
  often, and the road and the valley floor are wider for them and for the queues.

It runs the content generator with those numbers into a scratch copy of content/ and keeps, in
bench/fixtures/<name>/, only the files that differ from the shipped content. The benchmark
lays them over a copy of content/. It then checks the geometry of each fixture: no two stands
of one floor closer than a stand's width, and every queue place of a full queue (the longest
the benchmark sees, with room to spare) on the walkable floor of its level.

Run from the repository root: python3 bench/gen_big_resort.py
"""
import filecmp
import importlib
import json
import math
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.join(HERE, "..")
sys.path.insert(0, os.path.join(REPO, "tools"))

FLOOR_Z_NORTH = 53  # the foot of the slope, as in the default level

# Stands of a section's row lie STAND_SPACING apart; further rows lie ROW_PITCH behind the first
# (north for the sections, whose queues run north; south for the lift's gates, whose run south).
STAND_SPACING = 2.0
# How long a client waits in a queue before it may give up, and the lift gates' processing time
# (the benchmark buys no processing levels): a full queue holds MAX_WAIT / processing clients.
MAX_WAIT = 3600.0
LIFT_PROCESSING = 3.0
ROW_PITCH = 6.0

FIXTURES = {
    "big-resort": {
        "stand_scale": 4, "rows": 1, "lift_scale": 1, "parking_levels": 40, "floor_x": (-160, 160),
    },
    "big-resort-x5": {
        "stand_scale": 20, "rows": 5, "lift_scale": 5, "parking_levels": 40, "floor_x": (-270, 270), "checked": True,
        "cars_scale": 5, "lift_boarding_places": 0, "parking_row_places": 40, "plateau": {"x": (-80, 80), "z": (83, 135)},
        # Section build spots (x, z): two bands of the valley and the plateau.
        "spots": {
            "ParkEntrance": (0, -28), "ToiToi": (42, -28), "Massages": (84, -28), "Automat": (-40, -28),
            "SkiRental": (-82, -28),
            "Bar": (-32, 6), "Shop": (-72, 6), "Jacuzzi": (-114, 6), "SkiSchool": (-152, 6),
            "Restaurant": (18, 96), "ObservationTower": (-18, 100),
        },
        # The ski school's rows stand east of its practice slope.
        "row_offset_x": {"SkiSchool": 8.0},
    },
}


def fresh_generator():
    """The content generator with its module-level numbers as shipped."""
    import gen_school_furniture
    import gen_visit_steps
    import gen_economy_content
    importlib.reload(gen_school_furniture)
    importlib.reload(gen_visit_steps)
    return importlib.reload(gen_economy_content)


def scale(g, f):
    sf, visit = g.school_furniture, g.visit
    stand_scale, rows = f["stand_scale"], f["rows"]
    spots = f.get("spots", {})
    row_offset_x = f.get("row_offset_x", {})
    g.PAYING = [(kind, buy, profit, time, stands * stand_scale, price, spots.get(kind, spot))
                for kind, buy, profit, time, stands, price, spot in g.PAYING]
    if "ToiToi" in spots:
        g.TOILETS_SPOT = spots["ToiToi"]
    if "SkiRental" in spots:
        # The return counter stays where it stood beside the rental.
        old = (-8, -6)
        rx, rz = spots["SkiRental"]
        visit.RETURN_COUNTER = (visit.RETURN_COUNTER[0] - old[0] + rx, visit.RETURN_COUNTER[1] - old[1] + rz)
    if "SkiSchool" in spots:
        # The practice slope's ground is laid out in the world: it moves with the school.
        dx = spots["SkiSchool"][0] - sf.SCHOOL_SPOT[0]
        dz = spots["SkiSchool"][1] - sf.SCHOOL_SPOT[1]
        original_scene_objects = sf.scene_objects

        def scene_objects(resort):
            out = original_scene_objects(resort)
            for group in out:
                for child in group.get("children", []):
                    child["position"][0] = round(child["position"][0] + dx, 3)
                    child["position"][2] = round(child["position"][2] + dz, 3)
            return out

        sf.scene_objects = scene_objects
        g.school_furniture.scene_objects = scene_objects

    original_stand_children = g.stand_children

    def stand_children(count, prefix, renderer, stop_actions=("next",), kind=None, level=None):
        gate = prefix == "Gate"
        if gate:
            count *= f["lift_scale"]
        out = original_stand_children(count, prefix, renderer, stop_actions, kind, level)
        n_rows = f["lift_scale"] if gate else rows
        if n_rows > 1:
            per = math.ceil(count / n_rows)
            for i, stand in enumerate(out):
                r, j = divmod(i, per)
                x = (j - (per - 1) / 2) * STAND_SPACING + row_offset_x.get(kind, 0.0)
                if gate:
                    z = 2 - ROW_PITCH * r
                elif kind == "Jacuzzi":
                    z = ROW_PITCH * r  # in the frame of the jacuzzi's places, one unit before the row
                else:
                    z = 2 + ROW_PITCH * r
                stand["position"] = [round(x, 2), 0, round(z, 2)]
        return out

    g.stand_children = stand_children

    original_level_object = g.level_object

    def level_object(name, spot, model, stands, *args, **kwargs):
        if name.startswith("ToiToi_"):
            stands *= stand_scale
            spot = g.TOILETS_SPOT
        t = original_level_object(name, spot, model, stands, *args, **kwargs)
        if rows > 1 and name.startswith("Jacuzzi_"):
            # The jacuzzi's places keep the rows laid out here: its row group would line them
            # all up in one row.
            for c in t["children"]:
                if c["name"] == "Places":
                    c["components"] = [x for x in c["components"] if x["type"] != "JacuzziLocatorsHorizontalGroup"]
        return t

    g.level_object = level_object

    g.PARKING_LEVELS = f["parking_levels"]
    places = f.get("parking_row_places")
    if places:
        spacing = 3.0
        g.PARKING_PLACES_X = [round((i - (places - 1) / 2) * spacing, 2) for i in range(places)]
        g.SLOTS_PER_LEVEL = places // 2
        half = g.PARKING_PLACES_X[-1] + 5.5
        g.PARKING_ENTRY_X = half
        g.PARKING_EXIT_X = -half
    east = g.PARKING_ENTRY_X
    rows_of_parking = (g.PARKING_LEVELS + 1) // 2
    road_z = g.PARKING_ROW_Z - g.PARKING_ROW_SPACING * rows_of_parking - 6
    g.ROAD_Z = road_z
    # The road's points keep their distances from the car park's side columns.
    shift = east - 16
    g.ROAD_IN = (g.ROAD_IN[0] + shift, road_z)
    g.ROAD_OUT = (g.ROAD_OUT[0] - shift, road_z)
    g.BUS_STATION_SPOT = (g.BUS_STATION_SPOT[0] + shift, road_z)
    g.SPAWNER_SPOT = (g.SPAWNER_SPOT[0] + shift, road_z)
    g.DESTROY_SPOT = (g.DESTROY_SPOT[0] - shift, road_z)
    g.UNDERGROUND_SPOT = (g.UNDERGROUND_SPOT[0] - shift, road_z + 10)
    south = road_z - 8
    fx = f["floor_x"]
    g.NAV_FLOOR = {"center": [(fx[0] + fx[1]) / 2, -0.5, (south + FLOOR_Z_NORTH) / 2],
                   "size": [fx[1] - fx[0], 1, FLOOR_Z_NORTH - south]}
    if "plateau" in f:
        g.PLATEAU = f["plateau"]
    g.LIFT_CARRIERS *= f["lift_scale"]
    if "lift_boarding_places" in f:
        g.LIFT_BOARDING_PLACES = f["lift_boarding_places"]


def scale_data(root, f):
    """Numbers of the resort's data the generator does not take as parameters (a fixture in
    one row keeps the generator's data as it is)."""
    if f["rows"] == 1 and f["lift_scale"] == 1:
        return
    path = os.path.join(root, "data", "economy", "resort1.json")
    with open(path) as fh:
        assets = json.load(fh)
    changed = False
    for a in assets:
        if a["type"] == "UpgradeStandsData" and a["id"] == "r1.defaultSnowLift.stands" and f["lift_scale"] > 1:
            a["maxStands"] = 3 * f["lift_scale"]
            changed = True
        if a["type"] == "UpgradeStandsData" and a["id"] == "r1.toiToi.stands" and f["rows"] > 1:
            a["maxStands"] = 4 * f["stand_scale"]
            changed = True
        if a["type"] == "UpgradeStandsData" and len(a["standsPrices"]) != a["maxStands"] - 1:
            # Every further stand costs as much as the last: the benchmark buys them all.
            prices = a["standsPrices"][:a["maxStands"] - 1]
            prices += [prices[-1]] * (a["maxStands"] - 1 - len(prices))
            a["standsPrices"] = prices
            changed = True
        if a["type"] == "UpgradeStandsData":
            # A price past 10^15 is never paid in the benchmark; it keeps the numbers exact.
            capped = [min(p, 10 ** 15) for p in a["standsPrices"]]
            changed |= capped != a["standsPrices"]
            a["standsPrices"] = capped
        if a["type"] == "ParkingData" and f.get("cars_scale", 1) > 1:
            a["baseCarsPerMinute"] *= f["cars_scale"]
            changed = True
    if changed:
        with open(path, "w") as fh:
            fh.write(fresh_generator().dumps(assets) + "\n")


def write_fixture(name, f):
    content = os.path.join(REPO, "content")
    out = os.path.join(HERE, "fixtures", name)
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "content")
        shutil.copytree(content, root)
        g = fresh_generator()
        g.ROOT = root
        scale(g, f)
        g.main()
        scale_data(root, f)
        shutil.rmtree(out, ignore_errors=True)
        for folder, _, files in os.walk(root):
            for file in files:
                path = os.path.join(folder, file)
                rel = os.path.relpath(path, root)
                if rel == "README.md" or (os.path.exists(os.path.join(content, rel))
                                          and filecmp.cmp(path, os.path.join(content, rel), shallow=False)):
                    continue
                # Only the first resort is played.
                if rel.startswith(os.path.join("scenes", "Level_")) and rel != os.path.join("scenes", "Level_1.json"):
                    continue
                if rel.startswith(os.path.join("data", "economy", "resort")) and not rel.endswith("resort1.json"):
                    continue
                os.makedirs(os.path.dirname(os.path.join(out, rel)), exist_ok=True)
                shutil.copyfile(path, os.path.join(out, rel))
        print("wrote", os.path.join("bench", "fixtures", name), "(%d files)" % sum(len(fs) for _, _, fs in os.walk(out)))
    return check(name, f)


# ------------------------------------------------------------------------ geometry checks

def rot_y(deg, x, z):
    a = math.radians(deg)
    return x * math.cos(a) + z * math.sin(a), -x * math.sin(a) + z * math.cos(a)


def world_points(obj, origin=(0.0, 0.0, 0.0), turn=0.0, found=None, path=""):
    """(path, world x, y, z, world turn) of every object below obj (turns about y only)."""
    found = [] if found is None else found
    px, py, pz = obj.get("position", [0, 0, 0])
    rx, rz = rot_y(turn, px, pz)
    here = (origin[0] + rx, origin[1] + py, origin[2] + rz)
    t = turn + (obj.get("rotation", [0, 0, 0])[1] if obj.get("rotation") else 0.0)
    found.append((path + "/" + obj.get("name", "?"), here, t, obj))
    for c in obj.get("children", []):
        world_points(c, here, t, found, path + "/" + obj.get("name", "?"))
    return found


def check(name, f):
    """Stands apart from each other, and every queue place of a long queue on the floor."""
    root = os.path.join(HERE, "fixtures", name)
    content = os.path.join(REPO, "content")

    def load(rel):
        p = os.path.join(root, rel)
        return json.load(open(p if os.path.exists(p) else os.path.join(content, rel)))

    scene = load(os.path.join("scenes", "Level_1.json"))
    g = fresh_generator()
    scale(g, f)
    # Walkable boxes of the scene (axis-aligned tops; the ramps are left out of the place check).
    floors = []
    for path, (x, y, z), turn, obj in [p for o in scene["objects"] for p in world_points(o)]:
        for c in obj.get("components", []):
            if c["type"] == "NavMeshWalkable" and not obj.get("rotation"):
                cx, cy, cz = c.get("center", [0, 0, 0])
                sx, sy, sz = c["size"]
                floors.append((x + cx - sx / 2, x + cx + sx / 2, z + cz - sz / 2, z + cz + sz / 2, y + cy + sy / 2))

    def on_floor(x, y, z):
        return any(a <= x <= b and c <= z <= d and abs(top - y) < 1.0 for a, b, c, d, top in floors)

    # The level objects of the milestone the benchmark reaches first (level 1) and of the lift.
    templates = {"ParkEntrance": "parkEntrance_lv1", "Automat": "automat_lv1", "SkiRental": "skiRental_lv1",
                 "Bar": "bar_lv1", "Shop": "shop_lv1", "Restaurant": "restaurant_lv1", "Jacuzzi": "jacuzzi_lv1",
                 "Massages": "massages_lv1", "SkiSchool": "skiSchool_lv1", "ObservationTower": "observationTower_lv1",
                 "ToiToi": "toiToi_lv1", "DefaultSnowLift": "snowLift"}
    stands = []   # (section, floor y, x, z)
    heads = []    # (section, head x, y, z, turn of the queue locator)
    for kind, t in templates.items():
        obj = load(os.path.join("templates", "sections", t + ".json"))
        for path, (x, y, z), turn, o in world_points(obj):
            comps = [c["type"] for c in o.get("components", [])]
            if "ProgressableObjective" in comps:
                stands.append((kind, y, x, z))
            if o.get("name") == "QueueLocator":
                heads.append((kind, x, y, z, turn))
    faults = []
    for i in range(len(stands)):
        for j in range(i + 1, len(stands)):
            a, b = stands[i], stands[j]
            if abs(a[1] - b[1]) < 1.0 and abs(a[2] - b[2]) < 1.2 and abs(a[3] - b[3]) < 1.2:
                faults.append("stands overlap: %s at (%.1f, %.1f) and %s at (%.1f, %.1f)" % (a[0], a[2], a[3], b[0], b[2], b[3]))
    # A full queue: clients give up a queue whose wait reaches MAX_WAIT (the toilets turn
    # clients away long before: a few dozen are checked).
    longest = {kind: math.ceil(MAX_WAIT / time) for kind, _, _, time, _, _, _ in g.PAYING}
    longest["ToiToi"] = 60
    longest["DefaultSnowLift"] = math.ceil(MAX_WAIT / LIFT_PROCESSING)
    per_row, spacing = 6, 0.5
    for kind, hx, hy, hz, turn in heads:
        for k in range(longest[kind]):
            row = k // per_row
            along = k if row == 0 else per_row - 1 - k % per_row
            # Back along the locator's forward axis, rows to its right (see the queue places).
            lx, lz = float(row), -spacing * along
            wx, wz = rot_y(turn, lx, lz)
            if not on_floor(hx + wx, hy, hz + wz):
                faults.append("%s: queue place %d at (%.1f, %.1f) is off the floor" % (kind, k, hx + wx, hz + wz))
                break
    print("checked", name + ":", len(stands), "stands,", len(heads), "full queues:",
          "ok" if not faults else "%d faults" % len(faults))
    for fault in faults[:20]:
        print("  ", fault)
    return not faults


def main():
    # big-resort keeps the layout its figures were measured on, overlaps and short floor
    # included; a fixture marked "checked" must pass.
    failed = [name for name, f in FIXTURES.items() if not write_fixture(name, f) and f.get("checked")]
    if failed:
        sys.exit("fixtures failing their checks: " + ", ".join(failed))


if __name__ == "__main__":
    main()
