// Which rows the elimination reduces below a pivot: the rows whose entry in
// the pivot column is not negligible, judged after the row exchange.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <limits>

#include "analysis/determinant.h"

namespace zest {
namespace {

struct RowCase {
    const char* what;
    Real column1[2]; // real parts of column 1, rows 1 and 2
    Real column2[2]; // real parts of column 2
    Real det_re;     // NaN: the determinant is NaN
};

TEST(DeterminantOfMinor, rows_below_the_pivot_are_reduced_unless_negligible) {
    const Real nan = std::numeric_limits<Real>::quiet_NaN();
    const RowCase cases[] = {
        // Row 2 moves up and row 1, of size 1e-31, takes its place: it stays
        // as it is, else 1e-30 - 7 * 1e-31 would be left.
        {"old pivot row brought down is negligible", {1e-31, 1}, {1e-30, 7}, -1 * 1e-30},
        // The same exchange with a row that is not negligible: reduced.
        {"old pivot row brought down is reduced", {0.5, 1}, {3, 7}, -1 * (3 + 7 * -0.5)},
        // A NaN is not negligible: its row is reduced and the NaN spreads.
        {"NaN below the pivot", {2, nan}, {1, 3}, nan},
    };
    for (const RowCase& k : cases) {
        MinorMatrix re{};
        MinorMatrix im{};
        re[1][1] = k.column1[0];
        re[2][1] = k.column1[1];
        re[1][2] = k.column2[0];
        re[2][2] = k.column2[1];
        Real dr = 0;
        Real di = 0;
        EXPECT_EQ(determinant(re, im, 2, dr, di), 0) << k.what;
        if (std::isnan(k.det_re))
            EXPECT_TRUE(std::isnan(dr)) << k.what << ": " << dr;
        else
            EXPECT_EQ(dr, k.det_re) << k.what;
    }
}

// The elimination in its plain form: every row below the pivot sized and
// tested, none left out for its zeros. The program's elimination skips rows
// that hold only zeros from the pivot column leftwards; it must give the
// same bits.
int plain_determinant(MinorMatrix re, MinorMatrix im, int n, Real& dr, Real& di) {
    int singular = 0;
    for (int k = 1; k <= n - 1; ++k) {
        int best = k;
        Real bestsize = std::fabs(re[k][k]) + std::fabs(im[k][k]);
        for (int i = k + 1; i <= n; ++i) {
            const Real size = std::fabs(re[i][k]) + std::fabs(im[i][k]);
            if (size > bestsize) {
                bestsize = size;
                best = i;
            }
        }
        for (int c = k; c <= n && best != k; ++c) {
            std::swap(re[k][c], re[best][c]);
            std::swap(im[k][c], im[best][c]);
            re[k][c] = -re[k][c];
            im[k][c] = -im[k][c];
        }
        const Real pr = re[k][k];
        const Real pi = im[k][k];
        const Real d = pr * pr + pi * pi;
        if (d < 1e-30) {
            ++singular;
            continue;
        }
        for (int i = k + 1; i <= n; ++i) {
            if (std::fabs(re[i][k]) + std::fabs(im[i][k]) <= 1e-30) continue;
            const Real mr = -(pi * im[i][k] + pr * re[i][k]) / d;
            const Real mi = (pi * re[i][k] - pr * im[i][k]) / d;
            for (int c = k + 1; c <= n; ++c) {
                const Real a = re[k][c];
                const Real b = im[k][c];
                re[i][c] = (re[i][c] + a * mr) - b * mi;
                im[i][c] = (im[i][c] + b * mr) + a * mi;
            }
        }
    }
    dr = re[1][1];
    di = im[1][1];
    for (int k = 2; k <= n; ++k) {
        const Real t = re[k][k] * dr - im[k][k] * di;
        di = re[k][k] * di + im[k][k] * dr;
        dr = t;
    }
    return singular;
}

// The bits of x; every NaN alike, since which of two NaN operands a sum
// passes on may follow the compiler's order of the operands.
std::uint64_t bits_of(Real x) {
    if (std::isnan(x)) return 0x7ff8000000000000ULL;
    std::uint64_t b = 0;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

TEST(DeterminantOfMinor, rows_of_zeros_left_of_the_pivot_are_skipped_without_changing_a_bit) {
    std::mt19937_64 rng(7);
    const Real values[] = {0.0, -0.0, 1e-31, -2e-16, 1.0, -3.5, 1e3, 1e-6, 2.0, -1.0};
    for (int trial = 0; trial < 20000; ++trial) {
        const int n = 1 + static_cast<int>(rng() % minor_capacity);
        // Banded, lower-banded or scattered: rows with runs of zeros on the left.
        const int band = 1 + static_cast<int>(rng() % 4);
        MinorMatrix re{};
        MinorMatrix im{};
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) {
                const bool inside = trial % 3 == 0 ? std::abs(i - j) < band
                                  : trial % 3 == 1 ? j >= i - band : rng() % 3 == 0;
                if (!inside) continue;
                re[i][j] = values[rng() % 10] * (1 + static_cast<Real>(rng() % 1000) / 997);
                im[i][j] = rng() % 2 == 0 ? 0.0 : values[rng() % 10];
            }
        }
        if (trial % 50 == 0) re[1 + rng() % n][1 + rng() % n] = std::numeric_limits<Real>::quiet_NaN();
        Real want_re = 0;
        Real want_im = 0;
        const int want_singular = plain_determinant(re, im, n, want_re, want_im);
        Real dr = 0;
        Real di = 0;
        const int singular = determinant(re, im, n, dr, di);
        ASSERT_EQ(singular, want_singular) << "trial " << trial;
        ASSERT_EQ(bits_of(dr), bits_of(want_re)) << "trial " << trial << ": " << dr << " " << want_re;
        ASSERT_EQ(bits_of(di), bits_of(want_im)) << "trial " << trial << ": " << di << " " << want_im;
    }
}

} // namespace
} // namespace zest
