"""The ski school and the furniture of the resorts: what the economy generator adds to the
ski school, jacuzzi, restaurant and park entrance level objects, their stands, the client
template and the level scenes.

Imported by gen_economy_content.py; every function returns or changes plain JSON values.

- Ski school: each stand's client takes a lesson with the stand's teacher (the teachers live
  in the section's scene object, so they outlast a level object's replacement). The practice
  slope's belt, waiting area, trail and the fall steps are in the level object, beside the
  stands that use them; its walkable ground (a platform and a ramp down to the floor) is in
  the level scene, because the navigation mesh is built from the scene's boxes.
- Jacuzzi: the stands sit in a row that re-centres on the basin as stands are bought, and the
  basin grows by one piece per stand between two end pieces.
- Restaurant: after being served a client eats at a free table seat, then goes on.
- Park entrance: a door that opens while clients walk through.
"""
import math

# World positions the furniture is laid out around; they match the build spots of the economy
# generator (the level objects are authored in place, at these positions).
SCHOOL_SPOT = (-22.0, 18.0)

# The practice slope, west of the ski school: a platform at the top (the waiting area) and a
# ramp down northwards to the floor. Teacher and pupil ride a belt from the ramp's foot to the
# platform and ski down the ramp.
SLOPE_X = (-34.0, -28.0)
TOP_Z = (10.0, 14.0)      # the platform
RAMP_Z = (14.0, 26.0)     # the ramp, from the platform's edge down to the floor
TOP_HEIGHT = 1.5
BELT_BOTTOM = (-33.4, 0.0, 27.0)
BELT_TOP = (-33.4, TOP_HEIGHT, 13.0)
WAITING_AREA = {"center": (-30.5, TOP_HEIGHT, 12.0), "size": (3.0, 0.4, 2.0)}
TRAIL_SPEED = 2.0
# Corridors of the practice trail in descent order: z, optional, x ranges of its lines.
TRAIL_CORRIDORS = [
    (16.0, False, [(-33.0, -31.5), (-30.5, -29.0)]),
    (19.0, True, [(-32.0, -30.0)]),
    (22.0, False, [(-33.0, -31.5), (-30.5, -29.0)]),
    (25.0, True, [(-32.0, -30.0)]),
    (28.5, False, [(-32.0, -30.0)]),
]

TEACHER_SPEED = 2.5
TEACHER_STATES = ["Idle", "WalkDefault", "WalkWithSkisOnLegs", "WalkWithSkisOnArm"]
# Client animations the furniture and the lessons play (seconds).
FALL_STATE, STAND_UP_STATE, EAT_STATE = "FallDown", "StandUp", "Eating"
CLIENT_STATES = [(FALL_STATE, 1.2), (STAND_UP_STATE, 1.0), (EAT_STATE, 8.0)]

JACUZZI_SPACING = 2.0        # the stands' spacing, so the row keeps them where they were
JACUZZI_END_SPACING = 1.5
RESTAURANT_TABLES = [(7.0, -3.0), (7.0, 0.0), (7.0, 3.0)]  # table centres, level-object local
DOOR = {"position": (0.0, 1.0, 4.5), "size": (12.0, 2.0, 1.2)}  # before the entrance stands


def _local(world, y=0.0):
    """A world point (x, z) or (x, y, z) near the ski school in its level object's frame."""
    if len(world) == 2:
        return [round(world[0] - SCHOOL_SPOT[0], 3), y, round(world[1] - SCHOOL_SPOT[1], 3)]
    return [round(world[0] - SCHOOL_SPOT[0], 3), world[1], round(world[2] - SCHOOL_SPOT[1], 3)]


def _ramp_height(z):
    """Height of the practice slope's surface at z (the floor past its foot)."""
    if z <= RAMP_Z[0]:
        return TOP_HEIGHT
    if z >= RAMP_Z[1]:
        return 0.0
    return round(TOP_HEIGHT * (RAMP_Z[1] - z) / (RAMP_Z[1] - RAMP_Z[0]), 3)


def _queue_faces_stand(stand_object):
    # The queue runs backwards from its head: turned round, it runs away from the building,
    # and the head's forward points at the stand (where a teacher stands, for the ski school).
    for child in stand_object["children"]:
        if child["name"] == "QueueLocator":
            child["rotation"] = [0, 180, 0]


