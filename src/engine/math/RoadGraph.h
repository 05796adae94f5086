#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// A directed graph with a cost and a text label on every edge, and a payload on every node
// (the caller's own index, such as a waypoint's place in a list). Shortest paths by Dijkstra.
// Node ids are dense, handed out from 0 in the order nodes are added.
class RoadGraph {
public:
    using NodeId = uint32_t;

    struct Edge {
        NodeId from = 0;
        NodeId to = 0;
        float cost = 0.0f;
        std::string label;
    };
    struct Path {
        bool found = false;
        std::vector<NodeId> nodes;  // both ends included; empty when not found
        float cost = 0.0f;
    };

    RoadGraph();
    ~RoadGraph();
    RoadGraph(RoadGraph&&) noexcept;
    RoadGraph& operator=(RoadGraph&&) noexcept;

    NodeId AddNode(int payload);
    // Adds the edge a -> b. False (and nothing added) when a node is unknown or the cost is
    // negative or not a number: Dijkstra needs costs of zero or more.
    bool Connect(NodeId a, NodeId b, float cost, std::string label);
    void Clear();

    size_t nodeCount() const;
    size_t edgeCount() const;
    bool HasNode(NodeId id) const { return id < nodeCount(); }
    // The payload given to AddNode; the node must exist.
    int Payload(NodeId id) const;
    // The edges leaving a node, in the order they were connected.
    std::vector<Edge> EdgesFrom(NodeId id) const;

    // The cheapest route from a to b. Among routes of equal cost the result is the same on
    // every run. A route from a node to itself is that node alone.
    Path ShortestPath(NodeId a, NodeId b) const;
    // The same route as ShortestPath (the same nodes, ties broken the same way), read from a
    // tree of routes kept per start node until the graph changes. `nodes` gets the route,
    // both ends included (empty and false when there is none). Once the start's tree is kept
    // and `nodes` has room for the route, this allocates nothing.
    bool Route(NodeId a, NodeId b, std::vector<NodeId>& nodes) const;
    // Keeps the tree of every start node now (n searches, n * n node ids), so that later
    // routes never search: for graphs that are built once and driven on for a long time.
    void KeepAllRoutes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
