// The circuits and the frequency point that the benchmarks time: RC ladders
// entered as a user would enter them, and one point of a sweep computed as
// ANALYZE computes it.
#pragma once

#include "analysis/determinant.h"
#include "analysis/line_susceptance.h"
#include "circuit/store.h"
#include "real.h"
#include "shell/settings.h"

namespace zest::bench {

constexpr Real two_pi = 6.2831853072;

// An RC ladder of `nodes` nodes (2 to 20): a resistor from each node to the
// next and a capacitor from every node but the first to the common node.
// The gain is taken from node 1 to the last node, which is where outnode
// lands after the entries.
struct Ladder {
    Settings settings;
    Circuit circuit;
};

inline void make_ladder(Ladder& l, int nodes, Real ohms = 1000, Real farads = 1e-9) {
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

// The work area of one sweep, as ANALYZE keeps it.
struct PointWork {
    NodeAdmittance y;
    MinorMatrix re;
    MinorMatrix im;
};

struct Cofactors {
    Real nr = 0;
    Real ni = 0;
    Real dr = 0;
    Real di = 0;
    int singular = 0; // singular pivot columns met in both minors
};

// The numerator cofactor C(innode, outnode) and the denominator cofactor
// C(innode, innode) at angular frequency omega, by the same calls in the same
// order as the sweep makes them at every point: the line susceptances when
// lines exist, the admittances once, then a minor and its determinant for
// each cofactor in the one work pair.
inline Cofactors sweep_point(Circuit& c, const Settings& s, PointWork& w, Real omega) {
    const int highnode = s.highnode;
    const int n = highnode - 1;
    if (lines_present(c)) build_tmat(c, highnode, omega);
    form_admittance(c, highnode, omega, w.y);
    Cofactors k;
    build_minor(w.y, highnode, w.re, w.im, s.innode, s.outnode);
    k.singular = determinant(w.re, w.im, n, k.nr, k.ni);
    if ((s.innode + s.outnode) % 2 != 0) {
        k.nr = -k.nr;
        k.ni = -k.ni;
    }
    build_minor(w.y, highnode, w.re, w.im, s.innode, s.innode);
    k.singular += determinant(w.re, w.im, n, k.dr, k.di);
    return k;
}

} // namespace zest::bench
