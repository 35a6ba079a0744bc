// Whole analyses through the menu: the sweep's frequencies, its rows and
// pauses, and the rows of circuits whose answer is known in closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <sstream>
#include <string>
#include <vector>

#include "shell/main_loop.h"
#include "support/session.h"
#include "support/test_circuit.h"
#include "support/text.h"

namespace zest::testing {
namespace {

constexpr Real pi = 3.14159265358979323846;
constexpr std::string_view menu_first_line = "ENTER ELEMENT TYPE OR COMMAND USING  CODE AS SHOWN ";
const std::string print_heading =
    "       FREQUENCY        GAIN V/V        DB     PHASE       DELAY      PERIOD";

// The lines that the n-th analysis of a session wrote (n from 1): from the
// line after "ANALYZE " up to the menu that follows it.
std::vector<std::string> analysis_output(const std::string& screen, int n = 1) {
    std::size_t at = 0;
    for (int k = 0; k < n; ++k) {
        at = screen.find("ANALYZE \n", at);
        if (at == std::string::npos) {
            ADD_FAILURE() << "no analysis " << n;
            return {};
        }
        at += 9;
    }
    const auto end = screen.find(menu_first_line, at);
    if (end == std::string::npos) ADD_FAILURE() << "no menu after analysis " << n;
    return screen_lines(screen.substr(at, end == std::string::npos ? end : end - at));
}

// A strip of the chart: "|" and ten groups of tick - 1 fill characters and a
// "+", dashes on every fifth row, with marks put in at 1-based positions.
std::string strip(int tick, int line, std::vector<std::pair<int, char>> marks) {
    std::string s = "|";
    for (int g = 0; g < 10; ++g) {
        s.append(static_cast<std::size_t>(tick > 0 ? tick - 1 : 0), line % 5 == 0 ? '-' : '.');
        s += '+';
    }
    for (const auto& [pos, mark] : marks) s.at(static_cast<std::size_t>(pos - 1)) = mark;
    return s;
}

const std::vector<std::string> default_plot_heading = {
    std::string(38, ' ') + "GAIN",
    std::string(10, ' ') +
        " -50.00      -40.00      -30.00      -20.00      -10.00        0.00     ",
    std::string(16, ' ') + " -45.00      -35.00      -25.00      -15.00       -5.00     ",
    std::string(13, ' ') + "|" + std::string(60, '_'),
    std::string(38, ' ') + "PHASE",
    std::string(10, ' ') + " -200  -160  -120   -80   -40     0    40    80   120   160   200 ",
    std::string(13, ' ') + "|" + std::string(60, '_'),
};

// V(2)/V(1) of 1 kohm from node 1 to 2 and 1 uF from node 2 to common.
std::complex<Real> rc_lowpass(Real f) {
    return 1.0 / std::complex<Real>(1, two_pi * f * 1000 * 1e-6);
}

// The strip of a default chart row for a gain and phase: the gain from -50 dB
// at position 1 to 0 dB at 61, the phase from -200 at 1 to +200 at 61, each
// on the nearest position, halves upward; a gain off the scale is "E".
std::string default_strip(int line, std::complex<Real> h) {
    const Real db = 20 * std::log10(std::abs(h));
    const Real phase = std::arg(h) * 180 / pi;
    const Real g = 60 * (db + 50) / 50 + 1.5;
    const Real p = 60 * (phase + 200) / 400 + 1.5;
    // The closed form and the program's cofactors differ in the last digits;
    // a point this close to the edge of a position would not show which is right.
    EXPECT_GT(std::fabs(g - std::round(g)), 1e-4) << db;
    EXPECT_GT(std::fabs(p - std::round(p)), 1e-4) << phase;
    int gpos = static_cast<int>(std::trunc(g));
    char gmark = 'G';
    if (gpos < 1 || gpos > 61) {
        gpos = gpos < 1 ? 1 : 61;
        gmark = 'E';
    }
    return strip(6, line, {{gpos, gmark}, {static_cast<int>(std::trunc(p)), 'P'}});
}

TEST(SweepSession, rc_lowpass_plot_before_and_after_view) {
    const auto r = run_session("R\n1 2 1000\nC\n2 0 1e-6\nN\nV\nN\nP\n");
    ASSERT_EQ(r.status, 0);
    struct Run {
        Real fdel;
        std::vector<std::string> prefixes;
    };
    // Before any V the step is the start value 2.1544, so the tenth point
    // falls short of 100 kHz; after V it is 10^(1/3) and the tenth point lands
    // a few units in the last place above 100 kHz, and is still computed.
    const Run runs[] = {
        {2.1544,
         {" 100.000  hz ", " 215.440  hz ", " 464.144  hz ", " 999.952  hz ", "   2.154 khz ",
          "   4.641 khz ", "   9.999 khz ", "  21.542 khz ", "  46.410 khz ", "  99.986 khz "}},
        {std::exp(std::log(Real(10)) / 3),
         {" 100.000  hz ", " 215.443  hz ", " 464.159  hz ", "   1.000 khz ", "   2.154 khz ",
          "   4.642 khz ", "  10.000 khz ", "  21.544 khz ", "  46.416 khz ", " 100.000 khz "}},
    };
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const Run& run = runs[n - 1];
        const auto out = analysis_output(r.screen, n);
        ASSERT_EQ(out.size(), 7u + 10u);
        for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(out[i], default_plot_heading[i]) << i;
        Real f = 100;
        for (int line = 1; line <= 10; ++line) {
            EXPECT_EQ(out[static_cast<std::size_t>(6 + line)],
                      run.prefixes[static_cast<std::size_t>(line - 1)] +
                          default_strip(line, rc_lowpass(f)))
                << "row " << line;
            f *= run.fdel;
        }
    }
    // The circuit is the same after both analyses; each analysis ends with
    // its closing pause and the menu.
    const Zest& z = *r.state;
    EXPECT_EQ(z.circuit.gmat[1][2], -1e-3);
    EXPECT_EQ(z.circuit.cmat[2][2], 1e-6);
    EXPECT_EQ(z.settings.highnode, 2);
    EXPECT_EQ(z.settings.outnode, 2);
    EXPECT_EQ(r.pauses, (std::vector<int>{1000, 3000, 3000, 100, 3000, 100, 3000, 100}));
}

// Settings typed in one MODIFY dialogue, a circuit, then one analysis.
struct EdgeCase {
    const char* what;
    const char* circuit;           // element entries
    const char* settings;          // MODIFY lines before "none"
    std::vector<std::string> rows; // what follows the headings
};

TEST(SweepSession, edge_cases_of_the_sweep) {
    const std::string rc = "R\n1 2 1000\nC\n2 0 1e-6\n";
    const std::string one_gain = "   1.0000000E+00   0.0E+00   0.0E+00   0.000E+00   ";
    const std::vector<EdgeCase> cases = {
        {"fmin above fmax: headings and no row",
         rc.c_str(),
         "disp\nprn\nfmin\n1000\nfmax\n10\n",
         {}},
        {"fmin equal to fmax: one row",
         rc.c_str(),
         "disp\nprn\nfmin\n1000\nfmax\n1000\n",
         {" 1.0000000E+03   1.5717673E-01  -1.6E+01  -8.1E+01  -2.249E-04   1.000E-03"}},
        {"innode equal to outnode: gain 1",
         rc.c_str(),
         "disp\nprn\nout\n1\nfmin\n1000\nfmax\n1000\n",
         {" 1.0000000E+03" + one_gain + "1.000E-03"}},
        {"no element: the empty minors count as 1",
         "",
         "disp\nprn\nfmax\n100\n",
         {" 1.0000000E+02" + one_gain + "1.000E-02"}},
        {"numerator exactly 0 in the table",
         "R\n1 2 1000\nR\n3 0 1000\n",
         "disp\nprn\nfmax\n100\n",
         {" 1.0000000E+02   0.0000000E+00  "}},
        // The phase of a zero numerator is +90 degrees, the 90 carrying the
        // rounding of the constants: position 44.99..., so 44.
        {"numerator exactly 0 on the dB chart: E at position 1",
         "R\n1 2 1000\nR\n3 0 1000\n",
         "fmax\n100\n",
         {" 100.000  hz " + strip(6, 1, {{1, 'E'}, {44, 'P'}})}},
        {"a frequency beyond the unit table stays in ghz",
         "",
         "fmin\n1e12\nfmax\n1e12\n",
         {"1000.000 ghz " + strip(6, 1, {{61, 'G'}, {31, 'P'}})}},
        {"log step of exactly 1 does not advance",
         "",
         "disp\nprn\nfstp\n1e20\n",
         {" 1.0000000E+02" + one_gain + "1.000E-02",
          "frequency step does not advance, sweep ended"}},
        {"lin step too small to change f",
         "",
         "disp\nprn\nfsca\nlin\nfstp\n1e-6\nfmin\n1e12\nfmax\n2e12\n",
         {" 1.0000000E+12" + one_gain + "1.000E-12",
          "frequency step does not advance, sweep ended"}},
        // Width 200: plotwidth 180, tick 18, the chart simply longer.
        {"plotwidth above 120",
         "",
         "width\n200\nfmax\n100\n",
         {" 100.000  hz " + strip(18, 1, {{181, 'G'}, {91, 'P'}})}},
        // Width -30: plotwidth -40 draws as 0, both marks on position 1.
        {"negative plotwidth", "", "width\n-30\nfmax\n100\n", {" 100.000  hz P++++++++++"}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = run_session(std::string(c.circuit) + "M\n" + c.settings + "none\nN\nP\n");
        EXPECT_EQ(r.status, 0);
        const auto out = analysis_output(r.screen);
        const std::size_t headings = r.state->settings.disp ? 7 : 1;
        ASSERT_GE(out.size(), headings);
        if (!r.state->settings.disp) {
            EXPECT_EQ(out[0], print_heading);
        }
        EXPECT_EQ(std::vector<std::string>(out.begin() + static_cast<long>(headings), out.end()),
                  c.rows);
        // The closing pause comes whether or not a row was written.
        EXPECT_EQ(r.pauses, (std::vector<int>{1000, 3000, 3000, 100}));
    }
}

TEST(SweepSession, fmax_at_the_largest_real_sweeps_no_infinite_frequency) {
    const auto r = run_session("M\ndisp\nprn\nfmax\n1.7976931348623157e308\nnone\nN\nP\n");
    const auto out = analysis_output(r.screen);
    ASSERT_EQ(out.size(), 1u + 919u); // 100 Hz to 1e308 Hz, three points a decade
    // The next step overflows: the sweep ends after the last finite point.
    EXPECT_EQ(out.back().rfind(" 1.0000000E+308   1.0000000E+00", 0), 0u) << out.back();
}

TEST(SweepSession, negative_width_keeps_plotwidth_and_tick_as_computed) {
    const auto r = run_session("M\nwidth\n-30\nnone\nP\n");
    EXPECT_EQ(r.state->settings.plotwidth, -40);
    EXPECT_EQ(r.state->settings.tick, -4);
}

// A session run with a pause that notes how many rows of the analysis were
// on the screen when it was asked to wait.
struct PauseAt {
    int ms;
    std::size_t rows;
    bool operator==(const PauseAt&) const = default;
};

std::vector<PauseAt> pauses_with_rows(const std::string& keyboard, std::size_t headings) {
    TempFolder folder;
    std::istringstream kbd(keyboard);
    std::ostringstream screen;
    std::vector<std::pair<int, std::size_t>> at;
    Platform io{.keyboard = kbd,
                .screen = screen,
                .pause = [&](int ms) { at.emplace_back(ms, screen.str().size()); },
                .folder = folder.path()};
    EXPECT_EQ(run_zest(io), 0);
    const std::string text = screen.str();
    const auto start = text.find("ANALYZE \n");
    std::vector<PauseAt> result;
    for (const auto& [ms, size] : at) {
        std::size_t lines = 0;
        if (start != std::string::npos && size > start)
            for (std::size_t i = start + 9; i < size; ++i) lines += text[i] == '\n';
        result.push_back({ms, lines > headings ? lines - headings : 0});
    }
    return result;
}

TEST(SweepSession, sixty_points_pause_after_rows_23_and_47_and_at_the_end) {
    const auto pauses = pauses_with_rows(
        "R\n1 2 1000\nC\n2 0 1e-6\nM\nfsca\nlin\nfstp\n1\nfmin\n1\nfmax\n60\nnone\nN\nP\n", 7);
    EXPECT_EQ(pauses, (std::vector<PauseAt>{{1000, 0},
                                            {3000, 0},
                                            {3000, 23},
                                            {100, 23},
                                            {3000, 47},
                                            {100, 47},
                                            {3000, 60},
                                            {100, 60}}));
}

TEST(SweepSession, row_count_ends_at_32767) {
    struct Case {
        const char* fmax;
        bool capped;
    };
    for (const Case c : {Case{"40000", true}, Case{"32767", false}}) {
        SCOPED_TRACE(c.fmax);
        const auto r =
            run_session(std::string("M\ndisp\nprn\nfsca\nlin\nfstp\n1\nfmin\n1\nfmax\n") + c.fmax +
                        "\nnone\nN\nP\n");
        const auto out = analysis_output(r.screen);
        ASSERT_EQ(out.size(), 1u + 32767u + (c.capped ? 1u : 0u));
        EXPECT_EQ(out[32767].substr(0, 14), " 3.2767000E+04");
        if (c.capped) {
            EXPECT_EQ(out.back(), "sweep ended after 32767 points");
        }
        // A pause after rows 23, 47, ..., 32759, then the closing one.
        std::size_t long_pauses = 0;
        for (int ms : r.pauses) long_pauses += ms == 3000;
        EXPECT_EQ(long_pauses, 1u + 1365u + 1u);
        EXPECT_EQ(r.pauses.back(), 100);
    }
}

// 100 kohm in series, 1 nF to common after each, node 1 to node 12.
const RcLadder eleven_sections{11, 1e5, 1e-9};

TEST(SweepSession, eleven_section_ladder_is_down_3_db_at_its_corner) {
    // The corner by bisection on the closed form: the gain falls with f.
    Real lo = 0.1;
    Real hi = 1e4;
    for (int k = 0; k < 200; ++k) {
        const Real mid = std::sqrt(lo * hi);
        (std::abs(eleven_sections.gain(two_pi * mid)) > 1 / std::sqrt(2.0) ? lo : hi) = mid;
    }
    const std::string f = exact_text(lo);
    const auto r = run_session(eleven_sections.typed() + "M\ndisp\nprn\nfmin\n" + f + "\nfmax\n" +
                               f + "\nnone\nN\nP\n");
    ASSERT_EQ(r.state->settings.highnode, 12);
    const auto out = analysis_output(r.screen);
    ASSERT_EQ(out.size(), 2u);
    const Real gain = std::stod(out[1].substr(16, 14));
    EXPECT_NEAR(gain, 0.70710678, 1e-7);
    EXPECT_NEAR(gain, std::abs(eleven_sections.gain(two_pi * std::stod(out[1].substr(0, 14)))),
                1e-6);
}

TEST(SweepSession, phase_of_an_imaginary_numerator_over_a_negative_real_part) {
    // 1 uF from node 1 to 2 and -1 kohm from node 2 to common: the numerator
    // cofactor is purely imaginary and the denominator's real part negative,
    // V(2)/V(1) = jwC / (jwC - 1/1000).
    const auto r = run_session("C\n1 2 1e-6\nR\n2 0 -1000\nM\ndisp\nprn\nfmin\n10\nnone\nN\nP\n");
    const auto out = analysis_output(r.screen);
    ASSERT_EQ(out.size(), 1u + 13u);
    for (std::size_t i = 1; i < out.size(); ++i) {
        const std::string& row = out[i];
        SCOPED_TRACE(row);
        const Real f = std::stod(row.substr(0, 14));
        const std::complex<Real> jwc(0, two_pi * f * 1e-6);
        const std::complex<Real> h = jwc / (jwc - 1e-3);
        const Real expected = std::arg(h) * 180 / pi;
        EXPECT_NEAR(std::stod(row.substr(16, 14)), std::abs(h), 1e-7 * std::abs(h));
        // The delay keeps four digits of the phase.
        EXPECT_NEAR(std::stod(row.substr(52, 10)) * 360 * f, expected, 1e-3 * std::fabs(expected));
    }
}

} // namespace
} // namespace zest::testing
