// Which rows the elimination reduces below a pivot: the rows whose entry in
// the pivot column is not negligible, judged after the row exchange.
#include <gtest/gtest.h>

#include <cmath>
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

} // namespace
} // namespace zest
