// Lines and stubs are not stamped when entered: their susceptance depends on
// frequency through trigonometric functions, so tmat is rebuilt from the line
// table at every analysis frequency before the admittances are formed.
#pragma once

#include "circuit/store.h"
#include "real.h"

namespace zest {

// s := sin(theta), t := tan(theta), with |cos| and |sin| floored at 1e-6
// (keeping their sign; a zero becomes +1e-6) before t = s/c is formed. So
// Y0/t and Y0/s never divide by zero and stay below about 1e6*Y0.
void sin_tan(Real theta, Real& s, Real& t);

// Rewrites c.tmat for angular frequency omega (rad/s, > 0): clears rows and
// columns 0..highnode, then stamps (stamp_line) every record of c.linetab
// from record 1 up to the first of type 0 (at most 20 records). Every node a
// record names must be at most highnode, and highnode at most 20; the entries
// guarantee both.
void build_tmat(Circuit& c, int highnode, Real omega);

} // namespace zest
