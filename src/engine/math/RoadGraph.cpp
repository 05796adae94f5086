// Boost.Graph is slow to compile; it stays in this one file.
#include "engine/math/RoadGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_map>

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
    // Routes found since the graph last changed, by (from << 32 | to).
    mutable std::unordered_map<uint64_t, Path> routes;
};

RoadGraph::RoadGraph() : impl_(std::make_unique<Impl>()) {}
RoadGraph::~RoadGraph() = default;
RoadGraph::RoadGraph(RoadGraph&&) noexcept = default;
RoadGraph& RoadGraph::operator=(RoadGraph&&) noexcept = default;

RoadGraph::NodeId RoadGraph::AddNode(int payload) {
    impl_->routes.clear();
    const Vertex v = boost::add_vertex(NodeData{payload}, impl_->graph);
    return static_cast<NodeId>(v);
}

bool RoadGraph::Connect(NodeId a, NodeId b, float cost, std::string label) {
    if (!HasNode(a) || !HasNode(b) || !(cost >= 0.0f)) return false;
    impl_->routes.clear();
    boost::add_edge(a, b, EdgeData{cost, std::move(label)}, impl_->graph);
    return true;
}

void RoadGraph::Clear() {
    impl_->routes.clear();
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

const RoadGraph::Path& RoadGraph::CachedShortestPath(NodeId a, NodeId b) const {
    const uint64_t key = (static_cast<uint64_t>(a) << 32) | b;
    auto it = impl_->routes.find(key);
    if (it == impl_->routes.end()) it = impl_->routes.emplace(key, ShortestPath(a, b)).first;
    return it->second;
}

RoadGraph::Path RoadGraph::ShortestPath(NodeId a, NodeId b) const {
    Path path;
    if (!HasNode(a) || !HasNode(b)) return path;
    const Graph& g = impl_->graph;
    const size_t n = boost::num_vertices(g);
    auto& pred = impl_->predecessor;
    auto& dist = impl_->distance;
    pred.resize(n);
    dist.resize(n);
    constexpr float kUnreached = std::numeric_limits<float>::infinity();
    boost::dijkstra_shortest_paths(
        g, static_cast<Vertex>(a),
        boost::predecessor_map(boost::make_iterator_property_map(pred.begin(), boost::get(boost::vertex_index, g)))
            .distance_map(boost::make_iterator_property_map(dist.begin(), boost::get(boost::vertex_index, g)))
            .weight_map(boost::get(&EdgeData::cost, g))
            .distance_inf(kUnreached));
    if (!(dist[b] < kUnreached)) return path;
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
