/*
 * Resistor, capacitor and inductor entries share one path: prompt, read two nodes and a value,
 * limit the value, stamp it into the element's matrix, then keep the entry. Resistors and
 * inductors are stamped as reciprocals and capacitors as they are, so elements in parallel simply
 * add up.
 */
#include "circuit/passive.h"

#include <cmath>

#include "circuit/entry.h"
#include "circuit/store.h"

namespace zest {

namespace {
// A magnitude floor that keeps the sign; zero becomes +floor.
Real floor_magnitude(Real x, Real floor) { return std::fabs(x) < floor ? sign_of(x) * floor : x; }

// Keeps the reciprocal finite: 0 becomes 1e-15 and stamps 1e15.
Real at_least_femto(Real x) { return floor_magnitude(x, 1e-15); }
Real unlimited(Real x) { return x; }

// The value the element holds: what the entry read, after its limit.
using Limit = Real (*)(Real);

void enter_two_terminal(Zest& z, std::string_view heading, std::string_view prompt,
                        NodeMatrix& m, Limit limit, bool reciprocal) {
    write_entry_prompt(z, heading, {prompt});
    EntryNumbers e;
    if (!read_entry(z, 2, 1, e)) return;
    const auto [p, q, unused3, unused4] = e.nodes;
    const Real value = limit(e.values[0]);
    // A 50 ohm resistor between nodes 1 and 2 adds 0.02 at (1,1) and (2,2) and subtracts it at
    // (1,2) and (2,1).
    stamp4(z.settings, reciprocal ? 1 / value : value, p, q, p, q, m);
    keep_entry(z, e, {value});
}
} // namespace

void enter_resistor(Zest& z) {
    enter_two_terminal(z, "RESISTOR ", "enter nodenumber, nodenumber, resistance in ohms",
                       z.circuit.gmat, at_least_femto, true);
}

void enter_capacitor(Zest& z) {
    enter_two_terminal(z, "CAPACITOR ", "enter nodenumber, nodenumber, capacitance in farads",
                       z.circuit.cmat, unlimited, false);
}

void enter_inductor(Zest& z) {
    enter_two_terminal(z, "INDUCTOR ", "enter nodenumber, nodenumber, inductance in henries",
                       z.circuit.lmat, at_least_femto, true);
}

} // namespace zest
