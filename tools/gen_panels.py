#!/usr/bin/env python3
"""Writes the purchase panels of the interface as templates under content/templates/ui/: the
upgrade panels of the four section classes, the parking panel, the build panel and the
statistics panel, with the row templates the build, statistics and entrance panels create at
run time (and the same under the test economy's templates). The setup scene places each panel
with one `instance` line.

Every button a player (or a script) presses has a stable path: the panel's name, then the row,
then "UpgradeButton" (or "BuildButton"), e.g. UpgradeSectionUniversalView/ProfitItem/UpgradeButton.

    python3 tools/gen_panels.py
"""
import json
import os

REPO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
# The shipped game, and the small economy the scenario and autoplayer tests play, which buys
# through the same panels.
OUTS = [os.path.join(REPO, "content", "templates", "ui"),
        os.path.join(REPO, "tests", "scenarios", "fixtures", "economy", "templates", "ui")]

BLUE = [0.29, 0.62, 0.96, 1]
ORANGE = [0.97, 0.6, 0.2, 1]
RED = [0.9, 0.22, 0.2, 1]


def obj(name, components=None, children=None, oid=None, active=None):
    o = {"name": name}
    if oid:
        o["id"] = oid
    if active is not None:
        o["active"] = active
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def text(name, oid=None, term=None, literal=None, size=None):
    c = {"type": "Text"}
    if term:
        c["term"] = term
    if literal is not None:
        c["text"] = literal
    if size:
        c["fontSize"] = size
    return obj(name, [c], oid=oid)


def image(name, oid=None, sprite=None, color=None):
    c = {"type": "Image"}
    if sprite:
        c["sprite"] = sprite
    if color:
        c["color"] = color
    return obj(name, [c], oid=oid)


def row(name, children, oid=None, extra=None, kind="Row"):
    return obj(name, [{"type": "UiLayout", "kind": kind}] + (extra or []), children, oid=oid)


def button(name, oid, label_children, holdable=False, extra=None):
    return obj(name, [{"type": "ButtonHoldable" if holdable else "Button"}] + (extra or []), label_children, oid=oid)


def close_button(prefix):
    return button("CloseButton", f"{prefix}.close", [text("Label", term="Close")])


def labelled(name, term, oid):
    """A figure: its label and its value side by side."""
    return row(name, [text("Label", term=term, size=0.8), text("Value", oid=oid)])


def bar(name, oid, fill_oid, with_texts=False):
    children = [image("Fill", fill_oid, sprite="bar_fill", color=BLUE)]
    c = {"type": "ProgressBar", "target": fill_oid}
    if with_texts:
        children = [text("Min", f"{oid}.min", size=0.7)] + children + [text("Max", f"{oid}.max", size=0.7)]
        c["leftValueText"] = f"{oid}.min"
        c["rightValueText"] = f"{oid}.max"
    return obj(name, [{"type": "UiLayout", "kind": "Row"}, c], children, oid=oid)


def item(name, prefix, label_term, kind="UpgradeViewItem", level=False, extra_fields=None, extra_children=None):
    """An upgrade row: its label, an optional level, the button showing the price, the effect."""
    p = f"{prefix}.{name}"
    fields = {"type": kind, "upgradePrice": f"{p}.price", "upgradeButton": f"{p}.button", "particles": f"{p}.fx"}
    children = list(extra_children or [])
    children.append(text("Label", term=label_term))
    if level:
        fields["processingLevel"] = f"{p}.level"
        children.append(text("Level", f"{p}.level"))
    fields.update(extra_fields or {})
    children.append(button("UpgradeButton", f"{p}.button", [text("Price", f"{p}.price")], holdable=True))
    children.append(obj("Effect", [{"type": "ParticleSystem", "loop": False, "playOnAwake": False, "duration": 0.5}], oid=f"{p}.fx"))
    return obj(name, [{"type": "UiLayout", "kind": "Row"}, fields], children)


def panel(name, view_fields, children, order=20):
    return {
        "name": name,
        "components": [
            {"type": "Canvas", "placement": "CentredPanel", "order": order},
            {"type": "CanvasGroup"},
            {"type": "UiLayout", "kind": "Column"},
            dict({"type": name}, **view_fields),
        ],
        "children": children,
    }


def header(prefix, with_icon=True):
    children = []
    if with_icon:
        children.append(image("Icon", f"{prefix}.icon"))
    children.append(text("Name", f"{prefix}.name", size=1.3))
    children.append(close_button(prefix))
    return row("Header", children)


def next_bonus(prefix):
    return row("NextBonus", [text("Text", f"{prefix}.nextBonusText"), bar("Bar", f"{prefix}.nextBonusBar", f"{prefix}.nextBonusFill")],
               oid=f"{prefix}.nextBonus", kind="Group")


