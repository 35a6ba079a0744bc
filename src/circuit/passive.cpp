#include "circuit/passive.h"

#include <cmath>

#include "circuit/entry.h"
#include "circuit/store.h"

namespace zest {

namespace {
// A magnitude floor that keeps the sign; zero becomes +floor.
Real floor_magnitude(Real x, Real floor) { return std::fabs(x) < floor ? sign_of(x) * floor : x; }

void enter_two_terminal(Zest& z, std::string_view heading, std::string_view prompt,
                        NodeMatrix& m, Real (*coefficient)(Real)) {
    write_entry_prompt(z, heading, {prompt});
    EntryNumbers e;
    if (!read_entry(z, 2, 1, e)) return;
    const auto [p, q, unused3, unused4] = e.nodes;
    stamp4(z.settings, coefficient(e.values[0]), p, q, p, q, m);
    keep_entry(z, e);
}
} // namespace

void enter_resistor(Zest& z) {
    enter_two_terminal(z, "RESISTOR ", "enter nodenumber, nodenumber, resistance in ohms",
                       z.circuit.gmat, [](Real r) { return 1 / floor_magnitude(r, 1e-15); });
}

void enter_capacitor(Zest& z) {
    enter_two_terminal(z, "CAPACITOR ", "enter nodenumber, nodenumber, capacitance in farads",
                       z.circuit.cmat, [](Real c) { return c; });
}

void enter_inductor(Zest& z) {
    enter_two_terminal(z, "INDUCTOR ", "enter nodenumber, nodenumber, inductance in henries",
                       z.circuit.lmat, [](Real l) { return 1 / floor_magnitude(l, 1e-15); });
}

} // namespace zest
