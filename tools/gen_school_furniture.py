"""The ski school and the furniture of the resorts: what the economy generator adds to the
ski school, jacuzzi and restaurant level objects, their stands and the level scenes.

Imported by gen_economy_content.py; every function returns or changes plain JSON values.
"""


def stand(kind, level, index, stand_object):
    """Changes one service point of a section's level object (kind, milestone level) in place."""


def level_children(kind, level, stands):
    """Extra children of a section's level object at a milestone."""
    return []


def section_object(kind, obj, stands):
    """Changes a section's object in the level scene in place."""
    if kind == "SkiSchool":
        obj["children"] = [{"name": f"Teacher_{i}", "id": f"teacher{i}"} for i in range(stands)]
        obj["components"][0]["teacherAgents"] = [f"teacher{i}" for i in range(stands)]


def scene_objects(resort):
    """Objects of a resort's level scene outside the sections."""
    return []
