// Circuits built without a session, for the tests of the analysis and for
// the benchmarks: a circuit and its settings with elements stamped straight
// into the store (the entries' floors on a value left out), and the RC
// ladder whose gain is known in closed form.
#pragma once

#include <complex>
#include <string>

#include "analysis/sweep_point.h"
#include "circuit/store.h"
#include "real.h"
#include "session/settings.h"

namespace zest::testing {

// A circuit and the settings that go with it (highnode, innode, outnode).
struct TestCircuit {
    Settings settings;
    Circuit circuit;

    void resistor(NodeNumber a, NodeNumber b, Real ohms) {
        stamp4(settings, 1 / ohms, a, b, a, b, circuit.gmat);
    }
    void capacitor(NodeNumber a, NodeNumber b, Real farads) {
        stamp4(settings, farads, a, b, a, b, circuit.cmat);
    }
    void inductor(NodeNumber a, NodeNumber b, Real henries) {
        stamp4(settings, 1 / henries, a, b, a, b, circuit.lmat);
    }
    int highnode() const { return settings.highnode; }
};

// An RC ladder of `sections`: a resistor from each node k to k + 1 (k from
// 1), and a capacitor from node k + 1 to the common node. The gain is taken
// from node 1 to the far node, sections + 1, which is where highnode and
// outnode land after the entries.
struct RcLadder {
    int sections;
    Real ohms;
    Real farads;

    TestCircuit stamped() const;
    // The same entries as a user types them at the menu.
    std::string typed() const;
    // V(sections + 1) / V(1) at angular frequency omega, worked back from
    // the far end.
    std::complex<Real> gain(Real omega) const;
};

} // namespace zest::testing
