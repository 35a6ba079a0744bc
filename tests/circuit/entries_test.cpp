// Element entries: prompts, clamps and the positions they stamp.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/bad_nodes.h"
#include "support/session.h"

namespace zest::testing {
namespace {

// The state after typing the given entries at the keyboard.
SessionResult enter(const std::string& typed) {
    // The closing P stops the session, so the entries need no ending of their own, and a log
    // started with F ends in a line "P".
    return run_session(typed + "P\n");
}

// A node number is used directly as an index, so node 0 has its own row and column like the
// others.
struct Position {
    int row;
    int col;
    Real value;
};

// Every position of m is zero but the listed ones, which hold their values
// (a position listed twice holds the sum).
void expect_only(const NodeMatrix& m, const std::vector<Position>& expected, const char* what) {
    // Adding instead of assigning lets a test list the stamps of a model one by one, even where
    // two fall on the same position. For the bipolar transistor below, [2][1] is listed as -gb and
    // again as -qm, and the matrix must hold -gb - qm there.
    NodeMatrix want{};
    for (const Position& p : expected)
        want[static_cast<std::size_t>(p.row)][static_cast<std::size_t>(p.col)] += p.value;
    // The whole matrix is compared, row 0 and column 0 included, so a stamp on a wrong node fails
    // even when the listed positions are right. The comparison allows a few units in the last
    // place, because a sum may round differently when its terms are added in another order.
    for (std::size_t i = 0; i < want.size(); ++i)
        for (std::size_t j = 0; j < want.size(); ++j)
            EXPECT_DOUBLE_EQ(m[i][j], want[i][j]) << what << " [" << i << "][" << j << "]";
}

// Exact test without a tolerance: a negative zero passes as zero, while the smallest residue or a
// NaN does not.
bool all_zero(const NodeMatrix& m) {
    for (const auto& row : m)
        for (const Real v : row)
            if (v != 0) return false;
    return true;
}

TEST(Passive, resistor_stamps_its_reciprocal_with_the_magnitude_floor) {
    struct Case {
        const char* value;
        Real coefficient;
    };
    // A magnitude below 1e-15 is raised to 1e-15 and the sign is kept: -2e-16 becomes -1e-15 and
    // stamps -1e15, while 5e-16 and 0 stamp +1e15. Above the floor the value is only inverted, so
    // -50 gives -0.02.
    const Case cases[] = {
        {"1000", 1e-3},         {"0", 1 / 1e-15}, {"1e-15", 1 / 1e-15},
        {"-2e-16", 1 / -1e-15}, {"-50", -0.02},   {"5e-16", 1 / 1e-15},
    };
    for (const auto& c : cases) {
        const auto r = enter(std::string("R\n1 2 ") + c.value + "\n");
        const auto& g = r.state->circuit.gmat;
        // The reciprocal is added on the two diagonal positions and subtracted on the two crossed
        // ones. One stamp on an empty matrix involves no summing, so exact equality can be asked
        // for.
        EXPECT_EQ(g[1][1], c.coefficient) << c.value;
        EXPECT_EQ(g[2][2], c.coefficient) << c.value;
        EXPECT_EQ(g[1][2], -c.coefficient) << c.value;
        EXPECT_EQ(g[2][1], -c.coefficient) << c.value;
    }
}

// The floor acts on what is stamped and not on what is logged: the file holds 0, and a replay
// applies the floor again. F and the file name do not appear in the log themselves.
TEST(Passive, zero_ohm_resistor_echoes_the_value_as_read) {
    const auto r = enter("F\nz.scr\nR\n1 2 0\n");
    EXPECT_EQ(r.file("z.scr"), crlf({"R", "   1   2    0.0000000000E+00    ", "P"}));
}

TEST(Passive, capacitor_is_stamped_unchanged_and_inductor_with_its_floor) {
    // A capacitance of 0 has no floor, because it is stamped as it is and not inverted. The entry
    // still counts its node: highnode rises to 3 although the matrix stays zero.
    const auto c = enter("C\n3 0 0\n");
    EXPECT_EQ(c.state->circuit.cmat[3][3], 0.0);
    EXPECT_EQ(c.state->settings.highnode, 3);
    const auto neg = enter("C\n1 0 -1e-9\n");
    EXPECT_EQ(neg.state->circuit.cmat[1][1], -1e-9);
    // lmat holds reciprocal inductances, so 1e-3 H appears as 1000. That is why an inductor needs
    // the same 1e-15 floor as a resistor and a capacitor does not.
    const auto l = enter("L\n2 0 1e-3\n");
    const auto& lm = l.state->circuit.lmat;
    EXPECT_EQ(lm[2][2], 1000.0);
    EXPECT_EQ(lm[0][0], 1000.0);
    EXPECT_EQ(lm[2][0], -1000.0);
    EXPECT_EQ(lm[0][2], -1000.0);
    EXPECT_EQ(enter("L\n1 0 0\n").state->circuit.lmat[1][1], 1 / 1e-15);
}

// Swapping the two nodes leaves the four stamps unchanged because their pattern is symmetric.
// Reading stops after the third number, so the words behind 470 have no effect.
TEST(Passive, node_order_does_not_matter_and_trailing_text_is_ignored) {
    const auto a = enter("R\n3 1 470\n");
    const auto b = enter("R\n1 3 470 and more\n");
    EXPECT_EQ(a.state->circuit.gmat, b.state->circuit.gmat);
}

TEST(Passive, prompts_are_written) {
    const auto r = enter("R\n1 2 1\nC\n1 2 1\nL\n1 2 1\n");
    for (const char* text : {"RESISTOR \nenter nodenumber, nodenumber, resistance in ohms\n",
                             "CAPACITOR \nenter nodenumber, nodenumber, capacitance in farads\n",
                             "INDUCTOR \nenter nodenumber, nodenumber, inductance in henries\n"})
        EXPECT_NE(r.screen.find(text), std::string::npos) << text;
}

TEST(Entries, node_numbers_outside_0_to_20_are_refused_by_every_entry) {
    for (const BadNodeEntry& e : entries_with_a_bad_node()) {
        SCOPED_TRACE(e.typed);
        // Logging is switched on before the bad entry, so one session shows both the refusal on
        // the screen and what reached the file.
        const auto r = enter("F\nn.scr\n" + e.typed);
        EXPECT_NE(r.screen.find("node numbers must be 0 to 20, entry ignored\a\a\n"),
                  std::string::npos);
        const Zest& z = *r.state;
        // These are the values of an empty circuit: highnode and outnode start at 1, and nextline
        // at 1 names the first slot of the line table. A refused entry must leave all of them
        // alone, even when its other nodes are valid.
        EXPECT_EQ(z.settings.highnode, 1);
        EXPECT_EQ(z.settings.outnode, 1);
        EXPECT_TRUE(all_zero(z.circuit.gmat));
        EXPECT_TRUE(all_zero(z.circuit.cmat));
        EXPECT_TRUE(all_zero(z.circuit.lmat));
        EXPECT_EQ(z.circuit.nextline, 1);
        EXPECT_EQ(z.circuit.linetab[1].type, line_empty);
        // The numbers were read and echoed, so a replay meets the same
        // refusal.
        const auto logged = file_lines(r.file("n.scr"));
        ASSERT_EQ(logged.size(), 3u);
        EXPECT_EQ(logged[0], std::string(1, e.letter));
        EXPECT_NE(logged[1].find(e.bad), std::string::npos);
        EXPECT_EQ(logged[2], "P");
    }
}

TEST(Transformer, stamps_the_inverse_inductance_of_the_coupled_pair) {
    const auto r = enter("T\n1 0 2 0 1 2 0.5\n");
    const auto& l = r.state->circuit.lmat;
    // d is 1 - k*k with k = 0.5. With a primary inductance of 1 and a ratio of 2, the primary term
    // is 1/d = 4/3, the secondary term 1/(4*d) = 1/3 and the mutual term 0.5/(2*d) = 1/3.
    const Real d = 0.75;
    EXPECT_DOUBLE_EQ(l[1][1], 1 / d);
    EXPECT_DOUBLE_EQ(l[2][2], 1 / 3.0);
    EXPECT_DOUBLE_EQ(l[1][2], -1 / 3.0);
    EXPECT_DOUBLE_EQ(l[2][1], -1 / 3.0);
    // The windings share node 0: the four stamps accumulate there.
    EXPECT_DOUBLE_EQ(l[0][0], 1 / d + 1 / 3.0 - 2 / 3.0);
    EXPECT_DOUBLE_EQ(l[0][1], -1 / d + 1 / 3.0);
    EXPECT_DOUBLE_EQ(l[1][0], -1 / d + 1 / 3.0);
    // The secondary and mutual terms cancel here. Against an expected 0 the tolerance is
    // practically nil, so a change of the formula that leaves a rounding residue of 1e-17 would
    // fail.
    EXPECT_DOUBLE_EQ(l[0][2], 1 / 3.0 - 1 / 3.0);
    EXPECT_DOUBLE_EQ(l[2][0], 1 / 3.0 - 1 / 3.0);
    EXPECT_TRUE(all_zero(r.state->circuit.gmat));
    EXPECT_TRUE(all_zero(r.state->circuit.cmat));
    EXPECT_NE(r.screen.find("TRANSFORMER \n"
                            "enter: dotted primary node        undotted primary node\n"
                            "       dotted secondary node undotted secondary node\n"
                            "       primary ind. (hys)        sec. turns/pri. turns ( >0)\n"
                            "       coeff. of coupling ( .0001 <= K <= .9999)\n"),
              std::string::npos);
}

TEST(Transformer, sixteen_positions_with_four_different_nodes) {
    const auto r = enter("T\n1 2 3 4 2 3 0.6\n");
    const auto& l = r.state->circuit.lmat;
    const Real d = 1 - 0.6 * 0.6;
    // With k = 0.6, d is 0.64, so y11 = 1/1.28 = 0.78125, y22 = 1/11.52 or about 0.0868, and y12 =
    // 0.6/3.84 = 0.15625. The table below has its rows and columns in the order of entry, and the
    // signs follow the dots: a dotted and an undotted node of different windings get +y12, two
    // dotted ones -y12.
    const Real y11 = 1 / (d * 2), y22 = 1 / (2 * 3.0 * 3 * d), y12 = 0.6 / (2 * 3.0 * d);
    const Real expected[4][4] = {{y11, -y11, -y12, y12},
                                 {-y11, y11, y12, -y12},
                                 {-y12, y12, y22, -y22},
                                 {y12, -y12, -y22, y22}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(l[i + 1][j + 1], expected[i][j]) << i << j;
}

TEST(Transformer, clamps_in_order_and_echoes_the_values_as_read) {
    struct Case {
        const char* values;
        Real lp, n, k;
    };
    // The inductance has a floor of 1e-15, the ratio one of 1e-5, and the coupling is held between
    // 0.0001 and 0.9999. Unlike a resistor, a negative value loses its sign: "-1 -2 -0.5" ends at
    // the three lower bounds.
    const Case cases[] = {
        {"1 1 1", 1, 1, 0.9999},    {"1 1 0", 1, 1, 0.0001},
        {"0 1 0.5", 1e-15, 1, 0.5}, {"-1 -2 -0.5", 1e-15, 1e-5, 0.0001},
        {"1 0 0.5", 1, 1e-5, 0.5},
    };
    for (const auto& c : cases) {
        const auto r = enter(std::string("T\n1 0 2 0 ") + c.values + "\n");
        const Real d = 1 - c.k * c.k;
        EXPECT_DOUBLE_EQ(r.state->circuit.lmat[1][1], 1 / (d * c.lp)) << c.values;
        EXPECT_DOUBLE_EQ(r.state->circuit.lmat[2][2], 1 / (c.lp * c.n * c.n * d)) << c.values;
        EXPECT_DOUBLE_EQ(r.state->circuit.lmat[1][2], -c.k / (c.lp * c.n * d)) << c.values;
    }
    // The coupling of 1 is cut to 0.9999 for the stamps, yet the log keeps 1 as it was typed.
    const auto logged = enter("F\nt.scr\nT\n1 0 2 0 1 1 1\n");
    EXPECT_EQ(file_lines(logged.file("t.scr"))[1], "   1   0   2   0  1.0000000000E+00  1.0000000000E+00  1.0000000000E+00  ");
}

TEST(Transformer, coupling_is_kept_up_to_0_9999_and_cut_just_above) {
    struct Case {
        const char* k_typed;
        Real k;
    };
    // The upper bound itself is allowed. The result is very sensitive here: 1/d is about 100 for
    // 0.995 and about 5000 for 0.9999, so a slightly lower cut would show at once. At a coupling
    // of 1, d would be 0 and the division would fail.
    for (const Case c : {Case{"0.995", 0.995}, Case{"0.9999", 0.9999}, Case{"0.99995", 0.9999}}) {
        const auto r = enter(std::string("T\n1 0 2 0 1 1 ") + c.k_typed + "\n");
        const Real d = 1 - c.k * c.k;
        EXPECT_DOUBLE_EQ(r.state->circuit.lmat[1][1], 1 / d) << c.k_typed;
        EXPECT_DOUBLE_EQ(r.state->circuit.lmat[1][2], -c.k / d) << c.k_typed;
    }
}

TEST(Transformer, unit_ratio_gives_equal_windings_and_nodes_0_1_leave_highnode) {
    // Both windings lie on the same two nodes, so nothing exceeds the starting highnode of 1.
    const auto r = enter("T\n1 0 1 0 1 1 0.5\n");
    EXPECT_EQ(r.state->settings.highnode, 1);
    const auto s = enter("T\n1 0 2 0 1e-3 1 0.5\n");
    EXPECT_DOUBLE_EQ(s.state->circuit.lmat[1][1], s.state->circuit.lmat[2][2]);
}

TEST(Active, opamp_norton_model_with_its_pole) {
    const auto r = enter("A\n1 0 2 0 100000 75 10\n");
    const auto& g = r.state->circuit.gmat;
    // The output is a conductance of 1/r_out with a controlled current of gain/r_out beside it.
    // The current term is negative in the row of pos_out and positive in the row of neg_out, for
    // the column of pos_in.
    EXPECT_EQ(g[2][2], 1 / 75.0);
    EXPECT_EQ(g[2][1], -(1 / 75.0 * 100000));
    EXPECT_EQ(g[0][1], 1 / 75.0 * 100000);
    EXPECT_EQ(g[1][1], 0.0); // the input takes no current
    EXPECT_EQ(g[1][2], 0.0);
    // The pole is a capacitance across the output, 1/(2 pi * r_out * break frequency), here about
    // 2.1e-4 F. The comparison is exact, so the constant with its ten decimals and the grouping of
    // the products both matter: another order can change the last bit.
    EXPECT_EQ(r.state->circuit.cmat[2][2], 1 / ((6.2831853072 * 75) * 10));
    EXPECT_NE(r.screen.find("OP-AMP \nenter: pos_in,  neg_in,  pos_out,  neg_out\n"
                            "gain(v/v),  r_out( > 1e-6 ohms),  1st break_freq( > 1e-6  Hz)\n"),
              std::string::npos);
}

TEST(Active, opamp_without_pole_when_either_test_fails) {
    // The capacitance is stamped only when r_out and the break frequency are both above 1e-6. The
    // last two cases sit exactly on the limit and must count as failing.
    for (const char* values : {"1000 75 0", "1000 0 10", "1000 75 1e-6", "1000 1e-6 10"}) {
        const auto r = enter(std::string("A\n1 0 2 0 ") + values + "\n");
        EXPECT_EQ(r.state->circuit.cmat[2][2], 0.0) << values;
    }
    // Only the pole is left out: the output conductance is still stamped, with r_out raised to
    // 1e-6.
    EXPECT_EQ(enter("A\n1 0 2 0 1000 0 10\n").state->circuit.gmat[2][2], 1 / 1e-6);
}

TEST(Active, bipolar_and_fet_models) {
    const auto q = enter("Q\n1 0 2 100 26\n");
    // The base conductance is 1/((beta + 1) * r_e), here 1/2626, and the collector current term is
    // beta times that.
    const Real gb = 1 / ((100 + 1) * 26.0);
    const auto& g = q.state->circuit.gmat;
    EXPECT_EQ(g[1][1], gb);
    EXPECT_EQ(g[2][1], gb * 100);
    EXPECT_EQ(g[2][0], -(gb * 100));
    EXPECT_NE(q.screen.find("BIPOLAR TRANSISTOR \n"
                            "enter: base_node,em_node,coll_node,beta,r_e (26/Ie ma)\n"),
              std::string::npos);
    // A beta of 0 is raised to 1e-6, which leaves a tiny collector term of about 3.8e-8 instead of
    // none.
    const auto zero_beta = enter("Q\n1 0 2 0 26\n");
    EXPECT_EQ(zero_beta.state->circuit.gmat[2][1], 1 / ((1e-6 + 1) * 26.0) * 1e-6);

    const auto j = enter("J\n1 0 2 5e-3\n");
    // The FET has no conductance at its gate: gm appears only in the rows of drain and source,
    // with opposite signs. Since the source is node 0, its own position [0][0] gets +gm.
    const auto& f = j.state->circuit.gmat;
    EXPECT_EQ(f[2][1], 5e-3);
    EXPECT_EQ(f[0][1], -5e-3);
    EXPECT_EQ(f[2][0], -5e-3);
    EXPECT_EQ(f[0][0], 5e-3);
    EXPECT_NE(j.screen.find("FET \nenter: gate_node,source_node,drain_node,gm (mhos)\n"),
              std::string::npos);
}

TEST(Active, norton_models_touch_only_their_positions) {
    // Four different nodes for each device, so every position shows.
    const auto a = enter("A\n1 2 3 4 -200 50 1000\n");
    const Real g = 1 / 50.0;
    // The gain is not clamped and keeps its sign: 0.02 * -200 gives -4, so the signs of the
    // controlled terms turn round while those of the output conductance stay.
    const Real gm = g * -200;
    expect_only(a.state->circuit.gmat,
                {{3, 3, g},
                 {3, 4, -g},
                 {4, 3, -g},
                 {4, 4, g},
                 {4, 1, gm},
                 {4, 2, -gm},
                 {3, 1, -gm},
                 {3, 2, gm}},
                "op-amp gmat");
    const Real cc = 1 / ((6.2831853072 * 50) * 1000);
    expect_only(a.state->circuit.cmat, {{3, 3, cc}, {3, 4, -cc}, {4, 3, -cc}, {4, 4, cc}},
                "op-amp cmat");
    EXPECT_TRUE(all_zero(a.state->circuit.lmat));
    EXPECT_EQ(a.state->settings.highnode, 4);

    const auto q = enter("Q\n1 2 3 50 10\n");
    const Real gb = 1 / ((50 + 1) * 10.0);
    // With beta 50 and r_e 10, gb is 1/510 and qm is 50/510. The emitter row receives both, so
    // [2][1] is -0.1 and [2][2] is +0.1, and every column of the model sums to zero.
    const Real qm = gb * 50;
    expect_only(q.state->circuit.gmat,
                {{1, 1, gb},
                 {1, 2, -gb},
                 {2, 1, -gb},
                 {2, 2, gb},
                 {3, 1, qm},
                 {3, 2, -qm},
                 {2, 1, -qm},
                 {2, 2, qm}},
                "bipolar gmat");
    EXPECT_TRUE(all_zero(q.state->circuit.cmat));
    EXPECT_EQ(q.state->settings.highnode, 3);

    const auto j = enter("J\n1 2 3 -2e-3\n");
    expect_only(j.state->circuit.gmat, {{3, 1, -2e-3}, {3, 2, 2e-3}, {2, 1, 2e-3}, {2, 2, -2e-3}},
                "fet gmat");
    EXPECT_TRUE(all_zero(j.state->circuit.cmat));
    EXPECT_EQ(j.state->settings.highnode, 3);
}

TEST(Active, clamps_on_signed_values_and_the_echo_keeps_the_numbers_as_read) {
    struct OpampCase {
        const char* values;
        Real g;  // 1/r_out as stamped
        Real cc; // the pole capacitance, 0 when there is none
    };
    // r_out and the break frequency are tested with their signs, so -75 falls to the 1e-6 floor
    // and loses the pole, whereas a frequency of -10 only loses the pole. At 2e-6, just above the
    // limit, r_out is used as typed, and the same frequency gives a capacitance of about 1061 F.
    const OpampCase opamps[] = {
        {"10 -75 10", 1 / 1e-6, 0},
        {"10 75 -10", 1 / 75.0, 0},
        {"10 2e-6 1e-6", 1 / 2e-6, 0},
        {"10 75 2e-6", 1 / 75.0, 1 / ((6.2831853072 * 75) * 2e-6)},
    };
    for (const auto& c : opamps) {
        const auto r = enter(std::string("A\n1 0 2 0 ") + c.values + "\n");
        EXPECT_EQ(r.state->circuit.gmat[2][2], c.g) << c.values;
        // The 10 is the gain typed in each case above; a case with another gain would need its own
        // field.
        EXPECT_EQ(r.state->circuit.gmat[2][1], -(c.g * 10)) << c.values;
        EXPECT_EQ(r.state->circuit.cmat[2][2], c.cc) << c.values;
    }
    struct BipolarCase {
        const char* values;
        Real beta, r_e;
    };
    // Both numbers have a floor of 1e-6 and neither keeps a negative sign. With "100 0" the base
    // conductance is 1/(101 * 1e-6), about 9901.
    const BipolarCase bipolars[] = {
        {"-5 26", 1e-6, 26},
        {"1e-6 26", 1e-6, 26},
        {"100 0", 100, 1e-6},
        {"100 -3", 100, 1e-6},
    };
    for (const auto& c : bipolars) {
        const auto r = enter(std::string("Q\n1 0 2 ") + c.values + "\n");
        const Real gb = 1 / ((c.beta + 1) * c.r_e);
        EXPECT_EQ(r.state->circuit.gmat[1][1], gb) << c.values;
        EXPECT_EQ(r.state->circuit.gmat[2][1], gb * c.beta) << c.values;
    }
    const auto logged = enter("F\na.scr\nA\n1 0 2 0 -5 0 0\nQ\n1 0 2 -1 0\nJ\n1 0 2 0\n");
    const auto lines = file_lines(logged.file("a.scr"));
    // Three entries of a letter and a number line each, then P: the numbers stand at the odd
    // indices 1, 3 and 5.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1], "   1   0   2   0 -5.0000000000E+00  0.0000000000E+00  0.0000000000E+00  ");
    EXPECT_EQ(lines[3], "   1   0   2  -1.0000000000E+00  0.0000000000E+00   ");
    EXPECT_EQ(lines[5], "   1   0   2   0.0000000000E+00    ");
}

TEST(Active, fet_from_a_command_file_stamps_as_typed) {
    const auto typed = enter("J\n1 0 2 5e-3\n");
    // The four numbers are spread over two lines of the command file, and reading must go on past
    // the line end until it has them all.
    const auto replay = run_session("G\nj.scr\n", {{"j.scr", "J\r\n  1 0\r\n 2 5.0E-03\r\nP\r\n"}});
    EXPECT_EQ(typed.state->circuit.gmat, replay.state->circuit.gmat);
}

TEST(Lines, records_are_appended_with_clamps_and_raise_highnode) {
    // The three entries fill slots 1 to 3, counted from 1, and the slot after them is marked
    // empty. Impedance and quarter-wave frequency both have a floor of 1e-6, which the 0 0 of the
    // line and the -1 of the open stub run into. The impedance is stored as its reciprocal.
    const auto r = enter("S\n3 0 50 1e8\nX\n1 0 4 0 0 0\nO\n2 0 -5 -1\n");
    const Circuit& c = r.state->circuit;
    EXPECT_EQ(c.linetab[1].type, line_short);
    EXPECT_EQ(c.linetab[1].qw_freq, 1e8);
    EXPECT_EQ(c.linetab[1].admittance, 1 / 50.0);
    EXPECT_EQ(c.linetab[2].type, line_trans);
    EXPECT_EQ(c.linetab[2].admittance, 1 / 1e-6);
    EXPECT_EQ(c.linetab[2].qw_freq, 1e-6);
    EXPECT_EQ(c.linetab[2].sig_out, 4);
    EXPECT_EQ(c.linetab[3].type, line_open);
    EXPECT_EQ(c.linetab[3].qw_freq, 1e-6);
    EXPECT_EQ(c.linetab[4].type, line_empty);
    EXPECT_EQ(c.nextline, 4);
    EXPECT_EQ(r.state->settings.highnode, 4);
    // outnode has moved along with highnode, without being set by the session.
    EXPECT_EQ(r.state->settings.outnode, 4);
    for (const char* text : {"TRANS. LINE \nenter nodes for: sig_in,shld_in,sig_out,shld_out,Z0,"
                             "1/4 wave freq.\n",
                             "SHORTED STUB \nenter nodes for: sig_in,shld_in,Z0,1/4 wave freq.\n",
                             "OPEN STUB \nenter nodes for: sig_in,shld_in,Z0,1/4 wave freq\n"})
        EXPECT_NE(r.screen.find(text), std::string::npos) << text;
}

TEST(Lines, sig_in_alone_raises_highnode_and_the_echo_lists_the_numbers) {
    // The highest node is sig_in of the first entry, not its output. The stub on node 1 that
    // follows must not bring highnode down again.
    const auto r = enter("F\nx.scr\nX\n5 0 1 0 50 1e6\nS\n1 0 75 2e6\n");
    EXPECT_EQ(r.state->settings.highnode, 5);
    EXPECT_EQ(r.state->settings.outnode, 5);
    const auto lines = file_lines(r.file("x.scr"));
    EXPECT_EQ(lines[1], "   5   0   1   0  5.0000000000E+01  1.0000000000E+06   ");
    EXPECT_EQ(lines[3], "   1   0    7.5000000000E+01  2.0000000000E+06   ");
}

TEST(Lines, a_full_table_refuses_the_entry) {
    std::string typed;
    // Twenty entries fill the table exactly, which leaves nextline at 21. The last of them must
    // still be accepted without the message.
    for (int i = 0; i < 20; ++i) typed += "S\n1 0 50 1e6\n";
    const auto full = enter(typed);
    EXPECT_EQ(full.state->circuit.nextline, 21);
    for (int k = 1; k <= 20; ++k)
        EXPECT_EQ(full.state->circuit.linetab[static_cast<std::size_t>(k)].type, line_short) << k;
    EXPECT_EQ(full.screen.find("line table full"), std::string::npos);
    // The extra entries use nodes, an impedance and a frequency that differ from those of the
    // twenty stubs, so an overwritten record or a raised highnode would be seen.
    for (const char* entry : {"X\n5 0 6 0 75 2e6\n", "S\n5 0 75 2e6\n", "O\n5 0 75 2e6\n"}) {
        SCOPED_TRACE(entry);
        const auto over = enter("F\nfull.scr\n" + typed + entry);
        EXPECT_NE(over.screen.find("line table full, entry ignored\a\a\n"), std::string::npos);
        EXPECT_EQ(over.state->circuit.nextline, 21);
        // The table is as it was: twenty equal shorted stubs.
        for (int k = 1; k <= 20; ++k) {
            const LineRecord& rec = over.state->circuit.linetab[static_cast<std::size_t>(k)];
            EXPECT_EQ(rec.type, line_short) << k;
            EXPECT_EQ(rec.sig_in, 1) << k;
            EXPECT_EQ(rec.admittance, 1 / 50.0) << k;
            EXPECT_EQ(rec.qw_freq, 1e6) << k;
        }
        EXPECT_EQ(over.state->settings.highnode, 1);
        EXPECT_EQ(over.state->settings.outnode, 1);
        // Its numbers were read and echoed all the same.
        const auto logged = file_lines(over.file("full.scr"));
        // Twenty accepted entries and the refused one give two lines each, and P one more, 43 in
        // all. The refused letter is therefore at index 40 and its numbers at 41.
        ASSERT_EQ(logged.size(), 2u * 21u + 1u);
        EXPECT_EQ(logged[40], std::string(1, entry[0]));
        EXPECT_NE(logged[41].find("7.5000000000E+01  2.0000000000E+06"), std::string::npos);
    }
}

TEST(Lines, a_stub_after_a_clear_keeps_the_old_output_nodes_of_its_slot) {
    // The line puts 5 and 4 into the output nodes of slot 1. After B the new stub takes that slot
    // again and writes its type, input nodes, admittance and frequency, but not the output nodes.
    // Whether those two fields mean anything depends on the type of the record.
    const auto r = enter("X\n1 0 5 4 50 1e6\nS\n2 0 50 1e6\nO\n3 0 50 1e6\nB\nS\n1 0 75 2e6\n");
    const Circuit& c = r.state->circuit;
    const LineRecord& rec = c.linetab[1];
    EXPECT_EQ(rec.type, line_short);
    EXPECT_EQ(rec.sig_in, 1);
    EXPECT_EQ(rec.shld_in, 0);
    EXPECT_EQ(rec.sig_out, 5);
    EXPECT_EQ(rec.shld_out, 4);
    EXPECT_EQ(rec.admittance, 1 / 75.0);
    EXPECT_EQ(rec.qw_freq, 2e6);
    // The old output nodes are not the stub's: highnode stays at 1.
    EXPECT_EQ(r.state->settings.highnode, 1);
    // The old record 2 is marked as the end of the table again; old record 3
    // lies beyond it.
    EXPECT_EQ(c.nextline, 2);
    EXPECT_EQ(c.linetab[2].type, line_empty);
    EXPECT_EQ(c.linetab[3].type, line_open);
}

TEST(Lines, an_unfinished_or_refused_entry_leaves_the_table_as_it_was) {
    // The file ends after five of the six numbers, so the entry is dropped as a whole, and the P
    // that stops the session comes from the keyboard. The slot must not be left half filled with a
    // type that makes it look like a line.
    const auto cut = run_session("G\nx.scr\nP\n", {{"x.scr", "X\r\n1 0 2 0 50\r\n"}});
    EXPECT_EQ(cut.state->circuit.linetab[1].type, line_empty);
    EXPECT_EQ(cut.state->circuit.nextline, 1);
    // Here all six numbers are present, but sig_out is 22 and above the limit of 20, so the
    // refusal comes after reading and must also precede any write to the table.
    const auto refused = enter("X\n1 0 22 0 50 1e6\n");
    EXPECT_EQ(refused.state->circuit.linetab[1].type, line_empty);
}

} // namespace
} // namespace zest::testing
