#include <gtest/gtest.h>

#include <limits>

#include "engine/math/RoadGraph.h"

using eng::RoadGraph;
using Nodes = std::vector<RoadGraph::NodeId>;

namespace {

// Spawner 0 -> junction 1 -> parking 2 -> exit 3, a detour 1 -> 4 -> 3 that is longer in
// steps but cheaper, a one-way road 3 -> 0, and an island 5 -> 6 nothing reaches.
RoadGraph Roads() {
    RoadGraph g;
    for (int payload = 100; payload <= 106; ++payload) g.AddNode(payload);
    g.Connect(0, 1, 1, "default");
    g.Connect(1, 2, 1, "default");
    g.Connect(2, 3, 5, "default");
    g.Connect(1, 4, 1, "detour");
    g.Connect(4, 3, 1, "detour");
    g.Connect(3, 0, 1, "default");
    g.Connect(5, 6, 1, "default");
    return g;
}

TEST(RoadGraphTest, ShortestPaths) {
    const RoadGraph g = Roads();
    struct Case {
        RoadGraph::NodeId from, to;
        bool found;
        Nodes nodes;
        float cost;
    };
    const std::vector<Case> cases{
        {0, 3, true, {0, 1, 4, 3}, 3},    // the cheaper detour, not the fewer steps
        {0, 2, true, {0, 1, 2}, 2},
        {3, 2, true, {3, 0, 1, 2}, 3},    // round the loop
        {2, 2, true, {2}, 0},             // a node to itself
        {5, 6, true, {5, 6}, 1},
        {6, 5, false, {}, 0},             // edges are one-way
        {0, 5, false, {}, 0},             // unreachable island
        {5, 0, false, {}, 0},
        {0, 42, false, {}, 0},            // unknown node
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const RoadGraph::Path p = g.ShortestPath(c.from, c.to);
        EXPECT_EQ(p.found, c.found);
        EXPECT_EQ(p.nodes, c.nodes);
        if (c.found) {
            EXPECT_FLOAT_EQ(p.cost, c.cost);
        }
    }
    // Searching again gives the same answer (the search scratch is reused).
    EXPECT_EQ(g.ShortestPath(0, 3).nodes, (Nodes{0, 1, 4, 3}));
}

Nodes RouteOf(const RoadGraph& g, RoadGraph::NodeId a, RoadGraph::NodeId b) {
    Nodes nodes{99};  // what was there before is replaced
    const bool found = g.Route(a, b, nodes);
    EXPECT_EQ(found, !nodes.empty());
    return nodes;
}

TEST(RoadGraphTest, KeptRoutesFollowChangesOfTheGraph) {
    RoadGraph g = Roads();
    EXPECT_EQ(RouteOf(g, 0, 3), (Nodes{0, 1, 4, 3}));
    EXPECT_EQ(RouteOf(g, 0, 5), Nodes{});
    EXPECT_EQ(RouteOf(g, 2, 2), Nodes{2});
    EXPECT_EQ(RouteOf(g, 0, 42), Nodes{});
    // A new road makes the island reachable and a shortcut cheaper.
    g.Connect(0, 5, 1, "default");
    g.Connect(0, 3, 0.5f, "shortcut");
    EXPECT_EQ(RouteOf(g, 0, 3), (Nodes{0, 3}));
    EXPECT_EQ(RouteOf(g, 0, 5), (Nodes{0, 5}));
    const RoadGraph::NodeId extra = g.AddNode(107);
    g.Connect(6, extra, 1, "default");
    EXPECT_EQ(RouteOf(g, 0, extra), (Nodes{0, 5, 6, extra}));
    g.KeepAllRoutes();
    EXPECT_EQ(RouteOf(g, 3, extra), (Nodes{3, 0, 5, 6, extra}));
    g.Clear();
    EXPECT_EQ(RouteOf(g, 0, 3), Nodes{});
}

// A grid of unit roads, two-way along every other row: nearly every pair has many routes of
// the same cost.
RoadGraph Grid(RoadGraph::NodeId side) {
    RoadGraph g;
    for (RoadGraph::NodeId i = 0; i < side * side; ++i) g.AddNode(static_cast<int>(i));
    for (RoadGraph::NodeId y = 0; y < side; ++y)
        for (RoadGraph::NodeId x = 0; x < side; ++x) {
            const RoadGraph::NodeId i = y * side + x;
            if (x + 1 < side) g.Connect(i, i + 1, 1, "default");
            if (y + 1 < side) g.Connect(i, i + side, 1, "default");
            if (x > 0 && y % 2 == 0) g.Connect(i, i - 1, 1, "default");
        }
    return g;
}

// The kept routes must be the ones a fresh search picks, each start kept on its first ask or
// all kept at once.
TEST(RoadGraphTest, KeptRoutesBreakTiesAsAFreshSearchDoes) {
    const RoadGraph lazy = Grid(6);
    const RoadGraph all = Grid(6);
    all.KeepAllRoutes();
    for (RoadGraph::NodeId a = 0; a < lazy.nodeCount(); ++a)
        for (RoadGraph::NodeId b = 0; b < lazy.nodeCount(); ++b) {
            SCOPED_TRACE(testing::Message() << a << " -> " << b);
            const Nodes fresh = lazy.ShortestPath(a, b).nodes;
            EXPECT_EQ(RouteOf(lazy, a, b), fresh);
            EXPECT_EQ(RouteOf(all, a, b), fresh);
        }
}

TEST(RoadGraphTest, NodesAndEdgesKeepWhatTheyWereGiven) {
    RoadGraph g = Roads();
    EXPECT_EQ(g.nodeCount(), 7u);
    EXPECT_EQ(g.edgeCount(), 7u);
    EXPECT_EQ(g.Payload(4), 104);
    const auto edges = g.EdgesFrom(1);
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[0].to, 2u);
    EXPECT_EQ(edges[0].label, "default");
    EXPECT_EQ(edges[1].to, 4u);
    EXPECT_EQ(edges[1].label, "detour");
    // Edges Dijkstra cannot use are refused.
    EXPECT_FALSE(g.Connect(0, 9, 1, "default"));
    EXPECT_FALSE(g.Connect(0, 3, -1, "default"));
    EXPECT_FALSE(g.Connect(0, 3, std::numeric_limits<float>::quiet_NaN(), "default"));
    EXPECT_EQ(g.edgeCount(), 7u);
    g.Clear();
    EXPECT_EQ(g.nodeCount(), 0u);
    EXPECT_FALSE(g.ShortestPath(0, 0).found);
}

}  // namespace
