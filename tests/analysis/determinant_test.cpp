/*
 * Checks the path from a stamped circuit to a cofactor: the node admittance is formed at one
 * frequency, one row and one column are struck out to leave a minor, and the minor is eliminated
 * with row exchanges to give its determinant. Each stage is tested by itself on small hand-made
 * matrices, then the stages run together on real circuits. The reference is an expansion in long
 * double, which shares no step with the elimination. It is computed from the minor before
 * determinant() receives the same matrices, so it does not depend on what that call leaves in
 * them.
 */
#include "analysis/determinant.h"

#include <gtest/gtest.h>

#include <bit>
#include <complex>
#include <cstdint>
#include <vector>

#include "circuit/store.h"
#include "support/test_circuit.h"

namespace zest {
namespace {

using Complex = std::complex<long double>;
using testing::TestCircuit;

// Both parts start as zeros, so whatever minor_of() or build_minor() does not write reads as 0.
// Row 0 and column 0 exist but hold no part of the minor.
struct Minor {
    MinorMatrix re{};
    MinorMatrix im{};
};

// A minor given as rows of complex entries, 1-based inside the matrices.
Minor minor_of(const std::vector<std::vector<std::complex<Real>>>& rows) {
    Minor m;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = 0; j < rows[i].size(); ++j) {
            m.re[i + 1][j + 1] = rows[i][j].real();
            m.im[i + 1][j + 1] = rows[i][j].imag();
        }
    }
    return m;
}

// The determinant by expansion along the first row, in long double: an
// independent reference for small minors.
Complex expand(const std::vector<std::vector<Complex>>& a) {
    const std::size_t n = a.size();
    // This ends the recursion. An empty matrix would pass it and give the sum 0, not the 1 that
    // determinant() gives for order 0, so the reference serves from order 1 upwards.
    if (n == 1) return a[0][0];
    Complex sum = 0;
    for (std::size_t j = 0; j < n; ++j) {
        std::vector<std::vector<Complex>> sub;
        for (std::size_t i = 1; i < n; ++i) {
            std::vector<Complex> row;
            for (std::size_t k = 0; k < n; ++k)
                if (k != j) row.push_back(a[i][k]);
            sub.push_back(row);
        }
        const Complex term = a[0][j] * expand(sub);
        // Signs alternate along the first row, starting with plus: {{1, 2}, {3, 4}} gives 1 * 4 -
        // 2 * 3 = -2.
        sum += j % 2 == 0 ? term : -term;
    }
    return sum;
}