def universal():
    u = "universal"
    fields = {
        "buildingNameText": f"{u}.name", "levelImage": f"{u}.icon", "closeButton": f"{u}.close",
        "levelCountText": f"{u}.level", "upgradeDescriptionText": f"{u}.description", "standsCountText": f"{u}.stands",
        "processingTimeText": f"{u}.time", "nextBonusLevelText": f"{u}.nextBonusText", "profitsText": f"{u}.profit",
        "customersServedCountText": f"{u}.customers", "processingLevelCountText": f"{u}.processingLevel",
        "upgradeProfitItem": f"{u}.profitItem", "upgradeViewItemStandsUniversal": f"{u}.standsItem",
        "upgradeProcessingSpeedItem": f"{u}.processingItem", "nextBonusProgressBar": f"{u}.nextBonusBar",
        "nextBonusContainer": f"{u}.nextBonus", "btnPrevious": f"{u}.previous", "btnNext": f"{u}.next",
    }
    profit = item("ProfitItem", u, "UpgradeViewProfit")
    profit["id"] = f"{u}.profitItem"
    stands = item("StandsItem", u, "UpgradeViewStands", kind="UpgradeViewItemStandsUniversal",
                  extra_fields={"iconImage": f"{u}.standsIcon"}, extra_children=[image("Icon", f"{u}.standsIcon")])
    stands["id"] = f"{u}.standsItem"
    processing = item("ProcessingItem", u, "UpgradeViewProcessing", level=True)
    processing["id"] = f"{u}.processingItem"
    return panel("UpgradeSectionUniversalView", fields, [
        header(u),
        text("Description", f"{u}.description", size=0.8),
        row("Figures", [
            labelled("Level", "Level", f"{u}.level"),
            labelled("Profit", "UpgradeViewProfitPerClient", f"{u}.profit"),
            labelled("Stands", "UpgradeViewStandsCount", f"{u}.stands"),
            labelled("ProcessingTime", "UpgradeViewProcessingTime", f"{u}.time"),
            labelled("Customers", "UpgradeViewCustomers", f"{u}.customers"),
            labelled("ProcessingLevel", "UpgradeViewProcessingLevel", f"{u}.processingLevel"),
        ], kind="Group"),
        next_bonus(u),
        profit, stands, processing,
        row("Navigation", [
            button("PreviousButton", f"{u}.previous", [text("Label", term="Previous")]),
            button("NextButton", f"{u}.next", [text("Label", term="Next")]),
        ]),
    ])


def entrance():
    e = "entrance"
    fields = {
        "buildingNameText": f"{e}.name", "levelImage": f"{e}.icon", "closeButton": f"{e}.close",
        "levelCountText": f"{e}.level", "standsText": f"{e}.stands", "customersServedCountText": f"{e}.customers",
        "nextBonusLevelText": f"{e}.nextBonusText", "profitsText": f"{e}.profit",
        "upgradeProfitItem": f"{e}.profitItem", "upgradeAddStandItem": f"{e}.addStandItem",
        "standItemTemplate": "ui/EntranceStandRow", "content": f"{e}.standRows",
        "nextBonusProgressBar": f"{e}.nextBonusBar", "nextBonusContainer": f"{e}.nextBonus",
    }
    profit = item("ProfitItem", e, "UpgradeViewProfit")
    profit["id"] = f"{e}.profitItem"
    add = item("AddStandItem", e, "UpgradeViewAddStand")
    add["id"] = f"{e}.addStandItem"
    return panel("UpgradeSectionParkEntranceView", fields, [
        header(e),
        row("Figures", [
            labelled("Level", "Level", f"{e}.level"),
            labelled("Profit", "UpgradeViewProfitPerClient", f"{e}.profit"),
            labelled("Stands", "UpgradeViewStandsCount", f"{e}.stands"),
            labelled("Customers", "UpgradeViewCustomers", f"{e}.customers"),
        ], kind="Group"),
        next_bonus(e),
        profit,
        row("Stands", [], oid=f"{e}.standRows", kind="Column"),
        add,
    ])


def entrance_stand_row():
    s = "stand"
    fields = {"standLevel": f"{s}.level", "standIndex": f"{s}.index", "customersQueueText": f"{s}.queue",
              "bar": f"{s}.bar", "low": BLUE, "medium": ORANGE, "high": RED}
    r = item("Row", s, "UpgradeViewStand", kind="UpgradeParkEntranceStandItem", extra_fields=fields,
             extra_children=[text("Index", f"{s}.index"), text("StandLevel", f"{s}.level"),
                             text("Queue", f"{s}.queue", size=0.8), image("Bar", f"{s}.bar", sprite="bar_fill", color=BLUE)])
    return r


