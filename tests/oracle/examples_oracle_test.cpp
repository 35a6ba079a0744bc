// The example circuits checked against ngspice: each is replayed, its
// unrounded gain and phase compared with ngspice's at the example's
// frequencies, and every row of its golden screen checked against the marks
// that ngspice's values give.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "examples/replay.h"
#include "oracle/oracle.h"

namespace zest::oracle {
namespace {

// The points at which an example's line has its sine or cosine floored.
const std::map<std::string, std::vector<Real>> line_floors = {
    // The notch itself: the stub is exactly a quarter wave long at 10 MHz.
    {"notch", {1e7}},
};

// The plot rows of a golden screen: the lines after "ANALYZE " and the
// seven heading lines.
std::vector<std::string> plot_rows(const std::string& golden) {
    const auto lines = testing::screen_lines(golden);
    std::vector<std::string> rows;
    std::size_t i = 0;
    while (i < lines.size() && lines[i] != "ANALYZE ") ++i;
    for (i += 8; i < lines.size(); ++i) rows.push_back(lines[i]);
    return rows;
}

// Strip position (1-based) of a value on a scale from `low` at position 1 to
// `high` at plotwidth + 1, rounded as the chart rounds; 0 and plotwidth + 2
// stand for below and above the strip.
int position_of(Real value, Real low, Real high, int plotwidth) {
    const Real x = plotwidth * (value - low) / (high - low) + 1.5;
    if (!(x >= 1)) return 0;
    if (x >= plotwidth + 2) return plotwidth + 2;
    return static_cast<int>(x);
}

// The positions a mark may take for ngspice's value within the tolerances:
// the chart rounds, so a value close to a boundary may fall on either side.
struct Span {
    int low;
    int high;
    bool contains(int p) const { return p >= low && p <= high; }
};

Span gain_span(const Settings& s, Real gain) {
    const auto scaled = [&](Real g) { return s.ysca ? 20 * std::log10(g) : g; };
    const Real lo = scaled(gain * (1 - gain_tolerance));
    const Real hi = scaled(gain * (1 + gain_tolerance));
    // Off the strip the chart shows "E" at the nearer edge.
    const auto clamp = [&](int p) { return std::clamp(p, 1, s.plotwidth + 1); };
    return {clamp(position_of(lo, s.ymin, s.ymax, s.plotwidth)),
            clamp(position_of(hi, s.ymin, s.ymax, s.plotwidth))};
}

std::vector<Span> phase_spans(const Settings& s, Real phase) {
    std::vector<Span> spans;
    // Near +-180 the two sides of the cut are the same phase.
    for (const Real p : {phase, phase - 360, phase + 360}) {
        const Real lo = std::max<Real>(p - phase_tolerance, -180);
        const Real hi = std::min<Real>(p + phase_tolerance, 180);
        if (lo <= hi)
            spans.push_back(
                {position_of(lo, -200, 200, s.plotwidth), position_of(hi, -200, 200, s.plotwidth)});
    }
    return spans;
}

// At a line floor the gain is checked only for lying off the strip: there
// both give a notch, whose phase is undefined (ngspice's exact zero has
// whatever angle its rounding leaves; the program's floored line has +-90).
void check_row(const std::string& row, const Settings& s, const Point& spice, int line,
               bool at_floor) {
    SCOPED_TRACE("row " + std::to_string(line) + ": " + row);
    constexpr std::size_t prefix = 13; // scaled frequency, unit, blanks
    ASSERT_EQ(row.size(), prefix + static_cast<std::size_t>(s.plotwidth) + 1);
    const std::string strip = row.substr(prefix);
    const auto phase_at = strip.find('P');
    ASSERT_NE(phase_at, std::string::npos);
    const int phase_position = static_cast<int>(phase_at) + 1;
    const auto gain_at = strip.find_first_of("GE");
    const int gain_position =
        gain_at == std::string::npos ? phase_position : static_cast<int>(gain_at) + 1;

    bool phase_ok = at_floor;
    for (const Span& span : phase_spans(s, spice.phase)) phase_ok |= span.contains(phase_position);
    EXPECT_TRUE(phase_ok) << "phase mark at " << phase_position << ", ngspice " << spice.phase;

    const Span g = gain_span(s, spice.gain);
    EXPECT_TRUE(g.contains(gain_position))
        << "gain mark at " << gain_position << ", ngspice " << spice.gain << " V/V gives " << g.low
        << ".." << g.high;
    if (gain_at != std::string::npos) {
        const Real scaled = s.ysca ? 20 * std::log10(spice.gain) : spice.gain;
        const bool off_strip = scaled < s.ymin || scaled > s.ymax;
        const char mark = strip[gain_at];
        // "E" exactly when the gain is off the strip by more than half a step.
        const int raw = position_of(scaled, s.ymin, s.ymax, s.plotwidth);
        if (raw < 1 || raw > s.plotwidth + 1) {
            EXPECT_EQ(mark, 'E');
        }
        if (!off_strip) {
            EXPECT_EQ(mark, 'G');
        }
    }
}

TEST(ExampleOracle, every_example_and_its_golden_rows_agree_with_ngspice) {
    const auto examples = testing::example_files();
    ASSERT_GE(examples.size(), 9u);
    for (const auto& example : examples) {
        const std::string name = example.stem().string();
        SCOPED_TRACE(name);
        const auto r = testing::replay_example(example);
        ASSERT_EQ(r.status, 0);
        const Settings& s = r.state->settings;
        const auto frequencies = sweep_frequencies(s);
        const auto ours = zest_points(*r.state, frequencies);
        const Netlist elements = elements_of_command_file(testing::read_text(example));
        const auto spice = ngspice_points(elements, s.innode, s.outnode, frequencies);
        ASSERT_EQ(spice.size(), frequencies.size());
        const auto a = compare_points(name, ours, spice, &r.state->circuit);
        const auto floors = line_floors.find(name);
        EXPECT_EQ(a.excluded, floors == line_floors.end() ? std::vector<Real>{} : floors->second);

        // The golden rows, one per frequency, each with the marks ngspice's values give.
        const auto rows = plot_rows(testing::read_text(testing::golden_file(example)));
        ASSERT_EQ(rows.size(), spice.size()) << "golden rows and frequencies";
        for (std::size_t i = 0; i < rows.size(); ++i)
            check_row(rows[i], s, spice[i], static_cast<int>(i) + 1,
                      line_floor_acts(r.state->circuit, spice[i].f));
    }
}

} // namespace
} // namespace zest::oracle