// Only rows and columns 1..n are read, shifted to the 0-based form that expand() takes.
Complex reference_determinant(const Minor& m, int n) {
    std::vector<std::vector<Complex>> a(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            a[static_cast<std::size_t>(i - 1)].emplace_back(m.re[i][j], m.im[i][j]);
    return expand(a);
}

void expect_close(Real re, Real im, Complex expected, const char* what) {
    // The tolerance follows the size of the whole complex value, so a part that nearly cancels is
    // not held to its own tiny size. An expected value of 0 leaves no tolerance at all.
    const long double tol = 1e-12L * std::abs(expected);
    EXPECT_NEAR(re, static_cast<Real>(expected.real()), static_cast<Real>(tol)) << what;
    EXPECT_NEAR(im, static_cast<Real>(expected.imag()), static_cast<Real>(tol)) << what;
}

// --- build_minor ---------------------------------------------------------

struct StrikeCase {
    const char* what;
    NodeNumber row;
    NodeNumber col;
    // Entry i - 1 is the node whose row lands in minor row i. Striking node 3 of 5 gives {1, 2, 4,
    // 5}: nodes 4 and 5 move up by one.
    int rows[4]; // node rows of minor rows 1..4
    int cols[4];
};

TEST(MinorBuild, strike_rule_moves_later_nodes_up) {
    // Entry (r, c) of the admittance encodes its node pair.
    NodeAdmittance y{};
    for (int r = 1; r <= 5; ++r) {
        for (int c = 1; c <= 5; ++c) {
            // The value tells where an entry came from: 403 is node row 4, node column 3. The
            // imaginary part has the opposite sign, so mixing up the two matrices would show.
            y.re[r][c] = 100 * r + c;
            y.im[r][c] = -(100 * r + c);
        }
    }
    const StrikeCase cases[] = {
        {"first row and column", 1, 1, {2, 3, 4, 5}, {2, 3, 4, 5}},
        {"middle row, other column", 3, 2, {1, 2, 4, 5}, {1, 3, 4, 5}},
        {"row and column highnode: leading block", 5, 5, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"column highnode", 2, 5, {1, 3, 4, 5}, {1, 2, 3, 4}},
        {"node 0 strikes highnode", 0, 0, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"row n strikes node n", 4, 1, {1, 2, 3, 5}, {2, 3, 4, 5}},
    };
    for (const StrikeCase& k : cases) {
        Minor m;
        // The encoded values end at 505, so 999 marks an entry that build_minor() has not written.
        for (auto& row : m.re) row.fill(999);
        for (auto& row : m.im) row.fill(999);
        build_minor(y, 5, m.re, m.im, k.row, k.col);
        // The whole storage is scanned, index 0 and the part past row and column 4 included, since
        // build_minor() must write nothing outside the minor. Inside, striking row 3 and column 2
        // puts 403 at minor row 3, column 2.
        for (int i = 0; i <= minor_capacity; ++i) {
            for (int j = 0; j <= minor_capacity; ++j) {
                const bool inside = i >= 1 && i <= 4 && j >= 1 && j <= 4;
                const Real expected = inside ? 100 * k.rows[i - 1] + k.cols[j - 1] : 999;
                EXPECT_EQ(m.re[i][j], expected) << k.what << " at " << i << "," << j;
                EXPECT_EQ(m.im[i][j], inside ? -expected : 999) << k.what;
            }
        }
    }
}

TEST(MinorBuild, single_node_pair_gives_a_one_by_one_minor) {
    TestCircuit b;
    b.resistor(1, 2, 1000);
    b.capacitor(2, 0, 1e-6);
    ASSERT_EQ(b.highnode(), 2);
    const Real omega = two_pi * 1000;
    NodeAdmittance y{};
    form_admittance(b.circuit, b.highnode(), omega, y);
    Minor m;
    // Striking node 1 leaves the entry of node 2 with itself: 1/1000 from the resistor, plus omega
    // * 1e-6 as imaginary part. At order 1 there is nothing to eliminate, so the results can be
    // compared exactly.
    build_minor(y, b.highnode(), m.re, m.im, 1, 1);
    Real dr = 0;
    Real di = 0;
    EXPECT_EQ(determinant(m.re, m.im, 1, dr, di), 0);
    EXPECT_EQ(dr, 1e-3);
    EXPECT_EQ(di, omega * 1e-6);
}

// --- form_admittance -----------------------------------------------------

TEST(MinorFormAdmittance, skipping_zero_inductance_is_bit_identical) {
    TestCircuit b;
    b.resistor(1, 2, 470);
    b.capacitor(2, 3, 2.2e-9);
    b.inductor(3, 0, 1e-3);
    b.inductor(1, 4, 4.7e-6);
    b.capacitor(4, 0, 1e-12);
    // A capacitance and an inductance that cancel leave exact zeros behind.
    b.capacitor(2, 4, 3.3e-9);
    b.capacitor(2, 4, -3.3e-9);
    b.inductor(1, 3, 2e-3);
    b.inductor(1, 3, -2e-3);
    stamp4(b.settings, 0.05, 2, 0, 1, 3, b.circuit.gmat); // a transconductance
    // These entries go into the imaginary part as they are, with no factor of omega, unlike the
    // capacitances and inductances.
    b.circuit.tmat[1][1] = 1.5e-3;
    b.circuit.tmat[2][3] = -7e-4;
    b.circuit.tmat[3][2] = -7e-4;
    b.circuit.tmat[4][4] = -2e-2;
    const int highnode = b.highnode();
    ASSERT_EQ(highnode, 4);

    for (Real omega : {1e-5, 1.0, two_pi * 1e3, two_pi * 1.234e6, 1e12}) {
        NodeAdmittance y{};
        form_admittance(b.circuit, highnode, omega, y);
        int zero_l = 0;
        for (int r = 1; r <= highnode; ++r) {
            for (int c = 1; c <= highnode; ++c) {
                const Circuit& k = b.circuit;
                // The grouping matters: floating-point sums depend on their order, so the expected
                // value must add its terms in the same order as form_admittance() to match in the
                // last bit.
                const Real plain = (omega * k.cmat[r][c] - k.lmat[r][c] / omega) + k.tmat[r][c];
                // Comparing bits tells -0.0 from 0.0, which a plain comparison of the numbers
                // would take as equal.
                EXPECT_EQ(std::bit_cast<std::uint64_t>(y.im[r][c]),
                          std::bit_cast<std::uint64_t>(plain))
                    << "omega " << omega << " at " << r << "," << c;
                EXPECT_EQ(std::bit_cast<std::uint64_t>(y.re[r][c]),
                          std::bit_cast<std::uint64_t>(k.gmat[r][c]));
                if (k.lmat[r][c] == 0) ++zero_l;
            }
        }
        // The circuit must have entries both with and without inductance; otherwise one of the two
        // ways through form_admittance() would go untested.
        EXPECT_GT(zero_l, 0);
        EXPECT_LT(zero_l, highnode * highnode);
    }
}

// --- pivot_rows ----------------------------------------------------------

struct PivotCase {
    const char* what;
    std::complex<Real> column[3]; // column 1 of rows 1..3
    // A value of 1 means that the matrix must come back unchanged.
    int best;                     // the row expected at the pivot
};

TEST(MinorPivotRows, first_row_of_largest_size_becomes_the_pivot) {
    // In the fourth case row 1 has size 0.8 + 0.8 = 1.6 against 1.2 and stays, although its
    // modulus, about 1.13, is the smaller one. In the second, rows 2 and 3 both have size 2 and
    // the upper one wins.
    const PivotCase cases[] = {
        {"equal sizes keep row k", {{1, 0}, {0.5, 0.5}, {-1, 0}}, 1},
        {"equal lower sizes: the upper one", {{0.5, 0}, {1, 1}, {-2, 0}}, 2},
        {"strictly larger last row", {{0.5, 0}, {0.1, 0}, {0, -0.7}}, 3},
        {"size is |re|+|im|, not the modulus", {{0.8, 0.8}, {1.2, 0}, {0, 0}}, 1},
        {"all zero: no exchange", {{0, 0}, {0, 0}, {0, 0}}, 1},
    };
    for (const PivotCase& k : cases) {
        Minor m = minor_of({{k.column[0], {11, 1}, {12, 2}},
                            {k.column[1], {21, 1}, {22, 2}},
                            {k.column[2], {31, 1}, {32, 2}}});
        const Minor before = m;
        pivot_rows(m.re, m.im, 3, 1);
        const int best = k.best;
        for (int c = 1; c <= 3; ++c) {
            for (int i = 1; i <= 3; ++i) {
                Real re = before.re[i][c];
                Real im = before.im[i][c];
                // The row that moves up is negated and the old pivot row goes down as it is. The
                // negation makes up for the sign that an exchange of two rows gives the
                // determinant, so no separate sign has to be carried.
                if (best != 1 && i == 1) {
                    re = -before.re[best][c];
                    im = -before.im[best][c];
                } else if (best != 1 && i == best) {
                    re = before.re[1][c];
                    im = before.im[1][c];
                }
                EXPECT_EQ(m.re[i][c], re) << k.what << " at " << i << "," << c;
                EXPECT_EQ(m.im[i][c], im) << k.what << " at " << i << "," << c;
            }
        }
    }
}

TEST(MinorPivotRows, columns_before_k_stay_in_place) {
    Minor m =
        minor_of({{{5, 5}, {6, 6}, {7, 7}}, {{8, 8}, {1, 0}, {2, 0}}, {{9, 9}, {4, 0}, {3, 0}}});
    // With k = 2 the sizes compared are 1 and 4, so row 3 moves up as -4, -3 and row 2 goes down
    // as 1, 2. Column 1 keeps its 8 and 9 in place, because the elimination has finished with it,
    // and row 1 lies above the pivot.
    pivot_rows(m.re, m.im, 3, 2);
    EXPECT_EQ(m.re[2][1], 8);
    EXPECT_EQ(m.re[3][1], 9);
    EXPECT_EQ(m.re[2][2], -4);
    EXPECT_EQ(m.re[2][3], -3);
    EXPECT_EQ(m.re[3][2], 1);
    EXPECT_EQ(m.re[3][3], 2);
    EXPECT_EQ(m.re[1][2], 6);
}

// --- determinant ---------------------------------------------------------

TEST(DeterminantOfMinor, empty_minor_is_one) {
    // The product of no pivots is 1. The starting values of 7 show that both results are written
    // even when there is no work to do.
    for (int n : {0, -1}) {
        Minor m;
        Real dr = 7;
        Real di = 7;
        EXPECT_EQ(determinant(m.re, m.im, n, dr, di), 0);
        EXPECT_EQ(dr, 1.0);
        EXPECT_EQ(di, 0.0);
    }
}

TEST(DeterminantOfMinor, row_exchange_keeps_value_and_sign) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::complex<Real>>> rows;
    };
    const Case cases[] = {
        {"permutation", {{0, 1}, {1, 0}}},
        {"real, exchange at the first column", {{1, 2}, {3, 4}}},
        {"complex, exchanges at both columns",
         {{{0.1, 0.2}, {1, -1}, {0, 3}}, {{2, 1}, {0.5, 0}, {-1, 1}}, {{-1, 0}, {4, 4}, {2, 0}}}},
        {"complex 4x4",
         {{{1, 1}, {2, 0}, {0, -1}, {3, 2}},
          {{-2, 0.5}, {0, 0}, {1, 1}, {0, 4}},
          {{0, 3}, {1, -2}, {-1, -1}, {2, 0}},
          {{5, 0}, {0.25, 0.25}, {2, -3}, {-1, 0}}}},
    };
    for (const Case& k : cases) {
        Minor m = minor_of(k.rows);
        const int n = static_cast<int>(k.rows.size());
        // The reference must come first, from the entries as given.
        const Complex expected = reference_determinant(m, n);
        Real dr = 0;
        Real di = 0;
        EXPECT_EQ(determinant(m.re, m.im, n, dr, di), 0) << k.what;
        expect_close(dr, di, expected, k.what);
    }
    Minor exact = minor_of({{0, 1}, {1, 0}});
    Real dr = 0;
    Real di = 0;
    // Row 2 moves up negated as (-1, 0) and row 1 goes down as (0, 1), so the pivots multiply to
    // exactly -1.
    determinant(exact.re, exact.im, 2, dr, di);
    EXPECT_EQ(dr, -1.0);
}

