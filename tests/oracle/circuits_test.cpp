// Circuits of every element kind, entered and analysed in-process, and the
// same circuits analysed by ngspice: gains within 1e-6 relative and phases
// within 0.01 degree at every frequency of the sweep.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "oracle/oracle.h"
#include "forms/format.h"
#include "support/session.h"

namespace zest::oracle {
namespace {

struct Sweep {
    bool log_scale;
    Real fmin;
    Real fmax;
    Real fstp; // points per decade (log) or Hz (lin)
};
Sweep log_sweep(Real fmin, Real fmax, Real fstp) {
    return {true, fmin, fmax, fstp};
}
Sweep lin_sweep(Real fmin, Real fmax, Real fstp) {
    return {false, fmin, fmax, fstp};
}

struct Case {
    const char* name;
    Netlist elements;
    int innode;
    int outnode;
    Sweep sweep;
    // The frequencies at which a line's sine or cosine is floored, so that the
    // program's line is not the exact one; left out of the comparison.
    std::vector<Real> line_floors = {};
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

std::string keys_of(const Case& c) {
    std::ostringstream k;
    k.precision(17);
    k << typed_entries(c.elements) << "M\ndisp\nprn\nin\n"
      << c.innode << "\nout\n"
      << c.outnode << "\nfsca\n"
      << (c.sweep.log_scale ? "log" : "lin") << "\nfmin\n"
      << c.sweep.fmin << "\nfmax\n"
      << c.sweep.fmax << "\nfstp\n"
      << c.sweep.fstp << "\nnone\nN\nP\n";
    return k.str();
}

// The fields of each row of the print table: frequency, gain, dB, phase, ...
std::vector<std::vector<std::string>> table_fields(const std::string& screen) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : testing::table_rows(screen)) {
        std::istringstream fields(line);
        std::vector<std::string> row;
        for (std::string f; fields >> f;) row.push_back(f);
        rows.push_back(row);
    }
    return rows;
}

class Circuits : public ::testing::TestWithParam<Case> {};

TEST_P(Circuits, gain_and_phase_agree_with_ngspice_at_every_point) {
    const Case& c = GetParam();
    const auto r = testing::run_session(keys_of(c));
    ASSERT_EQ(r.status, 0);
    const Settings& s = r.state->settings;
    ASSERT_EQ(s.innode, c.innode);
    ASSERT_EQ(s.outnode, c.outnode);
    EXPECT_EQ(r.screen.find("node skipped"), std::string::npos) << "a node no element uses";

    // The unrounded points are the sweep's own: same frequencies, and the
    // table shows them rounded.
    const auto frequencies = sweep_frequencies(s);
    const auto ours = zest_points(*r.state, frequencies);
    const auto rows = table_fields(r.screen);
    ASSERT_EQ(rows.size(), ours.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 6u) << i;
        EXPECT_EQ(rows[i][0], format_sci(ours[i].f, 14).substr(1)) << i;
        EXPECT_EQ(rows[i][1], format_sci(ours[i].gain, 14).substr(1)) << i;
        const auto phase = format_sci(ours[i].phase, 8);
        EXPECT_EQ(rows[i][3], phase.substr(phase[0] == ' ' ? 1 : 0)) << i;
    }

    const auto spice = ngspice_points(c.elements, c.innode, c.outnode, frequencies);
    ASSERT_EQ(spice.size(), frequencies.size());
    const auto a = compare_points(c.name, ours, spice, &r.state->circuit);
    EXPECT_GT(a.compared, 10);
    // A floored line is still a near short (or a near open) where the exact
    // one is, so the phases agree there while the gains need not.
    EXPECT_LE(a.worst_floor_phase, phase_tolerance);
    ASSERT_EQ(a.excluded.size(), c.line_floors.size());
    for (std::size_t i = 0; i < a.excluded.size(); ++i)
        EXPECT_NEAR(a.excluded[i], c.line_floors[i], 1e-3 * c.line_floors[i]);
}

