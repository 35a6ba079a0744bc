/*
 * Builds one RC ladder as stamped matrix entries and as typed menu keys, and works out its gain
 * without matrices. Both builders use the same nodes in the same order, so a change to one belongs
 * in the other.
 */
#include "support/test_circuit.h"

#include "support/text.h"

namespace zest::testing {

TestCircuit RcLadder::stamped() const {
    TestCircuit c;
    for (int k = 1; k <= sections; ++k) {
        const auto a = static_cast<NodeNumber>(k);
        const auto b = static_cast<NodeNumber>(k + 1);
        c.resistor(a, b, ohms);
        c.capacitor(b, 0, farads);
    }
    return c;
}

std::string RcLadder::typed() const {
    std::string keys;
    for (int k = 1; k <= sections; ++k) {
        const std::string a = std::to_string(k);
        const std::string b = std::to_string(k + 1);
        keys += "R\n" + a + " " + b + " " + exact_text(ohms) + "\n";
        keys += "C\n" + b + " 0 " + exact_text(farads) + "\n";
    }
    return keys;
}

std::complex<Real> RcLadder::gain(Real omega) const {
    const std::complex<Real> yc(0, omega * farads);
    std::complex<Real> v = 1; // the far node
    std::complex<Real> i = 0; // the current in the resistor towards it
    for (int k = sections; k >= 1; --k) {
        // For one section i = yc and v = 1 + yc * ohms, so the gain is 1 / (1 + j * omega * ohms *
        // farads).
        i += yc * v;
        v += i * ohms;
    }
    return 1.0 / v;
}

} // namespace zest::testing
