// One frequency point of a sweep: the two cofactors of the nodal admittance
// matrix whose ratio is the voltage gain from innode to outnode.
#pragma once

#include "analysis/determinant.h"
#include "circuit/store.h"
#include "real.h"

namespace zest {

// The work area of one sweep: the admittances of the point and one minor,
// used for both cofactors.
struct SweepWork {
    NodeAdmittance y;
    MinorMatrix re;
    MinorMatrix im;
};
static_assert(sizeof(SweepWork) < 16 * 1024, "the work area lives on the stack");

struct Cofactors {
    Real nr = 0; // numerator C(innode, outnode)
    Real ni = 0;
    Real dr = 0; // denominator C(innode, innode)
    Real di = 0;
    int singular = 0; // singular pivot columns met in both minors
};

// The cofactors at angular frequency omega (> 0): tmat rebuilt when lines
// exist, the admittances formed once, then a minor and its determinant for
// each cofactor in the one work pair; the numerator negated when
// innode + outnode is odd.
Cofactors sweep_point(Circuit& c, const PointNodes& s, SweepWork& w, Real omega);

} // namespace zest