// Element values: nodes as typed, then the values in the order each entry reads them.
Element R(int a, int b, Real ohms) {
    return {'R', {a, b}, {ohms}};
}
Element C(int a, int b, Real farads) {
    return {'C', {a, b}, {farads}};
}
Element L(int a, int b, Real henries) {
    return {'L', {a, b}, {henries}};
}
Element T(int p1, int p2, int s1, int s2, Real lp, Real n, Real k) {
    return {'T', {p1, p2, s1, s2}, {lp, n, k}};
}
Element A(int ip, int in, int op, int on, Real gain, Real r_out, Real brk) {
    return {'A', {ip, in, op, on}, {gain, r_out, brk}};
}
Element Q(int b, int e, int c, Real beta, Real r_e) {
    return {'Q', {b, e, c}, {beta, r_e}};
}
Element J(int g, int s, int d, Real gm) {
    return {'J', {g, s, d}, {gm}};
}
Element X(int si, int hi, int so, int ho, Real z0, Real qw) {
    return {'X', {si, hi, so, ho}, {z0, qw}};
}
Element S(int si, int hi, Real z0, Real qw) {
    return {'S', {si, hi}, {z0, qw}};
}
Element O(int si, int hi, Real z0, Real qw) {
    return {'O', {si, hi}, {z0, qw}};
}

