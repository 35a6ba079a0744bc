// The circuit store: four node matrices and the line table. Entries only add
// to it; clear_circuit empties it as a whole.
#pragma once

#include <array>
#include <cstdint>

#include "real.h"
#include "session/settings.h"

namespace zest {

constexpr int max_node = 20;
constexpr int node_slots = max_node + 1; // nodes 0 to 20
constexpr int line_capacity = 20;         // line records 1 to 20

// Row i, column j: the coefficient with which the voltage of node j
// contributes to the current leaving node i.
using NodeMatrix = std::array<std::array<Real, node_slots>, node_slots>;

enum LineType : std::uint8_t { line_empty = 0, line_trans = 1, line_open = 2, line_short = 3 };

struct LineRecord {
    std::uint8_t type = line_empty;
    NodeNumber sig_in = 0;
    NodeNumber shld_in = 0;
    NodeNumber sig_out = 0;
    NodeNumber shld_out = 0;
    Real qw_freq = 0;    // Hz at which the line is a quarter wave long
    Real admittance = 0; // 1/Z0, siemens
};

struct Circuit {
    NodeMatrix gmat{};
    NodeMatrix cmat{};
    NodeMatrix lmat{};
    NodeMatrix tmat{};
    // Index 0 is unused so that records are numbered 1 to 20 as the listing
    // shows them.
    std::array<LineRecord, line_capacity + 1> linetab{};
    int nextline = 1;
};

// An element as the circuit holds it: its command letter (upper case), its
// nodes and its values after the entry's limits (a resistance of 0 as 1e-15,
// a coupling of 1 as 0.9999), in the order the entry reads them. Entering
// these values again stamps the same numbers.
struct EnteredElement {
    char kind = 0;
    int node_count = 0;
    int value_count = 0;
    std::array<NodeNumber, 4> nodes{};
    std::array<Real, 4> values{};
};

// The nodes of an analysis: the highest node of the circuit, and the input
// and output nodes between which the gain is taken.
struct PointNodes {
    int highnode = 1;
    NodeNumber innode = 1;
    NodeNumber outnode = 1;
};

// The nodes of the analysis as the settings hold them.
inline PointNodes nodes_of(const Settings& s) { return {s.highnode, s.innode, s.outnode}; }

// Raises highnode over the nodes in order; outnode follows when it grew.
void raise_highnode(Settings& s, NodeNumber x, NodeNumber y);

// Adds value at m[a][c] and m[b][d], subtracts it at m[a][d] and m[b][c], in
// the order (a,c), (a,d), (b,c), (b,d): a and b pick rows, c and d columns.
// Each update works on the value left by the one before, so coinciding nodes
// accumulate: a two-terminal element on one node, or a line port whose two
// nodes coincide, adds nothing. Never raises highnode. Nodes must be 0 to 20.
// Matrix is a NodeMatrix or any other square of node slots whose entries
// add and subtract as Value does (the analysis's vectors of several points).
template <typename Matrix, typename Value>
inline void stamp_line(Matrix& m, const Value& value, NodeNumber a, NodeNumber b, NodeNumber c,
                       NodeNumber d) {
    m[a][c] = m[a][c] + value;
    m[a][d] = m[a][d] - value;
    m[b][c] = m[b][c] - value;
    m[b][d] = m[b][d] + value;
}

// stamp_line on m after raising highnode over a, b, c, d.
void stamp4(Settings& s, Real value, NodeNumber a, NodeNumber b, NodeNumber c, NodeNumber d,
            NodeMatrix& m);

// Empties the matrices and the line table; highnode and outnode back to 1.
// Old line records beyond the end stay as they were.
void clear_store(Circuit& c, Settings& s);

bool lines_present(const Circuit& c);

} // namespace zest
