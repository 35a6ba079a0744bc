/*
 * Reads op-amp, bipolar and FET entries and stamps each as a voltage-controlled current source
 * into gmat, the op-amp's pole going into cmat. A refused read returns before the first stamp and
 * an entry is kept only after its last, so matrices and kept entries stay in step.
 */
#include "circuit/active.h"

#include "circuit/entry.h"
#include "circuit/store.h"

namespace zest {

OpampModel opamp_model(Real gain, Real r_out, Real break_freq) {
    OpampModel m{};
    m.g = 1 / r_out;
    m.gm = m.g * gain;
    m.pole = break_freq > 1e-6 && r_out > 1e-6;
    if (m.pole) m.cc = 1 / ((two_pi * r_out) * break_freq);
    return m;
}

BipolarModel bipolar_model(Real beta, Real r_e) {
    // beta 99 and r_e 26 ohms give gb = 1/2600 and gm = 99/2600, which add up to 1/r_e.
    const Real gb = 1 / ((beta + 1) * r_e);
    return {gb, gb * beta};
}

void enter_opamp(Zest& z) {
    write_entry_prompt(z, "OP-AMP ",
                       {"enter: pos_in,  neg_in,  pos_out,  neg_out",
                        "gain(v/v),  r_out( > 1e-6 ohms),  1st break_freq( > 1e-6  Hz)"});
    EntryNumbers e;
    if (!read_entry(z, 4, 3, e)) return;
    const auto [in_pos, in_neg, out_pos, out_neg] = e.nodes;
    auto [gain, r_out, break_freq, unused] = e.values;

    // Zero and negative values are raised too, so 1 / r_out stays finite. The entry line,
    // formatted in read_entry, still holds the typed values.
    if (r_out < 1e-6) r_out = 1e-6;
    if (break_freq < 1e-6) break_freq = 1e-6;
    Settings& s = z.settings;
    const OpampModel m = opamp_model(gain, r_out, break_freq);
    stamp4(s, m.g, out_pos, out_neg, out_pos, out_neg, z.circuit.gmat);
    // The output nodes are swapped against the stamp above, so a positive gain drives current into
    // out_pos.
    stamp4(s, m.gm, out_neg, out_pos, in_pos, in_neg, z.circuit.gmat);
    if (m.pole) stamp4(s, m.cc, out_pos, out_neg, out_pos, out_neg, z.circuit.cmat);
    keep_entry(z, e, {gain, r_out, break_freq});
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
    const BipolarModel m = bipolar_model(beta, r_e);
    stamp4(z.settings, m.gb, base, emitter, base, emitter, z.circuit.gmat);
    stamp4(z.settings, m.gm, collector, emitter, base, emitter, z.circuit.gmat);
    keep_entry(z, e, {beta, r_e});
}

void enter_fet(Zest& z) {
    write_entry_prompt(z, "FET ", {"enter: gate_node,source_node,drain_node,gm (mhos)"});
    EntryNumbers e;
    if (!read_entry(z, 3, 1, e)) return;
    const auto [gate, source, drain, unused_node] = e.nodes;
    // gm has no lower limit here: zero or a negative value is stamped as typed.
    stamp4(z.settings, e.values[0], drain, source, gate, source, z.circuit.gmat);
    keep_entry(z, e, {e.values[0]});
}

} // namespace zest