// clang-format off
const Case cases[] = {
    // innode + outnode odd, innode below outnode.
    {"rc_lowpass",
     {R(1, 2, 1000), C(2, 0, 1e-7)},
     1, 2, log_sweep(10, 1e6, 5)},
    // Even; a sharp series resonance near 1 kHz.
    {"rlc_series_bandpass",
     {L(1, 2, 0.01), C(2, 3, 2.2e-6), R(3, 0, 4.7)},
     1, 3, log_sweep(100, 1e4, 20)},
    // Driven at the far end: innode above outnode, sum odd.
    {"lc_ladder_driven_from_its_far_end",
     {R(1, 0, 50), L(1, 2, 1e-3), C(2, 0, 1e-6), L(2, 3, 1e-3), C(3, 0, 1e-6), R(3, 4, 50)},
     4, 1, lin_sweep(100, 20000, 500)},
    // Innode above outnode, sum even.
    {"bridged_t_driven_from_node_3",
     {C(3, 2, 1e-8), C(2, 1, 1e-8), R(2, 0, 1000), R(3, 1, 1e5), R(1, 0, 1e4)},
     3, 1, lin_sweep(1000, 50000, 1000)},
    // Input and output both inside the node range: the struck row and column
    // each leave nodes on both sides, in either order.
    {"inner_nodes_driven_at_5_seen_at_2",
     {R(1, 0, 1000), R(1, 2, 1000), C(2, 0, 1e-7), L(2, 3, 1e-2), R(3, 4, 470), C(4, 0, 4.7e-8),
      T(4, 0, 5, 6, 1e-2, 1.5, 0.9), R(5, 6, 2200), R(6, 0, 100), C(5, 0, 1e-9)},
     5, 2, log_sweep(10, 1e6, 6)},
    {"inner_nodes_driven_at_2_seen_at_4",
     {R(1, 0, 1000), R(1, 2, 1000), C(2, 0, 1e-7), L(2, 3, 1e-2), R(3, 4, 470), C(4, 0, 4.7e-8),
      T(4, 0, 5, 6, 1e-2, 1.5, 0.9), R(5, 6, 2200), R(6, 0, 100), C(5, 0, 1e-9)},
     2, 4, log_sweep(10, 1e6, 6)},
    {"transformer_step_up_into_rc_load",
     {R(1, 2, 50), T(2, 0, 3, 0, 1e-3, 3, 0.98), R(3, 0, 1000), C(3, 0, 1e-9)},
     1, 3, log_sweep(10, 1e7, 4)},
    // Secondary dots reversed: the output is inverted.
    {"transformer_with_reversed_secondary",
     {R(1, 2, 100), T(2, 0, 0, 3, 0.01, 0.5, 0.9), L(3, 4, 1e-3), R(4, 0, 50)},
     1, 4, lin_sweep(100, 10100, 250)},
    {"opamp_inverting_amplifier_with_pole",
     {R(1, 2, 1e4), R(2, 3, 1e5), C(2, 3, 1e-10), A(0, 2, 3, 0, 1e5, 75, 10), R(3, 0, 2000)},
     1, 3, log_sweep(1, 1e7, 3)},
    // An output port between two nodes, neither of them common.
    {"opamp_with_floating_output_port",
     {R(1, 2, 1000), R(2, 0, 1e4), A(2, 0, 3, 4, 10, 100, 1e4), R(3, 4, 1000), R(4, 0, 100),
      R(3, 0, 1e4)},
     1, 3, log_sweep(100, 1e7, 4)},
    {"opamp_sallen_key_lowpass",
     {R(1, 2, 1e4), R(2, 3, 1e4), C(2, 4, 2.2e-8), C(3, 0, 1e-8), A(3, 4, 4, 0, 1e5, 75, 10)},
     1, 4, log_sweep(10, 1e6, 5)},
    {"bipolar_common_emitter_with_bypass_and_miller_capacitance",
     {R(1, 2, 1000), C(2, 3, 1e-5), R(3, 0, 1e4), Q(3, 4, 5, 100, 26), R(4, 6, 100),
      R(6, 0, 1000), C(6, 0, 1e-4), R(5, 0, 4700), C(3, 5, 1e-11), C(5, 7, 1e-5), R(7, 0, 1e4)},
     1, 7, log_sweep(1, 1e7, 4)},
    {"fet_common_source_into_source_follower",
     {R(1, 2, 1000), C(2, 3, 1e-7), R(3, 0, 1e6), J(3, 4, 5, 4e-3), R(4, 0, 500),
      R(5, 0, 1e4), J(5, 6, 0, 1e-2), R(6, 0, 1000), C(3, 5, 3e-12)},
     1, 6, log_sweep(10, 1e8, 3)},
    // Every multiple of 10 MHz is a quarter or half wave of the line.
    {"mismatched_line",
     {R(1, 2, 10), X(2, 0, 3, 0, 50, 1e7), R(3, 0, 200)},
     1, 3, lin_sweep(1e6, 4e7, 1e6), {1e7, 2e7, 3e7, 4e7}},
    // At the lowest frequencies the lines are far shorter than the sine floor.
    {"shorted_and_open_stubs_on_a_line",
     {R(1, 2, 50), S(2, 0, 50, 3e6), X(2, 0, 3, 0, 75, 1.7e7), O(3, 0, 100, 5.3e6),
      R(3, 4, 10), R(4, 0, 100)},
     1, 4, log_sweep(1, 1e8, 4), {1, 1.77828, 3.16228, 5.62341, 10}},
    // All 20 nodes: minors of 19 x 19.
    {"twenty_nodes_of_every_lumped_kind",
     {R(1, 2, 100), C(2, 0, 1e-8), L(2, 3, 1e-3), C(3, 0, 1e-8), R(3, 4, 1000), C(4, 0, 1e-9),
      J(4, 0, 5, 1e-3), R(5, 0, 1e4), T(5, 0, 6, 7, 1e-2, 2, 0.95), R(6, 7, 1e4),
      R(7, 0, 1000), C(6, 8, 1e-7), R(8, 0, 1e4), A(8, 9, 10, 0, 1e5, 75, 10),
      R(10, 9, 9000), R(9, 0, 1000), R(10, 11, 1000), C(11, 0, 1e-8), R(11, 12, 1000),
      C(12, 0, 1e-9), L(12, 13, 1e-2), C(13, 0, 1e-9), R(13, 14, 500),
      Q(14, 15, 16, 150, 13), R(15, 0, 220), R(16, 0, 4700), C(16, 17, 1e-6), R(17, 0, 1e4),
      R(17, 18, 1000), C(18, 0, 1e-9), R(18, 19, 1000), L(19, 20, 1e-3), R(20, 0, 1000)},
     1, 20, log_sweep(10, 1e6, 4)},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Oracle, Circuits, ::testing::ValuesIn(cases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Oracle, ngspice_is_installed) {
    EXPECT_FALSE(ngspice_program().empty())
        << "ngspice is missing: the results cannot be checked (apt-get install ngspice)";
}

} // namespace
} // namespace zest::oracle
