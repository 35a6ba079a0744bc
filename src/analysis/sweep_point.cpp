/*
 * Computes one frequency point as two determinants taken in turn in one pair of work matrices,
 * both from admittances formed once.
 */
#include "analysis/sweep_point.h"

#include "analysis/line_susceptance.h"

namespace zest {

Cofactors sweep_point(Circuit& c, const PointNodes& s, SweepWork& w, Real omega) {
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
    // determinant destroyed the block, so it is filled again from w.y; innode + innode is even, so
    // the sign stays.
    build_minor(w.y, highnode, w.re, w.im, s.innode, s.innode);
    k.singular += determinant(w.re, w.im, n, k.dr, k.di);
    return k;
}

} // namespace zest