TEST(DeterminantOfMinor, negligible_entry_leaves_its_row_unchanged) {
    // Reducing row 2 would give 1e-20 - 1e-31, a different value.
    Minor m = minor_of({{1, 1}, {1e-31, 1e-20}});
    Real dr = 0;
    Real di = 0;
    // The entry 1e-31 is too small to have its row reduced. The change it would make is one part
    // in 1e11 of 1e-20, far above rounding, so the exact comparison below would catch it.
    EXPECT_EQ(determinant(m.re, m.im, 2, dr, di), 0);
    EXPECT_EQ(dr, 1e-20);
    EXPECT_EQ(di, 0.0);
}

TEST(DeterminantOfMinor, small_pivot_column_is_skipped_and_its_pivot_kept) {
    // |p|^2 = 1e-32: the column is not reduced, the pivot enters the product.
    Minor m = minor_of({{1e-16, 1}, {1e-17, 2}});
    Real dr = 0;
    Real di = 0;
    // The return value counts the columns passed over, here one. Had column 1 been reduced, the
    // second pivot would be 2 - 0.1 * 1 = 1.9 and not 2.
    EXPECT_EQ(determinant(m.re, m.im, 2, dr, di), 1);
    EXPECT_EQ(dr, 1e-16 * 2);
    EXPECT_EQ(di, 0.0);
}

