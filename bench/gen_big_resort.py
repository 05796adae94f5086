#!/usr/bin/env python3
"""Writes the big-resort fixture of the resort benchmark: the first resort of the default game
scaled up, so that tens of thousands of clients fit on it.

- every paying section and the toilets have STAND_SCALE times their stands;
- the valley floor reaches far west, east and south, so every queue stays on the mesh;
- the car park has PARKING_LEVELS levels (rows further south) and the road runs south of it.

It runs the content generator with those numbers into a scratch copy of content/ and keeps, in
bench/fixtures/big-resort/, only the files that differ from the shipped content. The benchmark
lays them over a copy of content/.

Run from the repository root: python3 bench/gen_big_resort.py
"""
import filecmp
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.join(HERE, "..")
sys.path.insert(0, os.path.join(REPO, "tools"))
import gen_economy_content as g  # noqa: E402

STAND_SCALE = 4
PARKING_LEVELS = 40           # 20 rows of eight places
FLOOR_X = (-160, 160)
FLOOR_Z_NORTH = 53            # the foot of the slope, as in the default level
OUT = os.path.join(HERE, "fixtures", "big-resort")


def scale():
    g.PAYING = [(kind, buy, profit, time, stands * STAND_SCALE, price, spot)
                for kind, buy, profit, time, stands, price, spot in g.PAYING]
    original_level_object = g.level_object

    def level_object(name, spot, model, stands, *args, **kwargs):
        if name.startswith("ToiToi_"):
            stands *= STAND_SCALE
        return original_level_object(name, spot, model, stands, *args, **kwargs)

    g.level_object = level_object
    g.PARKING_LEVELS = PARKING_LEVELS
    rows = (PARKING_LEVELS + 1) // 2
    road_z = g.PARKING_ROW_Z - g.PARKING_ROW_SPACING * rows - 6
    g.ROAD_Z = road_z
    g.ROAD_IN = (g.ROAD_IN[0], road_z)
    g.ROAD_OUT = (g.ROAD_OUT[0], road_z)
    g.BUS_STATION_SPOT = (g.BUS_STATION_SPOT[0], road_z)
    g.SPAWNER_SPOT = (g.SPAWNER_SPOT[0], road_z)
    g.DESTROY_SPOT = (g.DESTROY_SPOT[0], road_z)
    g.UNDERGROUND_SPOT = (g.UNDERGROUND_SPOT[0], road_z + 10)
    south = road_z - 8
    g.NAV_FLOOR = {"center": [(FLOOR_X[0] + FLOOR_X[1]) / 2, -0.5, (south + FLOOR_Z_NORTH) / 2],
                   "size": [FLOOR_X[1] - FLOOR_X[0], 1, FLOOR_Z_NORTH - south]}


def main():
    content = os.path.join(REPO, "content")
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "content")
        shutil.copytree(content, root)
        g.ROOT = root
        scale()
        g.main()
        shutil.rmtree(OUT, ignore_errors=True)
        for folder, _, files in os.walk(root):
            for name in files:
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root)
                if rel == "README.md" or (os.path.exists(os.path.join(content, rel))
                                          and filecmp.cmp(path, os.path.join(content, rel), shallow=False)):
                    continue
                # Only the first resort is played.
                if rel.startswith(os.path.join("scenes", "Level_")) and rel != os.path.join("scenes", "Level_1.json"):
                    continue
                if rel.startswith(os.path.join("data", "economy", "resort")) and not rel.endswith("resort1.json"):
                    continue
                os.makedirs(os.path.dirname(os.path.join(OUT, rel)), exist_ok=True)
                shutil.copyfile(path, os.path.join(OUT, rel))
                print("wrote", os.path.join("bench", "fixtures", "big-resort", rel))


if __name__ == "__main__":
    main()
