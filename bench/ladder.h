// The RC ladders that the benchmarks time, stamped as the resistor and
// capacitor entries stamp them.
#pragma once

#include "analysis/sweep_point.h"
#include "circuit/store.h"
#include "real.h"
#include "session/settings.h"

namespace zest::bench {


// A circuit and the settings that go with it (highnode, innode, outnode).
struct TestCircuit {
    Settings settings;
    Circuit circuit;
};

// An RC ladder of `nodes` nodes (2 to 20): a resistor from each node to the
// next and a capacitor from every node but the first to the common node.
// The gain is taken from node 1 to the last node, which is where outnode
// lands after the entries.
inline void make_ladder(TestCircuit& l, int nodes, Real ohms = 1000, Real farads = 1e-9) {
    clear_store(l.circuit, l.settings);
    l.settings.innode = 1;
    for (int k = 1; k < nodes; ++k) {
        const auto a = static_cast<NodeNumber>(k);
        const auto b = static_cast<NodeNumber>(k + 1);
        stamp4(l.settings, 1 / ohms, a, b, a, b, l.circuit.gmat);
    }
    for (int k = 2; k <= nodes; ++k) {
        const auto a = static_cast<NodeNumber>(k);
        stamp4(l.settings, farads, a, 0, a, 0, l.circuit.cmat);
    }
}

} // namespace zest::bench