def snow_lift():
    l = "lift"
    fields = {
        "buildingNameText": f"{l}.name", "levelImage": f"{l}.icon", "closeButton": f"{l}.close",
        "upgradeDescriptionText": f"{l}.description", "standsText": f"{l}.stands", "processingTimeText": f"{l}.time",
        "customersServedCountText": f"{l}.customers", "upgradeViewItemLiftSpeedDescriptionText": f"{l}.speedDescription",
        "upgradeLiftSpeedItem": f"{l}.speedItem", "upgradeLiftSlotsItem": f"{l}.slotsItem",
        "upgradeStandsItem": f"{l}.standsItem", "upgradeProcessingItem": f"{l}.processingItem",
    }
    speed = item("SpeedItem", l, "UpgradeViewLiftSpeed", level=True, extra_children=[text("Description", f"{l}.speedDescription", size=0.7)])
    speed["id"] = f"{l}.speedItem"
    slots = item("SeatsItem", l, "UpgradeViewLiftSeats", level=True)
    slots["id"] = f"{l}.slotsItem"
    stands = item("StandsItem", l, "UpgradeViewLiftGates")
    stands["id"] = f"{l}.standsItem"
    processing = item("ProcessingItem", l, "UpgradeViewProcessing", level=True)
    processing["id"] = f"{l}.processingItem"
    return panel("UpgradeSectionSnowLiftView", fields, [
        header(l),
        text("Description", f"{l}.description", size=0.8),
        row("Figures", [
            labelled("Stands", "UpgradeViewLiftGatesCount", f"{l}.stands"),
            labelled("ProcessingTime", "UpgradeViewProcessingTime", f"{l}.time"),
            labelled("Customers", "UpgradeViewCustomers", f"{l}.customers"),
        ], kind="Group"),
        speed, slots, stands, processing,
    ])


def toilets():
    t = "toilets"
    fields = {
        "buildingNameText": f"{t}.name", "levelImage": f"{t}.icon", "closeButton": f"{t}.close",
        "levelCountText": f"{t}.level", "standsCountText": f"{t}.stands", "processingTimeText": f"{t}.time",
        "customersServedCountText": f"{t}.customers", "upgradeProcessingSpeedItem": f"{t}.processingItem",
        "upgradeStandsItem": f"{t}.standsItem", "upgradeToiToiQueueItem": f"{t}.queueItem",
    }
    processing = item("ProcessingItem", t, "UpgradeViewProcessing")
    processing["id"] = f"{t}.processingItem"
    stands = item("StandsItem", t, "UpgradeViewCabins")
    stands["id"] = f"{t}.standsItem"
    queue = item("QueueItem", t, "UpgradeViewQueue", kind="UpgradeViewItemToiToiQueue",
                 extra_fields={"progressBar": f"{t}.queueBar"},
                 extra_children=[bar("Bar", f"{t}.queueBar", f"{t}.queueFill", with_texts=True)])
    queue["id"] = f"{t}.queueItem"
    return panel("UpgradeSectionToiToiView", fields, [
        header(t),
        row("Figures", [
            labelled("Level", "Level", f"{t}.level"),
            labelled("Stands", "UpgradeViewCabinsCount", f"{t}.stands"),
            labelled("ProcessingTime", "UpgradeViewProcessingTime", f"{t}.time"),
            labelled("Customers", "UpgradeViewCustomers", f"{t}.customers"),
        ], kind="Group"),
        processing, stands, queue,
    ])


def parking():
    p = "parking"
    fields = {
        "levelCountText": f"{p}.level", "spacesCountText": f"{p}.spaces", "carsEntryCountText": f"{p}.cars",
        "occupacyCountText": f"{p}.occupancy", "advertisingLevelCountText": f"{p}.advertisingLevel",
        "upgradeSpacesItem": f"{p}.spacesItem", "upgradeAdvertisingItem": f"{p}.advertisingItem",
        "occupacyBar": f"{p}.occupancyBar", "low": BLUE, "medium": ORANGE, "high": RED, "closeButton": f"{p}.close",
    }
    spaces = item("SpacesItem", p, "UpgradeParkingSpaces")
    spaces["id"] = f"{p}.spacesItem"
    advertising = item("AdvertisingItem", p, "UpgradeParkingAdvertising")
    advertising["id"] = f"{p}.advertisingItem"
    return panel("UpgradeParkingView", fields, [
        row("Header", [text("Name", term="ParkingName", size=1.3), close_button(p)]),
        row("Figures", [
            labelled("Level", "Level", f"{p}.level"),
            labelled("Spaces", "UpgradeParkingSpacesCount", f"{p}.spaces"),
            labelled("Cars", "UpgradeParkingCarsPerMinute", f"{p}.cars"),
            labelled("AdvertisingLevel", "UpgradeParkingAdvertisingLevel", f"{p}.advertisingLevel"),
            row("Occupancy", [text("Label", term="UpgradeParkingOccupancy", size=0.8), text("Value", f"{p}.occupancy"),
                              image("Bar", f"{p}.occupancyBar", sprite="bar_fill", color=BLUE)]),
        ], kind="Group"),
        spaces, advertising,
    ])


