// Active device entries: op-amp (A), bipolar transistor (Q), FET (J), each a
// voltage-controlled current source with its conductances.
#pragma once

#include "session/zest.h"

namespace zest {

// The quantities of the device models, as the entries stamp them (values
// already within the entries' limits).
//
// The op-amp's Norton output: 1/r_out, and gain/r_out formed as
// (1/r_out) * gain. It has its pole only when break_freq and r_out are both
// above 1e-6, strictly: a value raised to that floor, or entered as exactly
// it, leaves the op-amp without capacitance.
struct OpampModel {
    Real g;    // output conductance
    Real gm;   // transconductance into pos_out
    bool pole; // whether the capacitance is there
    Real cc;   // 1/((2 pi r_out) break_freq), when it is
};
OpampModel opamp_model(Real gain, Real r_out, Real break_freq);

// The bipolar transistor: base-emitter conductance 1/((beta + 1) r_e) and the
// transconductance beta times that.
struct BipolarModel {
    Real gb;
    Real gm;
};
BipolarModel bipolar_model(Real beta, Real r_e);

void enter_opamp(Zest& z);
void enter_bipolar(Zest& z);
void enter_fet(Zest& z);

} // namespace zest
