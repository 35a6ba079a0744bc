// Circuits built without a session, for the tests of the analysis and for
// the benchmarks: a circuit and its settings, elements stamped straight into
// the store as the resistor, capacitor and inductor entries stamp them, and
// the RC ladder whose gain is known in closed form.
#pragma once

#include <charconv>
#include <complex>
#include <string>

#include "analysis/sweep_point.h"
#include "circuit/store.h"
#include "real.h"
#include "session/settings.h"

namespace zest::testing {

// The nodes of an analysis as the settings hold them.
inline PointNodes point_nodes(const Settings& s) {
    return {s.highnode, s.innode, s.outnode};
}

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
    PointNodes nodes() const { return point_nodes(settings); }
};

// An RC ladder of `sections`: a resistor from each node k to k + 1 (k from
// 1), and a capacitor from node k + 1 to the common node. The gain is taken
// from node 1 to the far node, sections + 1, which is where highnode and
// outnode land after the entries.
struct RcLadder {
    int sections;
    Real ohms;
    Real farads;

    TestCircuit stamped() const {
        TestCircuit c;
        for (int k = 1; k <= sections; ++k) {
            const auto a = static_cast<NodeNumber>(k);
            const auto b = static_cast<NodeNumber>(k + 1);
            c.resistor(a, b, ohms);
            c.capacitor(b, 0, farads);
        }
        return c;
    }

    // The same entries as a user types them at the menu.
    std::string typed() const {
        std::string keys;
        for (int k = 1; k <= sections; ++k) {
            const std::string a = std::to_string(k);
            const std::string b = std::to_string(k + 1);
            keys += "R\n" + a + " " + b + " " + shortest(ohms) + "\n";
            keys += "C\n" + b + " 0 " + shortest(farads) + "\n";
        }
        return keys;
    }

    // V(sections + 1) / V(1) at angular frequency omega, worked back from
    // the far end.
    std::complex<Real> gain(Real omega) const {
        const std::complex<Real> yc(0, omega * farads);
        std::complex<Real> v = 1; // the far node
        std::complex<Real> i = 0; // the current in the resistor towards it
        for (int k = sections; k >= 1; --k) {
            i += yc * v;
            v += i * ohms;
        }
        return 1.0 / v;
    }

  private:
    // The shortest text that reads back as x.
    static std::string shortest(Real x) {
        char text[32]; // the longest shortest form of a double is 24 characters
        const auto end = std::to_chars(text, text + sizeof text, x).ptr;
        return {text, end};
    }
};

} // namespace zest::testing
