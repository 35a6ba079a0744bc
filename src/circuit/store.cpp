/*
 * Adds element values to the node matrices while keeping highnode up to date, and resets the
 * store.
 */
#include "circuit/store.h"

namespace zest {

namespace {
template <typename... Nodes> void raise_over(Settings& s, Nodes... nodes) {
    const NodeNumber before = s.highnode;
    ((s.highnode = nodes > s.highnode ? nodes : s.highnode), ...);
    // An outnode that differs from highnode survives entries on nodes up to highnode; from
    // highnode 3, nodes 2 and 5 set both to 5.
    if (s.highnode != before) s.outnode = s.highnode;
}
} // namespace

void raise_highnode(Settings& s, NodeNumber x, NodeNumber y) { raise_over(s, x, y); }

void stamp4(Settings& s, Real value, NodeNumber a, NodeNumber b, NodeNumber c, NodeNumber d,
            NodeMatrix& m) {
    raise_over(s, a, b, c, d);
    stamp_line(m, value, a, b, c, d);
}

void clear_store(Circuit& c, Settings& s) {
    c.cmat = {};
    c.lmat = {};
    c.gmat = {};
    c.tmat = {};
    s.highnode = 1;
    // Emptying record 1 is enough for lines_present, which looks only there.
    c.linetab[1].type = line_empty;
    s.outnode = 1;
    c.nextline = 1;
}

bool lines_present(const Circuit& c) { return c.linetab[1].type != line_empty; }

} // namespace zest