def stand(kind, level, index, stand_object):
    """Changes one service point of a section's level object (kind, milestone level) in place."""
    if kind not in ("SkiSchool", "Jacuzzi", "Restaurant"):
        return
    _queue_faces_stand(stand_object)
    point = stand_object["components"][0]
    sid = f"{key(kind)}.stand{index}"
    stand_object["id"] = sid
    if kind == "SkiSchool":
        # A client takes the stand only when its teacher is back at its post; the lesson lasts
        # the service, and the client goes on when the last lap is over.
        point["CheckCanUseCondition"] = sid
        point["onStartUseActions"] = [f"school.lessonThenOn{index}"]
        point["onStopUseActions"] = []
        stand_object["components"] += [
            {"type": "DynamicTeacherReference"},
            {"type": "CheckTeacherReadyCondition", "dynamicTeacherReference": sid},
        ]
        stand_object["children"] += [
            {"name": "Lesson", "id": f"school.lesson{index}", "components": [{
                "type": "LearnHowToSkiAction", "progressableObjectiveToTrack": sid, "dynamicTeacherReference": sid,
                "beltLift": "school.belt", "skiTrail": "school.trail", "randomDestinationCollider": "school.waiting",
                "fallingDown": "school.fall", "standUp": "school.standUp", "teacherToClientDistance": 0.5}]},
            {"name": "LessonThenOn", "id": f"school.lessonThenOn{index}", "components": [
                {"type": "ActionSequencer", "sequence": [f"school.lesson{index}", "next"]}]},
        ]
    elif kind == "Jacuzzi":
        # In the water for the service, then out at the head of the queue. When the row is
        # laid out again, a bathing client follows its seat.
        point["onStartUseActions"] = [sid]
        stand_object["position"] = [stand_object["position"][0], 0, 0]  # in the row's frame
        stand_object["components"] += [
            {"type": "UseJacuzziAction", "useLocator": f"jacuzzi.seat{index}", "enterLocator": f"queue{index}"},
            {"type": "OnJacuzziUpdateExtraActions", "progressableObjective": sid},
            {"type": "InvokeExtraActionsWhenJacuzziUpgraded",
             "onUpgraded": [{"target": sid, "method": "OnJacuzziUpdateExtraActions.UpdateAgentPosition"}]},
        ]
        stand_object["children"].append({"name": "Seat", "id": f"jacuzzi.seat{index}", "position": [0, -0.4, -1]})
    elif kind == "Restaurant":
        point["onStopUseActions"] = ["restaurant.mealThenOn"]


def key(kind):
    return kind[0].lower() + kind[1:]


def level_children(kind, level, stands):
    """Extra children of a section's level object at a milestone."""
    if kind == "SkiSchool":
        return [_practice_slope()]
    if kind == "Jacuzzi":
        return [_jacuzzi_basin(level, stands)]
    if kind == "Restaurant":
        return _restaurant_tables(level)
    if kind == "ParkEntrance":
        return [_entrance_door()]
    return []


def level_object(kind, level, obj):
    """Rearranges a section's level object after its children are in place."""
    if kind != "Jacuzzi":
        return
    # The stands are the places of the jacuzzi's row, laid out for the stands in use. The row
    # comes before the basin, so a bathing client is moved once the row has its new layout.
    stands = [c for c in obj["children"] if c.get("id", "").startswith("jacuzzi.stand")]
    rest = [c for c in obj["children"] if c not in stands]
    basin = [i for i, c in enumerate(rest) if c["name"] == "Basin"][0]
    row = {"name": "Places", "position": [0, 0, 1],
           "components": [{"type": "JacuzziLocatorsHorizontalGroup", "spacing": JACUZZI_SPACING}],
           "children": stands}
    obj["children"] = rest[:basin] + [row] + rest[basin:]


