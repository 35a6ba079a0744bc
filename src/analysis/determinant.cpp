#include "analysis/determinant.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "analysis/negligible.h"

namespace zest {

namespace {

// The elimination of a single point: the lane code with one lane, whose
// lanes are plain Reals and whose masks are plain bools.
namespace one_lane {
using V = Real;
using Mask = bool;
using Index = int;
using Count = int;
inline V splat(Real x) { return x; }
inline Index splat_index(int i) { return i; }
inline V abs_of(V x) { return std::fabs(x); }
inline V larger_of(V a, V b) { return a > b ? a : b; }
inline bool any(Mask m) { return m; }
inline bool all(Mask m) { return m; }
inline V select(Mask m, V if_true, V if_false) { return m ? if_true : if_false; }
inline Index select(Mask m, Index if_true, Index if_false) { return m ? if_true : if_false; }
inline Mask neither(Mask a, Mask b) { return !(a || b); }
inline void add_where(Count& n, Mask m) { n += m ? 1 : 0; }
inline std::uint32_t row_bits(Index r) { return std::uint32_t{1} << r; }
#include "analysis/determinant_lanes.inc"
} // namespace one_lane

static_assert(std::is_same_v<one_lane::LaneMinor, MinorMatrix>);

} // namespace

void form_admittance(const Circuit& c, int highnode, Real omega, NodeAdmittance& y) {
    for (int r = 1; r <= highnode; ++r) {
        for (int col = 1; col <= highnode; ++col) {
            y.re[r][col] = c.gmat[r][col];
            // Most entries hold no inductance, and the division is the
            // costliest step here. A zero lmat entry is always +0.0: the store
            // starts at +0.0 and only adds and subtracts, and an exact zero
            // result is +0.0 except for (-0.0) + (-0.0) and (-0.0) - (+0.0),
            // which need a -0.0 there already. Its quotient by omega > 0 is
            // then +0.0, so taking it as 0 without dividing gives the same bits.
            const Real l = c.lmat[r][col];
            const Real inductive = l == 0 ? Real(0) : l / omega;
            y.im[r][col] = (omega * c.cmat[r][col] - inductive) + c.tmat[r][col];
        }
    }
}

void build_minor(const NodeAdmittance& y, int highnode, MinorMatrix& re, MinorMatrix& im,
                 NodeNumber row, NodeNumber col) {
    const int n = highnode - 1;
    // Minor rows (columns) before `split` keep their node number; from
    // `split` on they take the next node. A strike outside 1..n leaves out
    // node n + 1 = highnode.
    const int row_split = row >= 1 && row <= n ? int(row) : n + 1;
    const int col_split = col >= 1 && col <= n ? int(col) : n + 1;
    for (int i = 1; i <= n; ++i) {
        const int r = i >= row_split ? i + 1 : i;
        for (int j = 1; j < col_split; ++j) {
            re[i][j] = y.re[r][j];
            im[i][j] = y.im[r][j];
        }
        for (int j = col_split; j <= n; ++j) {
            re[i][j] = y.re[r][j + 1];
            im[i][j] = y.im[r][j + 1];
        }
    }
}

void pivot_rows(MinorMatrix& re, MinorMatrix& im, int n, int k) {
    one_lane::EliminationWork w;
    one_lane::find_leads(re, im, n, w);
    one_lane::RowSet rows = 0;
    for (int i = k + 1; i <= n; ++i)
        if (w.lead[i] <= k) rows |= one_lane::RowSet{1} << i;
    one_lane::pivot_column(re, im, k, w, rows);
}

int eliminate(MinorMatrix& re, MinorMatrix& im, int n) {
    one_lane::EliminationWork w;
    one_lane::find_leads(re, im, n, w);
    int singular = 0;
    one_lane::eliminate_minor(re, im, n, w, singular);
    return singular;
}

int determinant(MinorMatrix& re, MinorMatrix& im, int n, Real& det_re, Real& det_im) {
    one_lane::EliminationWork w;
    one_lane::find_leads(re, im, n, w);
    int singular = 0;
    one_lane::minor_determinant(re, im, n, w, det_re, det_im, singular);
    return singular;
}

} // namespace zest
