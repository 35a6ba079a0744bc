#include "analysis/line_susceptance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <tuple>

#include "support/line_record.h"

namespace zest {
namespace {

constexpr int slots = static_cast<int>(std::tuple_size_v<NodeMatrix>); // nodes 0 to 20

using testing::line_record;

LineRecord make_stub(LineType type, NodeNumber sig, NodeNumber shld, Real qw_freq,
                     Real admittance) {
    return line_record(type, sig, shld, 0, 0, admittance, qw_freq);
}

// A circuit whose line table holds `lines` in order, ended as an entry ends it.
Circuit with_lines(std::initializer_list<LineRecord> lines) {
    Circuit c;
    int k = 1;
    for (const LineRecord& r : lines) c.linetab[static_cast<std::size_t>(k++)] = r;
    if (k <= line_capacity) c.linetab[static_cast<std::size_t>(k)].type = line_empty;
    c.nextline = k;
    return c;
}

struct SinTanCase {
    const char* what;
    Real theta;
    Real s;
    Real t;
};

TEST(SusceptanceSinTan, floors_sine_and_cosine_keeping_their_sign) {
    const Real above_quarter = 1.5707963268; // cos is about -5e-12 here
    const Real below_quarter = 1.5707963267948966 - 1e-9;
    const SinTanCase cases[] = {
        {"zero angle: sine floored to +1e-6", 0.0, 1e-6, 1e-6 / std::cos(0.0)},
        {"tiny positive angle", 1e-8, 1e-6, 1e-6 / std::cos(1e-8)},
        {"tiny negative angle keeps its sign", -1e-8, -1e-6, -1e-6 / std::cos(-1e-8)},
        {"ordinary angle is untouched", 0.5, std::sin(0.5), std::sin(0.5) / std::cos(0.5)},
        {"just above a quarter turn: cosine -1e-6", above_quarter, std::sin(above_quarter),
         std::sin(above_quarter) / -1e-6},
        {"just below a quarter turn: cosine +1e-6", below_quarter, std::sin(below_quarter),
         std::sin(below_quarter) / 1e-6},
        {"half turn: sine near 1e-16 floored", 3.141592653589793, 1e-6, 1e-6 / -1.0},
    };
    for (const SinTanCase& k : cases) {
        Real s = 0;
        Real t = 0;
        sin_tan(k.theta, s, t);
        EXPECT_EQ(s, k.s) << k.what;
        EXPECT_EQ(t, k.t) << k.what;
    }
}

TEST(SusceptanceStampLine, adds_on_rows_a_b_columns_c_d) {
    NodeMatrix m{};
    stamp_line(m, 2.5, 1, 2, 3, 4);
    for (int i = 0; i < slots; ++i) {
        for (int j = 0; j < slots; ++j) {
            Real expected = 0;
            if ((i == 1 && j == 3) || (i == 2 && j == 4)) expected = 2.5;
            if ((i == 1 && j == 4) || (i == 2 && j == 3)) expected = -2.5;
            EXPECT_EQ(m[i][j], expected) << i << "," << j;
        }
    }
}

TEST(SusceptanceBuildTmat, shorted_stub_at_quarter_wave_is_nearly_open) {
    const Real y0 = 0.02;
    Circuit c = with_lines({make_stub(line_short, 1, 0, 1e6, y0)});
    const Real omega = two_pi * 1e6;
    // With 2*pi taken as 6.2831853072 the angle lies just past pi/2, so the
    // computed cosine is a tiny negative number and becomes -1e-6.
    ASSERT_LT(std::cos(omega / 4e6), 0.0);
    build_tmat(c, 1, omega);
    EXPECT_NEAR(c.tmat[1][1], y0 * 1e-6, y0 * 1e-15);
    EXPECT_EQ(c.tmat[1][0], -c.tmat[1][1]);
    EXPECT_EQ(c.tmat[0][1], -c.tmat[1][1]);
    EXPECT_EQ(c.tmat[0][0], c.tmat[1][1]);
}

TEST(SusceptanceBuildTmat, open_stub_at_quarter_wave_is_nearly_short) {
    const Real y0 = 0.02;
    Circuit c = with_lines({make_stub(line_open, 1, 0, 1e6, y0)});
    build_tmat(c, 1, two_pi * 1e6);
    // Y0*tan(theta) with the cosine floored at -1e-6: its sign follows the
    // computed cosine.
    EXPECT_NEAR(c.tmat[1][1], -y0 * 1e6, y0 * 1e6 * 1e-9);
}

TEST(SusceptanceBuildTmat, stubs_give_their_input_susceptance_between_signal_and_shield) {
    // theta = (pi/2) f/qw_freq; an open stub is Y0*tan(theta), a shorted one
    // -Y0*cot(theta). Near a quarter wave the cosine floor of +-1e-6 decides,
    // with the sign of the computed cosine.
    const Real y0 = 1 / 75.0;
    const Real qw = 1e6;
    struct Case {
        const char* what;
        LineType type;
        Real omega;
        Real expected; // tmat[sig][sig]
        Real tolerance;
    };
    const Real below_quarter = 4 * qw * (1.5707963267948966 - 1e-9); // cos about +1e-9
    // The exact 2*pi here, so that the eighths fall on pi/4 and 3*pi/4.
    const Real exact_two_pi = 2 * 3.141592653589793;
    const Case cases[] = {
        {"open stub at an eighth wave", line_open, exact_two_pi * 0.5e6, y0, 1e-15},
        {"shorted stub at an eighth wave", line_short, exact_two_pi * 0.5e6, -y0, 1e-15},
        {"open stub at three eighths", line_open, exact_two_pi * 1.5e6, -y0, 1e-15},
        {"shorted stub at three eighths", line_short, exact_two_pi * 1.5e6, y0, 1e-15},
        {"open stub just below a quarter wave", line_open, below_quarter,
         y0 * std::sin(below_quarter / (4 * qw)) / 1e-6, 1e-6},
        {"shorted stub just below a quarter wave", line_short, below_quarter,
         -y0 / (std::sin(below_quarter / (4 * qw)) / 1e-6), 1e-18},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Signal on node 3, shield on node 2: the common node is not involved.
        Circuit c = with_lines({make_stub(k.type, 3, 2, qw, y0)});
        build_tmat(c, 3, k.omega);
        EXPECT_NEAR(c.tmat[3][3], k.expected, k.tolerance);
        EXPECT_EQ(c.tmat[2][2], c.tmat[3][3]);
        EXPECT_EQ(c.tmat[2][3], -c.tmat[3][3]);
        EXPECT_EQ(c.tmat[3][2], -c.tmat[3][3]);
        for (int i = 0; i <= 3; ++i) {
            EXPECT_EQ(c.tmat[0][i], 0.0) << i;
            EXPECT_EQ(c.tmat[1][i], 0.0) << i;
        }
    }
}

TEST(SusceptanceBuildTmat, far_below_quarter_wave_the_sine_is_floored) {
    const Real y0 = 0.02;
    const Real omega = 0.04; // theta = 0.04 / 4e6 = 1e-8
    Circuit stub = with_lines({make_stub(line_short, 1, 0, 1e6, y0)});
    build_tmat(stub, 1, omega);
    EXPECT_EQ(stub.tmat[1][1], -y0 / 1e-6);

    Circuit line = with_lines({line_record(line_trans, 1, 0, 2, 0, y0, 1e6)});
    build_tmat(line, 2, omega);
    EXPECT_EQ(line.tmat[1][1], -y0 / 1e-6); // -Y0*cot(theta) with t = 1e-6
    EXPECT_EQ(line.tmat[2][2], -y0 / 1e-6);
    EXPECT_EQ(line.tmat[1][2], y0 / 1e-6); // +Y0/sin(theta) with s = 1e-6
    EXPECT_EQ(line.tmat[2][1], y0 / 1e-6);
}

TEST(SusceptanceBuildTmat, line_is_the_lossless_two_port) {
    const Real y0 = 0.01;
    const Real qw = 2e6;
    const Real omega = two_pi * 0.6e6;
    Circuit c = with_lines({line_record(line_trans, 1, 2, 3, 4, y0, qw)});
    build_tmat(c, 4, omega);
    const Real theta = omega / (4 * qw);
    const Real y11 = -y0 / std::tan(theta);
    const Real y12 = y0 / std::sin(theta);
    const Real tol = 1e-12;
    EXPECT_NEAR(c.tmat[1][1], y11, tol);
    EXPECT_NEAR(c.tmat[2][2], y11, tol);
    EXPECT_NEAR(c.tmat[1][2], -y11, tol);
    EXPECT_NEAR(c.tmat[3][3], y11, tol);
    EXPECT_NEAR(c.tmat[4][3], -y11, tol);
    EXPECT_NEAR(c.tmat[1][3], y12, tol);
    EXPECT_NEAR(c.tmat[3][1], y12, tol);
    EXPECT_NEAR(c.tmat[1][4], -y12, tol);
    EXPECT_NEAR(c.tmat[4][2], y12, tol);
    EXPECT_NEAR(c.tmat[2][3], -y12, tol);
}

TEST(SusceptanceBuildTmat, port_on_a_single_node_cancels) {
    const Real omega = two_pi * 0.3e6;
    for (LineType type : {line_open, line_short}) {
        Circuit c = with_lines({make_stub(type, 2, 2, 1e6, 0.02)});
        build_tmat(c, 2, omega);
        for (int i = 0; i <= 2; ++i)
            for (int j = 0; j <= 2; ++j) EXPECT_EQ(c.tmat[i][j], 0.0) << int(type);
    }
    // A line with its first port on one node leaves only the self-susceptance
    // of its second port, as a shorted stub there would give.
    Circuit line = with_lines({line_record(line_trans, 1, 1, 2, 0, 0.02, 1e6)});
    Circuit stub = with_lines({make_stub(line_short, 2, 0, 1e6, 0.02)});
    build_tmat(line, 2, omega);
    build_tmat(stub, 2, omega);
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j) EXPECT_EQ(line.tmat[i][j], stub.tmat[i][j]) << i << j;
}

TEST(SusceptanceBuildTmat, two_lines_between_the_same_nodes_add) {
    const Real omega = two_pi * 0.4e6;
    const LineRecord a = make_stub(line_short, 1, 0, 1e6, 0.02);
    const LineRecord b = make_stub(line_open, 1, 0, 3e6, 0.01);
    Circuit only_a = with_lines({a});
    Circuit only_b = with_lines({b});
    Circuit both = with_lines({a, b});
    build_tmat(only_a, 1, omega);
    build_tmat(only_b, 1, omega);
    build_tmat(both, 1, omega);
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 1; ++j)
            EXPECT_EQ(both.tmat[i][j], only_a.tmat[i][j] + only_b.tmat[i][j]) << i << j;
    EXPECT_NE(only_a.tmat[1][1], 0.0);
    EXPECT_NE(only_b.tmat[1][1], 0.0);
}

