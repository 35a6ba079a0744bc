// Circuits a user would build, entered through the menu and analysed by the
// program's own steps, checked against their closed forms.
//
// Tolerances. The direct checks compare the program's gain with the closed
// form to 1e-9 relative and its phase to 1e-7 degrees (1e-4 degrees where a
// line sits on a floor of its sine or cosine, which moves the angle by up to
// 1e-6 rad = 5.7e-5 degrees). The cofactors of these circuits of two or three
// nodes take a handful of roundings, so both figures are several orders above
// the arithmetic noise, and several below what a fault in a model would show:
// the follower's distance from unity is 1e-5, the factor beta/(beta + 1) is
// 1%, a floor of 1e-6 that is missing or has the wrong sign moves a stub by
// far more. The session checks read the printed table, whose gain has eight
// significant digits: 1e-7 relative.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "analysis/gain_phase.h"
#include "analysis/sweep_point.h"
#include "support/session.h"

namespace zest::testing {
namespace {

constexpr Real degrees = 180 / 3.14159265358979323846;

using Complex = std::complex<Real>;

// The circuit that typing `entries` at the menu builds.
std::unique_ptr<Zest> build(const std::string& entries) {
    auto r = run_session(entries + "P\n");
    EXPECT_EQ(r.screen.find("entry ignored"), std::string::npos);
    return std::move(r.state);
}

// Gain and phase from node `in` to node `out` at f, by the steps of one
// sweep point: tmat when lines exist, the two cofactors, their ratio.
GainPhase response(Zest& z, Real f, NodeNumber in, NodeNumber out) {
    const PointNodes nodes{z.settings.highnode, in, out};
    auto work = std::make_unique<SweepWork>();
    const Cofactors k = sweep_point(z.circuit, nodes, *work, two_pi * f);
    EXPECT_EQ(k.singular, 0) << "singular column";
    return gain_phase_of(k.nr, k.ni, k.dr, k.di);
}

// The phase of h in degrees as the program reports it: -180 excluded, +180
// included.
Real phase_of(Complex h) {
    const Real p = std::arg(h) * degrees;
    return p <= -180 ? p + 360 : p;
}

void expect_response(const GainPhase& got, Complex h, Real phase_tolerance = 1e-7) {
    EXPECT_NEAR(got.gain, std::abs(h), 1e-9 * std::abs(h));
    Real dp = got.phase - phase_of(h);
    if (dp > 180) dp -= 360; // +180 and -180 are the same angle
    if (dp < -180) dp += 360;
    EXPECT_NEAR(dp, 0.0, phase_tolerance) << got.phase << " against " << phase_of(h);
}

const Real audio[] = {10, 100, 1e3, 1e4, 1e5};

// A stage whose gain and phase from node 1 to node 2 are the same at every
// audio frequency.
void expect_flat_response(const char* entries, Real gain, Real phase) {
    auto z = build(entries);
    for (const Real f : audio) {
        SCOPED_TRACE(f);
        const GainPhase g = response(*z, f, 1, 2);
        EXPECT_NEAR(g.gain, gain, 1e-9 * gain);
        EXPECT_NEAR(g.phase, phase, 1e-7);
    }
}

TEST(Physics, op_amp_follower_has_unity_gain_within_one_over_its_open_loop_gain) {
    // Output fed back to the inverting input; 1 kohm loads the source.
    struct Case {
        const char* entries;
        Real break_freq; // 0: no pole
    };
    for (const Case& k : {Case{"R\n1 0 1000\nA\n1 2 2 0 1e5 75 10\n", 10},
                          Case{"R\n1 0 1000\nA\n1 2 2 0 1e5 75 0\n", 0}}) {
        SCOPED_TRACE(k.entries);
        auto z = build(k.entries);
        for (const Real f : audio) {
            SCOPED_TRACE(f);
            // The open-loop gain with its single pole, and the follower's
            // A/(1 + A).
            const Complex a = k.break_freq > 0 ? 1e5 / Complex(1, f / k.break_freq) : Complex(1e5);
            const Complex h = a / (1.0 + a);
            const GainPhase g = response(*z, f, 1, 2);
            expect_response(g, h);
            if (f <= 100) {
                EXPECT_NEAR(g.gain, 1.0, 2e-4);
                EXPECT_NEAR(g.phase, 0.0, 0.01);
            }
        }
    }
}

TEST(Physics, transistor_stages_invert_with_their_mid_band_gain) {
    struct Case {
        const char* what;
        const char* entries;
        Real gain; // magnitude; the stage inverts
    };
    const Real beta = 100, r_e = 26;
    const Case cases[] = {
        {"common emitter: beta/(beta+1) x RL/r_e", "Q\n1 0 2 100 26\nR\n2 0 2600\n",
         beta / (beta + 1) * 2600 / r_e},
        {"common emitter with 100 ohm in the emitter: RL/(r_e + RE)",
         "Q\n1 3 2 100 26\nR\n3 0 100\nR\n2 0 2600\n", beta / (beta + 1) * 2600 / (r_e + 100)},
        {"common source: gm x RL", "J\n1 0 2 5e-3\nR\n2 0 2000\nR\n1 0 1e6\n", 5e-3 * 2000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        expect_flat_response(k.entries, k.gain, 180);
    }
}

TEST(Physics, unloaded_transformer_secondary_is_k_times_n) {
    struct Case {
        const char* what;
        const char* entries;
        Real gain;
        Real phase;
    };
    const Case cases[] = {
        {"step up", "R\n1 0 50\nT\n1 0 2 0 1e-3 3 0.9\n", 0.9 * 3, 0},
        {"step down", "R\n1 0 50\nT\n1 0 2 0 1e-3 0.25 0.5\n", 0.5 * 0.25, 0},
        {"secondary ends exchanged: inverted", "R\n1 0 50\nT\n1 0 0 2 1e-3 3 0.9\n", 0.9 * 3, 180},
        {"coupling entered as 1 works as 0.9999", "R\n1 0 50\nT\n1 0 2 0 1e-3 2 1\n", 0.9999 * 2,
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        expect_flat_response(k.entries, k.gain, k.phase);
    }
}

// The electrical length of a line at f, as the program forms it.
Real angle(Real f, Real qw_freq) {
    return two_pi * f / (4 * qw_freq);
}

TEST(Physics, matched_line_is_flat_and_lags_by_its_length) {
    // 50 ohm line from node 1 to node 2, quarter wave at 1 MHz, 50 ohm load:
    // V2/V1 = exp(-j theta).
    auto z = build("X\n1 0 2 0 50 1e6\nR\n2 0 50\n");
    for (const Real f : {1e4, 1e5, 3.7e5, 1e6, 1.6e6, 2.5e6, 3.3e6}) {
        SCOPED_TRACE(f);
        const GainPhase g = response(*z, f, 1, 2);
        expect_response(g, std::polar(1.0, -angle(f, 1e6)), 1e-4);
    }
    const GainPhase quarter = response(*z, 1e6, 1, 2);
    EXPECT_NEAR(quarter.gain, 1.0, 1e-9);
    EXPECT_NEAR(quarter.phase, -90.0, 1e-4);
}

// The stub's input susceptance with the floors that keep it finite: the
// cosine and the sine of the angle are held at 1e-6 in magnitude, keeping
// their sign.
Real floored(Real x) {
    return std::fabs(x) < 1e-6 ? (x < 0 ? -1e-6 : 1e-6) : x;
}
Real open_stub(Real y0, Real theta) {
    return y0 * floored(std::sin(theta)) / floored(std::cos(theta));
}
Real shorted_stub(Real y0, Real theta) {
    return -y0 * floored(std::cos(theta)) / floored(std::sin(theta));
}

TEST(Physics, shorted_stub_passes_and_open_stub_notches_its_quarter_wave) {
    // 50 ohm from the source at node 1 to node 2; the stub, 50 ohm and a
    // quarter wave at 1 MHz, from node 2 to common: V2/V1 = G/(G + jB).
    struct Case {
        const char* what;
        const char* entries;
        Real (*susceptance)(Real, Real);
    };
    const Case cases[] = {
        {"shorted stub", "R\n1 2 50\nS\n2 0 50 1e6\n", shorted_stub},
        {"open stub", "R\n1 2 50\nO\n2 0 50 1e6\n", open_stub},
    };
    const Real g = 1 / 50.0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto z = build(k.entries);
        for (const Real f : {1e5, 5e5, 9e5, 1e6, 1.1e6, 1.5e6, 1.9e6}) {
            SCOPED_TRACE(f);
            const Complex h = g / Complex(g, k.susceptance(g, angle(f, 1e6)));
            expect_response(response(*z, f, 1, 2), h);
        }
    }
    // At an eighth wave either stub is a susceptance of magnitude Y0: the
    // divider is down to 1/sqrt(2), leading for the shorted stub.
    auto shorted = build(cases[0].entries);
    auto open = build(cases[1].entries);
    EXPECT_NEAR(response(*shorted, 5e5, 1, 2).gain, std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(response(*shorted, 5e5, 1, 2).phase, 45.0, 1e-7);
    EXPECT_NEAR(response(*open, 5e5, 1, 2).phase, -45.0, 1e-7);
    // At the quarter wave the shorted stub is almost open (Y0 x 1e-6), the
    // open stub almost a short (Y0 x 1e6).
    EXPECT_NEAR(response(*shorted, 1e6, 1, 2).gain, 1.0, 1e-9);
    EXPECT_NEAR(response(*open, 1e6, 1, 2).gain, 1e-6, 1e-9);
}

const std::string lin_sweep_to_1_9_mhz =
    "M\ndisp\nprn\nfsca\nlin\nfstp\n1e5\nfmin\n1e5\nfmax\n1.9e6\nnone\nN\n";

TEST(PhysicsSession, line_susceptance_is_worked_out_anew_at_every_frequency) {
    // A stub's gain changes with frequency, so a table left from an earlier
    // point would show in the rows; the matched line keeps its gain and its
    // delay of a quarter period of its quarter-wave frequency below 2 MHz.
    struct Case {
        const char* entries;
        Real (*susceptance)(Real, Real);
    };
    for (const Case& k : {Case{"R\n1 2 50\nS\n2 0 50 1e6\n", shorted_stub},
                          Case{"R\n1 2 50\nO\n2 0 50 1e6\n", open_stub}}) {
        SCOPED_TRACE(k.entries);
        const auto r = run_session(k.entries + lin_sweep_to_1_9_mhz + "P\n");
        const auto rows = table_rows(r.screen);
        ASSERT_EQ(rows.size(), 19u);
        Real f = 1e5;
        for (const std::string& row : rows) {
            SCOPED_TRACE(row);
            EXPECT_EQ(std::stod(row.substr(0, 14)), f);
            const Complex h = 0.02 / Complex(0.02, k.susceptance(0.02, angle(f, 1e6)));
            EXPECT_NEAR(std::stod(row.substr(16, 14)), std::abs(h), 1e-7 * std::abs(h));
            f += 1e5;
        }
    }
    const auto line = run_session("X\n1 0 2 0 50 1e6\nR\n2 0 50\n" + lin_sweep_to_1_9_mhz + "P\n");
    const auto rows = table_rows(line.screen);
    ASSERT_EQ(rows.size(), 19u);
    for (const std::string& row : rows) {
        SCOPED_TRACE(row);
        // Flat: the dB column shows only rounding, and the floor of the
        // cosine at 1 MHz (1/sqrt(1 + 1e-12), -4.3e-12 dB).
        EXPECT_EQ(row.substr(16, 14), " 1.0000000E+00");
        EXPECT_LT(std::fabs(std::stod(row.substr(32, 8))), 1e-10);
        EXPECT_EQ(row.substr(52, 10), "-2.500E-07");
    }
    EXPECT_EQ(rows[9].substr(0, 14), " 1.0000000E+06");
    EXPECT_EQ(rows[9].substr(42, 8), "-9.0E+01");
}

TEST(PhysicsSession, a_circuit_without_lines_after_a_clear_sees_no_susceptance) {
    // The stub is analysed, then the circuit cleared; the divider entered
    // next halves at every frequency.
    const auto r = run_session("R\n1 2 50\nS\n2 0 50 1e6\n" + lin_sweep_to_1_9_mhz +
                               "B\nR\n1 2 50\nR\n2 0 50\n" + lin_sweep_to_1_9_mhz + "P\n");
    const auto second = r.screen.find("CLEAR and RESTART");
    ASSERT_NE(second, std::string::npos);
    const auto rows = table_rows(r.screen, second);
    ASSERT_EQ(rows.size(), 19u);
    for (const std::string& row : rows)
        EXPECT_EQ(row.substr(16, 34), " 5.0000000E-01  -6.0E+00   0.0E+00") << row;
    for (const auto& matrix_row : r.state->circuit.tmat)
        for (const Real v : matrix_row) EXPECT_EQ(v, 0.0);
}

} // namespace
} // namespace zest::testing
