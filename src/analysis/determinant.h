// The complex nodal admittance matrix of one frequency point, its minors and
// their determinants. Complex values are pairs of Real (real part, imaginary
// part) and every complex operation is written out in real arithmetic in a
// fixed order, so a result does not depend on how the compiler schedules it.
#pragma once

#include <array>

#include "circuit/store.h"
#include "real.h"

namespace zest {

// A minor of the nodal admittance matrix, one part of it. Rows and columns
// are indexed 1 to 19 (nodes 1 to 20 less the struck one); index 0 is unused.
// Only the leading n x n block, n = highnode - 1, is ever read or written.
constexpr int minor_capacity = max_node - 1;
using MinorMatrix = std::array<std::array<Real, minor_capacity + 1>, minor_capacity + 1>;

// The nodal admittance of one frequency point, formed once and shared by both
// minors. Only rows and columns 1..highnode are written.
struct NodeAdmittance {
    NodeMatrix re;
    NodeMatrix im;
};

// For r and c in 1..highnode: y.re[r][c] := gmat[r][c] and
// y.im[r][c] := (omega*cmat[r][c] - lmat[r][c]/omega) + tmat[r][c].
// omega (rad/s) must be greater than 0; highnode at most 20.
void form_admittance(const Circuit& c, int highnode, Real omega, NodeAdmittance& y);

// Fills the leading n x n block of (re, im), n = highnode - 1, with y less
// node row `row` and node column `col`: minor row i is node row i + 1 when
// 1 <= row <= i, else node row i (columns the same with col). A row or col
// outside 1..n strikes node highnode. Writes nothing when n < 1.
void build_minor(const NodeAdmittance& y, int highnode, MinorMatrix& re, MinorMatrix& im,
                 NodeNumber row, NodeNumber col);

// The determinant of the leading n x n block of (re, im) into (det_re,
// det_im); the block is destroyed. Returns the number of singular pivot
// columns met (each is worth one warning line). The empty minor (n < 1) has
// determinant 1. n must be at most 19.
int determinant(MinorMatrix& re, MinorMatrix& im, int n, Real& det_re, Real& det_im);

// Reduces the leading n x n block to upper-triangular form in place, by
// complex Gaussian elimination with partial pivoting; entries below the
// diagonal are left as they were. A pivot column whose pivot has squared
// modulus below 1e-30 is singular: it is skipped, and its pivot stays on the
// diagonal. A row whose entry in the pivot column has |re| + |im| at most
// 1e-30 is left as it is. Returns the number of singular columns. Nothing is
// done for n < 2. re and im must be two matrices, not one.
int eliminate(MinorMatrix& re, MinorMatrix& im, int n);

// The pivot for column k: the first of rows k..n with the largest |re| + |im|
// in column k. If it is not row k, the two rows exchange columns k..n and the
// one brought to row k is negated, which leaves the determinant unchanged.
void pivot_rows(MinorMatrix& re, MinorMatrix& im, int n, int k);

} // namespace zest