def build():
    b = "build"
    fields = {"rowTemplate": "ui/BuildSectionRow", "content": f"{b}.rows", "closeButton": f"{b}.close",
              "statsButton": f"{b}.stats"}
    return panel("BuildSectionView", fields, [
        row("Header", [text("Name", term="BuildViewTitle", size=1.3),
                       button("StatsButton", f"{b}.stats", [text("Label", term="StatsViewTitle")]), close_button(b)]),
        row("Content", [], oid=f"{b}.rows", kind="Column"),
    ])


def build_row():
    r = "row"
    return obj("Row", [
        {"type": "UiLayout", "kind": "Row"},
        {"type": "BuildSectionViewItem", "title": f"{r}.title", "description": f"{r}.description", "buyPrice": f"{r}.price",
         "boughtImage": f"{r}.bought", "icon": f"{r}.icon", "buildButton": f"{r}.button"},
    ], [
        image("Icon", f"{r}.icon"),
        row("Texts", [text("Title", f"{r}.title"), text("Description", f"{r}.description", size=0.8)], kind="Column"),
        button("BuildButton", f"{r}.button", [text("Price", f"{r}.price")]),
        image("Bought", f"{r}.bought", sprite="icon_bought"),
    ])


def stats():
    s = "stats"
    fields = {"rowTemplate": "ui/StatsRow", "content": f"{s}.rows", "closeButton": f"{s}.close", "officeButton": f"{s}.office"}
    bars = []
    for kind in ["GainsPerCustomer", "CustomersBuying", "CustomerCapacity", "ParkingUsage", "ParkEntranceOccupancy"]:
        bars.append(obj(kind, [
            {"type": "UiLayout", "kind": "Row"},
            {"type": "StatsViewItemBar", "statsBarType": kind, "titleText": f"{s}.{kind}.title", "valueText": f"{s}.{kind}.value",
             "bar": f"{s}.{kind}.bar", "colorBlue": BLUE, "colorOrange": ORANGE, "colorRed": RED},
        ], [text("Title", f"{s}.{kind}.title", size=0.8), text("Value", f"{s}.{kind}.value"),
            image("Bar", f"{s}.{kind}.bar", sprite="bar_fill", color=BLUE)]))
    return panel("StatsView", fields, [
        row("Header", [text("Name", term="StatsViewTitle", size=1.3),
                       button("OfficeButton", f"{s}.office", [text("Label", term="BuildViewTitle")]), close_button(s)]),
        row("Resort", bars, kind="Group"),
        row("Content", [], oid=f"{s}.rows", kind="Column"),
    ])


def stats_row():
    r = "row"
    markers = [obj(name, [{"type": "Image", "sprite": sprite}], oid=f"{r}.{name}", active=False)
               for name, sprite in [("LessProfitable", "marker_less_profitable"), ("BestDepartment", "marker_best"),
                                    ("NeedsAttention", "marker_attention"), ("GoodProfits", "marker_good")]]
    return obj("Row", [
        {"type": "UiLayout", "kind": "Row"},
        {"type": "StatsViewItem", "title": f"{r}.title", "valueText": f"{r}.value", "profitsText": f"{r}.profits",
         "customersCapacityText": f"{r}.customers", "levelText": f"{r}.level", "icon": f"{r}.icon",
         "lessProfitableContainer": f"{r}.LessProfitable", "bestDepartmentContainer": f"{r}.BestDepartment",
         "needsAttentionContainer": f"{r}.NeedsAttention", "goodProfitsContainer": f"{r}.GoodProfits"},
    ], [image("Icon", f"{r}.icon"), text("Title", f"{r}.title"), text("Level", f"{r}.level"), text("Value", f"{r}.value", size=0.8),
        text("Profits", f"{r}.profits", size=0.8), text("Customers", f"{r}.customers", size=0.8)] + markers)


def write(name, data):
    for out in OUTS:
        os.makedirs(out, exist_ok=True)
        with open(os.path.join(out, name + ".json"), "w") as f:
            json.dump(data, f, indent=1)
            f.write("\n")


def main():
    write("UpgradeSectionUniversalView", universal())
    write("UpgradeSectionParkEntranceView", entrance())
    write("EntranceStandRow", entrance_stand_row())
    write("UpgradeSectionSnowLiftView", snow_lift())
    write("UpgradeSectionToiToiView", toilets())
    write("UpgradeParkingView", parking())
    write("BuildSectionView", build())
    write("BuildSectionRow", build_row())
    write("StatsView", stats())
    write("StatsRow", stats_row())


if __name__ == "__main__":
    main()