def _practice_slope():
    lines = []
    for c, (z, optional, spans) in enumerate(TRAIL_CORRIDORS):
        y = _ramp_height(z)
        corridor = {"name": f"Corridor_{c}", "components": [{"type": "SkiTrailLineLocator", "isOptional": optional}],
                    "children": []}
        for n, (x1, x2) in enumerate(spans):
            pid = f"school.line{c}_{n}"
            corridor["children"].append({
                "name": f"Line_{n}", "components": [{"type": "LineLocator", "p1": pid + "a", "p2": pid + "b"}],
                "children": [{"name": "P1", "id": pid + "a", "position": _local((x1, y, z))},
                             {"name": "P2", "id": pid + "b", "position": _local((x2, y, z))}]})
        lines.append(corridor)
    return {"name": "PracticeSlope", "children": [
        {"name": "BeltLift", "id": "school.belt", "components": [
            {"type": "BeltLift", "useLocator": "school.beltBottom", "endLocator": "school.beltTop"},
            {"type": "Renderer", "mesh": "practice_belt"}],
         "position": _local(BELT_BOTTOM),
         "children": [{"name": "UseLocator", "id": "school.beltBottom", "position": [0, 0, 0]},
                      {"name": "EndLocator", "id": "school.beltTop",
                       "position": [round(BELT_TOP[i] - BELT_BOTTOM[i], 3) for i in range(3)]}]},
        {"name": "WaitingArea", "id": "school.waiting", "position": _local(WAITING_AREA["center"]),
         "components": [{"type": "BoxCollider", "size": list(WAITING_AREA["size"]), "isTrigger": True}]},
        {"name": "PracticeTrail", "id": "school.trail", "components": [{"type": "SkiTrail", "speed": TRAIL_SPEED}],
         "children": lines},
        {"name": "FallDown", "id": "school.fall",
         "components": [{"type": "PlayClientAgentAnimatorStateAction", "animatorStateName": FALL_STATE}]},
        {"name": "StandUp", "id": "school.standUp",
         "components": [{"type": "PlayClientAgentAnimatorStateAction", "animatorStateName": STAND_UP_STATE}]},
    ]}


def _jacuzzi_basin(level, stands):
    # The row's formula puts the pieces one unit right of the places: the group sits one unit
    # left, so piece i lies under place i whatever the number of stands.
    return {"name": "Basin", "position": [-1, 0, 0],
            "components": [{"type": "JacuzziModularGroup", "spacing": JACUZZI_SPACING,
                            "firstAndLastSpacing": JACUZZI_END_SPACING, "firstObject": "jacuzzi.first",
                            "lastObject": "jacuzzi.last", "insideObjects": [f"jacuzzi.piece{i}" for i in range(stands)]}],
            "children": [{"name": "FirstPiece", "id": "jacuzzi.first",
                          "components": [{"type": "Renderer", "mesh": f"jacuzzi_end_lv{level}"}]},
                         {"name": "LastPiece", "id": "jacuzzi.last",
                          "components": [{"type": "Renderer", "mesh": f"jacuzzi_end_lv{level}"}]}]
            + [{"name": f"Piece_{i}", "id": f"jacuzzi.piece{i}",
                "components": [{"type": "Renderer", "mesh": f"jacuzzi_basin_lv{level}"}]} for i in range(stands)]}


def _restaurant_tables(level):
    tables = []
    for t, (x, z) in enumerate(RESTAURANT_TABLES):
        points, seats = [], []
        # Two seats on either side of the table, facing it; the client stands beside its chair.
        for side in (-1, 1):
            for along in (-0.5, 0.5):
                s = f"restaurant.t{t}s{len(seats)}"
                facing = 90 if side < 0 else -90
                seats += [
                    {"name": f"Seat_{len(seats) // 3}", "id": s + "sit", "position": [0.9 * side, 0.45, along],
                     "rotation": [0, facing, 0]},
                    {"name": f"Stand_{len(seats) // 3}", "id": s + "stand", "position": [1.6 * side, 0, along],
                     "rotation": [0, facing, 0]},
                    {"name": f"Tray_{len(seats) // 3}", "id": s + "tray", "active": False, "position": [0.35 * side, 0.8, along],
                     "components": [{"type": "PartialItems"}, {"type": "Renderer", "mesh": "restaurant_tray"}]},
                ]
                points.append({"destinationTransform": s + "stand", "sitTransform": s + "sit", "tableTray": s + "tray"})
        tables.append({"name": f"Table_{t}", "id": f"restaurant.table{t}", "position": [x, 0, z],
                       "components": [{"type": "RestaurantTable", "points": points},
                                      {"type": "Renderer", "mesh": f"restaurant_table_lv{level}"}],
                       "children": seats})
    return tables + [
        {"name": "EatAtTable", "id": "restaurant.eat", "components": [
            {"type": "UseRestaurantTableAction", "restaurantTables": [f"restaurant.table{t}" for t in range(len(tables))],
             "animatorStateName": EAT_STATE}]},
        {"name": "MealThenOn", "id": "restaurant.mealThenOn", "components": [
            {"type": "ActionSequencer", "sequence": ["restaurant.eat", "next"]}]},
    ]