TEST(DeterminantOfMinor, unused_nodes_give_singular_columns_and_zero) {
    struct Case {
        const char* what;
        int unused_last; // unused nodes are 2..unused_last
        int singular;
    };
    const Case cases[] = {
        {"node 2 unused", 2, 1},
        {"nodes 2 and 3 unused", 3, 2},
    };
    for (const Case& k : cases) {
        TestCircuit b;
        // The highest node carries both parts, so the nodes in between have rows and columns of
        // zeros. Those come before the last column of the minor, and each is counted.
        const auto top = static_cast<NodeNumber>(k.unused_last + 1);
        b.resistor(1, top, 1000);
        b.capacitor(top, 0, 1e-9);
        NodeAdmittance y{};
        form_admittance(b.circuit, b.highnode(), two_pi * 1e3, y);
        Minor m;
        build_minor(y, b.highnode(), m.re, m.im, 1, 1);
        Real dr = 1;
        Real di = 1;
        EXPECT_EQ(determinant(m.re, m.im, b.highnode() - 1, dr, di), k.singular) << k.what;
        EXPECT_EQ(dr, 0.0) << k.what;
        EXPECT_EQ(di, 0.0) << k.what;
    }
}

TEST(DeterminantOfMinor, zero_last_column_gives_zero_without_a_warning) {
    TestCircuit b;
    b.resistor(1, 2, 1000);
    b.capacitor(2, 0, 1e-9);
    raise_highnode(b.settings, 3, 3); // node 3 named but holding nothing
    NodeAdmittance y{};
    form_admittance(b.circuit, b.highnode(), two_pi * 1e3, y);
    Minor m;
    build_minor(y, b.highnode(), m.re, m.im, 1, 1);
    Real dr = 1;
    Real di = 1;
    // The last column has no rows below it to reduce, so it is never counted as singular. A return
    // of 0 therefore does not promise a nonzero determinant.
    EXPECT_EQ(determinant(m.re, m.im, 2, dr, di), 0);
    EXPECT_EQ(dr, 0.0);
    EXPECT_EQ(di, 0.0);
}

