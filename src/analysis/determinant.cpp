#include "analysis/determinant.h"

#include <array>
#include <cmath>

namespace zest {

namespace {
constexpr Real negligible = 1e-30;

Real entry_size(const MinorMatrix& re, const MinorMatrix& im, int i, int k) {
    return std::fabs(re[i][k]) + std::fabs(im[i][k]);
}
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

namespace {

// The rows below the pivot that the elimination of one column reduces, in
// increasing order.
struct RowsToReduce {
    std::array<int, minor_capacity> row{};
    int count = 0;
};

// pivot_rows, which on its way through column k also lists the rows whose
// entry there is not negligible: the same test, on the same sums, that the
// elimination would make row by row.
void pivot_and_list(MinorMatrix& re, MinorMatrix& im, int n, int k, RowsToReduce& rows) {
    int best = k;
    const Real own_size = entry_size(re, im, k, k);
    Real bestsize = own_size;
    rows.count = 0;
    for (int i = k + 1; i <= n; ++i) {
        const Real size = entry_size(re, im, i, k);
        // A NaN is not negligible: its row is reduced, as the test is written.
        rows.row[static_cast<std::size_t>(rows.count)] = i;
        rows.count += !(size <= negligible) ? 1 : 0;
        // Strictly greater: of rows of equal size the first keeps the place.
        if (size > bestsize) {
            bestsize = size;
            best = i;
        }
    }
    if (best == k) return;
    // Exchange with negation: the determinant keeps its value and sign, so no
    // count of exchanges is needed.
    for (int c = k; c <= n; ++c) {
        const Real old_re = re[k][c];
        re[k][c] = -re[best][c];
        re[best][c] = old_re;
        const Real old_im = im[k][c];
        im[k][c] = -im[best][c];
        im[best][c] = old_im;
    }
    // Row best now holds the old row k, whose size is own_size: when that is
    // negligible, row best comes off the list.
    if (own_size <= negligible) {
        int kept = 0;
        for (int r = 0; r < rows.count; ++r) {
            const int i = rows.row[static_cast<std::size_t>(r)];
            if (i != best) rows.row[static_cast<std::size_t>(kept++)] = i;
        }
        rows.count = kept;
    }
}

} // namespace

void pivot_rows(MinorMatrix& re, MinorMatrix& im, int n, int k) {
    RowsToReduce rows;
    pivot_and_list(re, im, n, k, rows);
}

int eliminate(MinorMatrix& re, MinorMatrix& im, int n) {
    int singular = 0;
    RowsToReduce rows;
    for (int k = 1; k <= n - 1; ++k) {
        pivot_and_list(re, im, n, k, rows);
        const Real pr = re[k][k];
        const Real pi = im[k][k];
        const Real d = pr * pr + pi * pi;
        if (d < negligible) {
            ++singular;
            continue;
        }
        // A row whose entry in column k has |re| + |im| <= 1e-30 stays
        // unchanged; the others were listed while the pivot was chosen.
        for (int r = 0; r < rows.count; ++r) {
            const int i = rows.row[static_cast<std::size_t>(r)];
            const Real ar = re[i][k];
            const Real ai = im[i][k];
            // m = -(ar + j*ai)/p, written out as the pivot's conjugate over d.
            const Real mr = -(pi * ai + pr * ar) / d;
            const Real mi = (pi * ar - pr * ai) / d;
            // Row k does not change here, so the real part of an entry may be
            // written before its imaginary part is formed.
            for (int c = k + 1; c <= n; ++c) {
                re[i][c] = (re[i][c] + re[k][c] * mr) - im[k][c] * mi;
                im[i][c] = (im[i][c] + im[k][c] * mr) + re[k][c] * mi;
            }
        }
    }
    return singular;
}

int determinant(MinorMatrix& re, MinorMatrix& im, int n, Real& det_re, Real& det_im) {
    if (n < 1) {
        det_re = 1;
        det_im = 0;
        return 0;
    }
    const int singular = eliminate(re, im, n);
    det_re = re[1][1];
    det_im = im[1][1];
    for (int k = 2; k <= n; ++k) {
        const Real a = re[k][k];
        const Real b = im[k][k];
        const Real t = a * det_re - b * det_im;
        det_im = a * det_im + b * det_re;
        det_re = t;
    }
    return singular;
}

} // namespace zest