def _entrance_door():
    # The zone spans the way in past the stands; the door is open while a client is in it.
    show = lambda target, on: {"target": target, "method": "SceneObject.Activate" if on else "SceneObject.Deactivate"}  # noqa: E731
    return {"name": "Door", "position": list(DOOR["position"]), "components": [
        {"type": "BoxCollider", "size": list(DOOR["size"]), "isTrigger": True},
        {"type": "DoorCollider", "onTriggerEnter": [show("door.open", True), show("door.closed", False)],
         "onTriggerExit": [show("door.open", False), show("door.closed", True)]}],
        "children": [{"name": "DoorClosed", "id": "door.closed", "components": [{"type": "Renderer", "mesh": "entrance_door_closed"}]},
                     {"name": "DoorOpen", "id": "door.open", "active": False,
                      "components": [{"type": "Renderer", "mesh": "entrance_door_open"}]}]}


def section_object(kind, obj, stands):
    """Changes a section's object in the level scene in place."""
    if kind != "SkiSchool":
        return
    # One teacher per stand; the section puts each in front of its stand when the stand opens.
    obj["children"] = [_teacher(i) for i in range(stands)]
    obj["components"][0]["teacherAgents"] = [f"teacher{i}" for i in range(stands)]


def _teacher(i):
    t = f"teacher{i}"
    return {"name": f"Teacher_{i}", "id": t, "components": [
        {"type": "NavAgent", "speed": TEACHER_SPEED, "radius": 0.3, "height": 1.8, "stoppingDistance": 0.1,
         "acceleration": 8},
        {"type": "TeacherAgent", "agentItems": t + ".items", "animator": t + ".body"}],
        "children": [
            {"name": "Body", "id": t + ".body", "components": [
                {"type": "Animator", "parameters": [{"name": "IsWalking", "type": "Bool"}],
                 "states": [{"name": s, "length": 1.0, "loop": True} for s in TEACHER_STATES]},
                {"type": "Renderer", "mesh": "teacher_body"}]},
            {"name": "Items", "id": t + ".items",
             "components": [{"type": "AgentItems", "skisItems": [t + ".skisHands", t + ".skisLegs"]}],
             "children": [
                 {"name": "SkisInHands", "id": t + ".skisHands", "active": False,
                  "components": [{"type": "AgentSkisItem", "placeType": 1, "groupType": 0}, {"type": "Renderer", "mesh": "skis"}]},
                 {"name": "SkisOnLegs", "id": t + ".skisLegs", "active": False,
                  "components": [{"type": "AgentSkisItem", "placeType": 2, "groupType": 0}, {"type": "Renderer", "mesh": "skis"}]}]},
        ]}


def client_template(template):
    """Adds what the furniture needs to the client template: its body's states for falling,
    standing up and eating, and a collider, so the door's zone sees clients pass."""
    body = next(c for c in template["children"] if c["name"] == "Body")
    animator = next(c for c in body["components"] if c["type"] == "Animator")
    animator["states"] += [{"name": s, "length": length} for s, length in CLIENT_STATES]
    template["components"].append({"type": "BoxCollider", "center": [0, 0.9, 0], "size": [0.6, 1.8, 0.6]})
    return template


def scene_objects(resort):
    """Objects of a resort's level scene outside the sections: the practice slope's ground."""
    width = SLOPE_X[1] - SLOPE_X[0]
    cx = (SLOPE_X[0] + SLOPE_X[1]) / 2
    top_len = TOP_Z[1] - TOP_Z[0]
    run = RAMP_Z[1] - RAMP_Z[0]
    length = math.hypot(run, TOP_HEIGHT)
    pitch = math.degrees(math.atan2(TOP_HEIGHT, run))  # the far (north) end down at the floor
    # Each box's top face passes through its object's origin; only top faces are walked on.
    return [{"name": "PracticeSlopeGround", "children": [
        {"name": "Platform", "position": [cx, TOP_HEIGHT, (TOP_Z[0] + TOP_Z[1]) / 2],
         "components": [{"type": "NavMeshWalkable", "center": [0, -0.1, 0], "size": [width, 0.2, top_len]},
                        {"type": "Renderer", "mesh": "practice_slope_top"}]},
        {"name": "Ramp", "position": [cx, TOP_HEIGHT / 2, (RAMP_Z[0] + RAMP_Z[1]) / 2], "rotation": [round(pitch, 4), 0, 0],
         "components": [{"type": "NavMeshWalkable", "center": [0, -0.1, 0], "size": [width, 0.2, round(length, 4)]},
                        {"type": "Renderer", "mesh": "practice_slope"}]},
    ]}]
