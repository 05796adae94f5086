// Boost.Graph is slow to compile; it stays in this one file.
#include "engine/math/RoadGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

namespace eng {

namespace {
struct NodeData {
    int payload = 0;
};
struct EdgeData {
    float cost = 0.0f;
    std::string label;
};
using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, NodeData, EdgeData>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;
}  // namespace

struct RoadGraph::Impl {
    Graph graph;
    // Scratch of the last search, kept so repeated searches do not allocate.
    mutable std::vector<Vertex> predecessor;
    mutable std::vector<float> distance;
    // Per start node, the predecessor of every node on its cheapest route from there
    // (kNone when unreached; the start is its own), kept since the graph last changed. An
    // empty row is a start not searched yet.
    mutable std::vector<std::vector<NodeId>> trees;

    static constexpr NodeId kNone = std::numeric_limits<NodeId>::max();

    // Dijkstra from `a` over the whole graph into `predecessor` and `distance`.
    void Search(Vertex a) const {
        const size_t n = boost::num_vertices(graph);
        predecessor.resize(n);
        distance.resize(n);
        boost::dijkstra_shortest_paths(
            graph, a,
            boost::predecessor_map(
                boost::make_iterator_property_map(predecessor.begin(), boost::get(boost::vertex_index, graph)))
                .distance_map(boost::make_iterator_property_map(distance.begin(), boost::get(boost::vertex_index, graph)))
                .weight_map(boost::get(&EdgeData::cost, graph))
                .distance_inf(std::numeric_limits<float>::infinity()));
    }

    const std::vector<NodeId>& Tree(NodeId a) const {
        const size_t n = boost::num_vertices(graph);
        if (trees.size() != n) trees.resize(n);
        std::vector<NodeId>& row = trees[a];
        if (row.empty()) {
            Search(static_cast<Vertex>(a));
            row.resize(n);
            for (size_t v = 0; v < n; ++v)
                row[v] = distance[v] < std::numeric_limits<float>::infinity() ? static_cast<NodeId>(predecessor[v]) : kNone;
        }
        return row;
    }
};

RoadGraph::RoadGraph() : impl_(std::make_unique<Impl>()) {}
RoadGraph::~RoadGraph() = default;
RoadGraph::RoadGraph(RoadGraph&&) noexcept = default;
RoadGraph& RoadGraph::operator=(RoadGraph&&) noexcept = default;

RoadGraph::NodeId RoadGraph::AddNode(int payload) {
    impl_->trees.clear();
    const Vertex v = boost::add_vertex(NodeData{payload}, impl_->graph);
    return static_cast<NodeId>(v);
}

bool RoadGraph::Connect(NodeId a, NodeId b, float cost, std::string label) {
    if (!HasNode(a) || !HasNode(b) || !(cost >= 0.0f)) return false;
    impl_->trees.clear();
    boost::add_edge(a, b, EdgeData{cost, std::move(label)}, impl_->graph);
    return true;
}

void RoadGraph::Clear() {
    impl_->trees.clear();
    impl_->graph.clear();
}

size_t RoadGraph::nodeCount() const { return boost::num_vertices(impl_->graph); }
size_t RoadGraph::edgeCount() const { return boost::num_edges(impl_->graph); }

int RoadGraph::Payload(NodeId id) const {
    if (!HasNode(id)) throw std::out_of_range("road graph has no node " + std::to_string(id));
    return impl_->graph[id].payload;
}

std::vector<RoadGraph::Edge> RoadGraph::EdgesFrom(NodeId id) const {
    std::vector<Edge> out;
    if (!HasNode(id)) return out;
    for (auto [it, end] = boost::out_edges(id, impl_->graph); it != end; ++it) {
        const EdgeData& d = impl_->graph[*it];
        out.push_back(Edge{id, static_cast<NodeId>(boost::target(*it, impl_->graph)), d.cost, d.label});
    }
    return out;
}

bool RoadGraph::Route(NodeId a, NodeId b, std::vector<NodeId>& nodes) const {
    nodes.clear();
    if (!HasNode(a) || !HasNode(b)) return false;
    const std::vector<NodeId>& tree = impl_->Tree(a);
    if (tree[b] == Impl::kNone) return false;
    for (NodeId v = b;; v = tree[v]) {
        nodes.push_back(v);
        if (v == a) break;
        if (tree[v] == v) {  // no way back to a (cannot happen once b is reached)
            nodes.clear();
            return false;
        }
    }
    std::reverse(nodes.begin(), nodes.end());
    return true;
}

void RoadGraph::KeepAllRoutes() const {
    for (NodeId a = 0; a < nodeCount(); ++a) impl_->Tree(a);
}

RoadGraph::Path RoadGraph::ShortestPath(NodeId a, NodeId b) const {
    Path path;
    if (!HasNode(a) || !HasNode(b)) return path;
    impl_->Search(static_cast<Vertex>(a));
    const auto& pred = impl_->predecessor;
    const auto& dist = impl_->distance;
    if (!(dist[b] < std::numeric_limits<float>::infinity())) return path;
    for (Vertex v = b;; v = pred[v]) {
        path.nodes.push_back(static_cast<NodeId>(v));
        if (v == a) break;
        if (pred[v] == v) return Path{};  // no way back to a (cannot happen once b is reached)
    }
    std::reverse(path.nodes.begin(), path.nodes.end());
    path.found = true;
    path.cost = dist[b];
    return path;
}

}  // namespace eng