TEST(DeterminantOfMinor, purely_real_circuit_stays_real) {
    TestCircuit b;
    b.resistor(1, 2, 1000);
    b.resistor(2, 3, 2200);
    b.resistor(3, 0, 470);
    b.resistor(2, 4, 10000);
    b.resistor(4, 0, 330);
    stamp4(b.settings, 0.04, 3, 0, 1, 2, b.circuit.gmat); // asymmetric: needs exchanges
    NodeAdmittance y{};
    form_admittance(b.circuit, b.highnode(), two_pi * 1e3, y);
    for (NodeNumber col : {NodeNumber{1}, NodeNumber{4}}) {
        Minor m;
        build_minor(y, b.highnode(), m.re, m.im, 1, col);
        const Complex expected = reference_determinant(m, 3);
        Real dr = 0;
        // Starting from 1 shows that the zero is really written.
        Real di = 1;
        EXPECT_EQ(determinant(m.re, m.im, 3, dr, di), 0);
        EXPECT_EQ(di, 0.0);
        // The matrices are looked at after the call: neither the exchanges nor the reductions may
        // bring an imaginary part into a real circuit.
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) EXPECT_EQ(m.im[i][j], 0.0) << i << "," << j;
        expect_close(dr, di, expected, "real circuit");
    }
}

TEST(DeterminantOfMinor, circuit_cofactors_match_expansion) {
    TestCircuit b;
    b.resistor(1, 2, 1000);
    b.capacitor(2, 0, 10e-9);
    b.inductor(2, 3, 1e-3);
    b.capacitor(3, 4, 4.7e-9);
    b.resistor(4, 0, 50);
    b.resistor(3, 0, 1e5);
    const Real omega = two_pi * 48e3;
    NodeAdmittance y{};
    form_admittance(b.circuit, b.highnode(), omega, y);
    // Both sides are bare minors: the sign that a cofactor takes from its row and column is in
    // neither. Column 4 is the highest node, so there the columns left are simply the first three.
    for (NodeNumber col : {NodeNumber{1}, NodeNumber{2}, NodeNumber{4}}) {
        Minor m;
        build_minor(y, b.highnode(), m.re, m.im, 1, col);
        const Complex expected = reference_determinant(m, 3);
        Real dr = 0;
        Real di = 0;
        EXPECT_EQ(determinant(m.re, m.im, 3, dr, di), 0);
        expect_close(dr, di, expected, "RLC circuit");
    }
}

} // namespace
} // namespace zest
