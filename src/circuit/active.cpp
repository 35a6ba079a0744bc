#include "circuit/active.h"

#include "circuit/entry.h"
#include "circuit/store.h"

namespace zest {

void enter_opamp(Zest& z) {
    write_entry_prompt(z, "OP-AMP ",
                       {"enter: pos_in,  neg_in,  pos_out,  neg_out",
                        "gain(v/v),  r_out( > 1e-6 ohms),  1st break_freq( > 1e-6  Hz)"});
    EntryNumbers e;
    if (!read_entry(z, 4, 3, e)) return;
    const auto [in_pos, in_neg, out_pos, out_neg] = e.nodes;
    auto [gain, r_out, break_freq, unused] = e.values;

    if (r_out < 1e-6) r_out = 1e-6;
    if (break_freq < 1e-6) break_freq = 1e-6;
    Settings& s = z.settings;
    const Real g = 1 / r_out;
    stamp4(s, g, out_pos, out_neg, out_pos, out_neg, z.circuit.gmat);
    const Real gm = g * gain;
    stamp4(s, gm, out_neg, out_pos, in_pos, in_neg, z.circuit.gmat);
    // A value raised to the floor, or entered as exactly the floor, fails
    // this test: such an op-amp has no pole.
    if (break_freq > 1e-6 && r_out > 1e-6) {
        const Real cc = 1 / ((two_pi * r_out) * break_freq);
        stamp4(s, cc, out_pos, out_neg, out_pos, out_neg, z.circuit.cmat);
    }
    keep_entry(z, e);
}

void enter_bipolar(Zest& z) {
    write_entry_prompt(z, "BIPOLAR TRANSISTOR ",
                       {"enter: base_node,em_node,coll_node,beta,r_e (26/Ie ma)"});
    EntryNumbers e;
    if (!read_entry(z, 3, 2, e)) return;
    const auto [base, emitter, collector, unused_node] = e.nodes;
    auto [beta, r_e, unused3, unused4] = e.values;

    if (beta < 1e-6) beta = 1e-6;
    if (r_e < 1e-6) r_e = 1e-6;
    const Real gb = 1 / ((beta + 1) * r_e);
    stamp4(z.settings, gb, base, emitter, base, emitter, z.circuit.gmat);
    const Real gm = gb * beta;
    stamp4(z.settings, gm, collector, emitter, base, emitter, z.circuit.gmat);
    keep_entry(z, e);
}

void enter_fet(Zest& z) {
    write_entry_prompt(z, "FET ", {"enter: gate_node,source_node,drain_node,gm (mhos)"});
    EntryNumbers e;
    if (!read_entry(z, 3, 1, e)) return;
    const auto [gate, source, drain, unused_node] = e.nodes;
    stamp4(z.settings, e.values[0], drain, source, gate, source, z.circuit.gmat);
    keep_entry(z, e);
}

} // namespace zest
