#include "output/plot_chart.h"

#include <algorithm>
#include <cmath>

#include "forms/format.h"
#include "output/decibels.h"
#include "output/result_writer.h"

namespace zest {

namespace {

// The number of strip steps the chart draws with: a negative plotwidth draws
// as 0, whose strip is "|" and ten "+".
int strip_steps(const Settings& s) {
    return s.plotwidth > 0 ? s.plotwidth : 0;
}

struct Mark {
    int pos; // 1-based strip position
    char mark;
};

// Truncates x toward zero and keeps the result within positions 1 to last.
// The comparison is made on the full value, so a value any distance off the
// scale lands on the nearer edge.
Mark clamp_to_strip(Real x, int last, char inside) {
    const Real c = std::trunc(x);
    if (c < 1) return {1, 'E'};
    if (c > static_cast<Real>(last)) return {last, 'E'};
    return {static_cast<int>(c), inside};
}

Mark gain_mark(const Settings& s, Real gain) {
    const int steps = strip_steps(s);
    Real g = gain;
    if (s.ysca) {
        // A gain of exactly 0 has no logarithm; it shows as below the scale.
        if (gain == 0) return {1, 'E'};
        g = decibels_of(gain);
    }
    // The product steps x (g - ymin) first, then the division; adding 1.5
    // rounds to the nearest position with halves upward.
    const Real x = static_cast<Real>(steps) * (g - s.ymin) / (s.ymax - s.ymin) + 1.5;
    if (std::isnan(x)) return {steps + 1, 'E'}; // an undefined gain: "E" at the right edge
    return clamp_to_strip(x, steps + 1, 'G');
}

Mark phase_mark(const Settings& s, Real phase) {
    const int steps = strip_steps(s);
    // The quotient first, then the product. Phases of -180 to 180 land well
    // inside the strip; the clamp only guards values that cannot occur.
    const Real x = static_cast<Real>(steps) * ((phase + 200) / 400) + 1.5;
    if (std::isnan(x)) return {0, 'P'}; // no mark
    const Mark m = clamp_to_strip(x, steps + 1, 'P');
    return {m.pos, 'P'};
}

// Writes the mark only where the strip, the part of `row` from `start` on,
// has that position.
void place(std::string& row, std::size_t start, Mark m) {
    if (m.pos >= 1 && static_cast<std::size_t>(m.pos) <= row.size() - start)
        row[start + static_cast<std::size_t>(m.pos - 1)] = m.mark;
}

} // namespace

std::array<std::string, 7> plot_heading(const Settings& s) {
    const int half = s.width / 2; // truncates toward zero
    const Real step = (s.ymax - s.ymin) / 10;
    const int tick = s.tick;
    // With tick >= 4 each 7-character gain label starts at column
    // 11 + k x tick; with tick >= 6 each 5-character phase label occupies
    // columns 11 + k x tick to 15 + k x tick. Narrower ticks keep one blank.
    std::array<std::string, 7> h;
    h[0] = pad_left("GAIN", half + 2);
    h[1] = std::string(10, ' ');
    for (int i = 0; i <= 5; ++i) // even grid marks 0, 2, ..., 10
        h[1] += format_fixed(s.ymin + static_cast<Real>(2 * i) * step, 7, 2) +
                char_field(' ', 2 * tick - 7);
    h[2] = char_field(' ', tick + 10);
    for (int i = 0; i <= 4; ++i) // odd grid marks 1, 3, ..., 9
        h[2] += format_fixed(s.ymin + static_cast<Real>(2 * i + 1) * step, 7, 2) +
                char_field(' ', 2 * tick - 7);
    // The "|" stands in column 14, above strip position 1.
    const std::string rule =
        std::string(13, ' ') + "|" + std::string(static_cast<std::size_t>(strip_steps(s)), '_');
    h[3] = rule;
    h[4] = pad_left("PHASE", half + 3);
    h[5] = std::string(10, ' ');
    for (int i = 0; i <= 10; ++i) h[5] += format_int(40 * i - 200, 5) + char_field(' ', tick - 5);
    h[6] = rule;
    return h;
}

std::string plot_row(const Settings& s, Real gain, Real phase, Real freq, int line) {
    std::string row;
    plot_row_into(row, s, gain, phase, freq, line);
    return row;
}

void plot_row_into(std::string& row, const Settings& s, Real gain, Real phase, Real freq, int line) {
    const ScaledFrequency f = unit_scale(freq);
    const std::string& line_strip = line % 5 == 0 ? s.gridline : s.dotline;
    // Prefix of 13 characters: value 8, blank, unit 3, blank; then the strip.
    // All written in place in the room of `row`, made once (a value beyond
    // the unit table widens the prefix, never past fixed_room).
    row.resize(static_cast<std::size_t>(fixed_room) + 2 + f.suffix.size() + line_strip.size());
    char* const start = row.data();
    char* p = put_fixed(start, f.value, 8, 3);
    *p++ = ' ';
    p = std::copy(f.suffix.begin(), f.suffix.end(), p);
    *p++ = ' ';
    const auto strip = static_cast<std::size_t>(p - start);
    p = std::copy(line_strip.begin(), line_strip.end(), p);
    row.resize(static_cast<std::size_t>(p - start));
    place(row, strip, gain_mark(s, gain));
    place(row, strip, phase_mark(s, phase)); // after the gain: a shared position shows "P"
}

void plot_header(Zest& z) {
    for (const std::string& line : plot_heading(z.settings)) write_result(z, z.plotfile, line);
}

void plot_line(Zest& z, Real gain, Real phase, Real freq, int line) {
    plot_row_into(z.row, z.settings, gain, phase, freq, line);
    write_result_row(z, z.plotfile, z.row);
}

} // namespace zest