TEST(SusceptanceBuildTmat, clears_rows_and_columns_up_to_highnode_only) {
    Circuit c = with_lines({});
    for (auto& row : c.tmat) row.fill(7.0);
    build_tmat(c, 3, two_pi * 1e3);
    for (int i = 0; i < slots; ++i)
        for (int j = 0; j < slots; ++j)
            EXPECT_EQ(c.tmat[i][j], i <= 3 && j <= 3 ? 0.0 : 7.0) << i << "," << j;
}

TEST(SusceptanceBuildTmat, reads_records_up_to_the_end_record_or_all_twenty) {
    const Real omega = two_pi * 0.2e6;
    const LineRecord stub = make_stub(line_short, 1, 0, 1e6, 0.02);
    Circuit one = with_lines({stub});
    build_tmat(one, 1, omega);
    const Real single = one.tmat[1][1];

    // A stale record after the end record is not read.
    Circuit ended = with_lines({stub, stub});
    ended.linetab[4] = stub;
    build_tmat(ended, 1, omega);
    EXPECT_EQ(ended.tmat[1][1], single + single);

    // A full table has no end record and stops after record 20.
    Circuit full;
    for (int k = 1; k <= line_capacity; ++k) full.linetab[static_cast<std::size_t>(k)] = stub;
    full.nextline = line_capacity + 1;
    build_tmat(full, 1, omega);
    Real sum = 0;
    for (int k = 1; k <= line_capacity; ++k) sum = sum + single;
    EXPECT_EQ(full.tmat[1][1], sum);
}

} // namespace
} // namespace zest
