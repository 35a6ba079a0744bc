/*
 * Reads a transformer entry, limits its values and adds the inverse of the two-winding inductance
 * matrix to lmat: one stamp for each winding and two for the coupling between them.
 */
#include "circuit/transformer.h"

#include "circuit/entry.h"
#include "circuit/store.h"

namespace zest {

void enter_transformer(Zest& z) {
    write_entry_prompt(z, "TRANSFORMER ",
                       {"enter: dotted primary node        undotted primary node",
                        "       dotted secondary node undotted secondary node",
                        "       primary ind. (hys)        sec. turns/pri. turns ( >0)",
                        "       coeff. of coupling ( .0001 <= K <= .9999)"});
    EntryNumbers e;
    if (!read_entry(z, 4, 3, e)) return;
    const auto [p1, p2, s1, s2] = e.nodes;
    auto [lp, n, k, unused] = e.values;

    // Clamps on the signed values, in this order.
    if (lp < 1e-15) lp = 1e-15;
    if (n < 1e-5) n = 1e-5;
    // Holding k below 1 keeps d above zero, so the divisions below stay finite.
    if (k > 0.9999) k = 0.9999;
    if (k < 0.0001) k = 0.0001;

    // With lp = 1, n = 2 and k = 0.6, d is 0.64, y11 1.5625, y22 0.390625 and y12 0.46875.
    const Real d = 1 - k * k;
    const Real y11 = 1 / (d * lp);
    const Real y22 = 1 / (lp * n * n * d);
    const Real y12 = k / (lp * n * d);

    Settings& s = z.settings;
    NodeMatrix& lmat = z.circuit.lmat;
    stamp4(s, y11, p1, p2, p1, p2, lmat);
    stamp4(s, y22, s1, s2, s1, s2, lmat);
    // Swapping the nodes of one winding reverses the sign of the coupling, so the dotted node must
    // come first.
    stamp4(s, -y12, p1, p2, s1, s2, lmat);
    stamp4(s, -y12, s1, s2, p1, p2, lmat);
    keep_entry(z, e, {lp, n, k});
}

} // namespace zest
