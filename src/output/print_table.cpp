#include "output/print_table.h"

#include <cmath>

#include "forms/format.h"
#include "output/decibels.h"
#include "output/result_writer.h"

namespace zest {

std::string print_heading(bool for_file) {
    // Each heading ends two columns right of the number below it.
    const int wide = for_file ? 12 : 16;
    return pad_left("FREQUENCY", wide) + pad_left("GAIN V/V", wide) + pad_left("DB", 10) +
           pad_left("PHASE", 10) + pad_left("DELAY", 12) + pad_left("PERIOD", 12);
}

std::string print_row(Real gain, Real phase, Real freq) {
    std::string row;
    print_row_into(row, gain, phase, freq);
    return row;
}

void print_row_into(std::string& row, Real gain, Real phase, Real freq) {
    // 14 + 2 + 14 + 2 = 32 characters so far; a full row adds
    // 8 + 2 + 8 + 2 + 10 + 2 + 10 = 42, 74 in all. The fields are written in
    // place in the room of `row`, which is made once: a field that a
    // three-digit exponent or Inf widens never passes sci_room.
    constexpr int fields = 6;
    row.resize(fields * (sci_room + 2));
    char* const start = row.data();
    char* p = put_sci(start, freq, 14);
    const auto blanks = [&p] {
        *p++ = ' ';
        *p++ = ' ';
    };
    blanks();
    p = put_sci(p, gain, 14);
    blanks();
    if (gain > 0) { // else no logarithm: the row stops here
        const Real db = decibels_of(gain);
        // The product 360 x freq first, then the phase divided by it: the
        // delay carries the sign of the phase.
        const Real delay = phase / (360 * freq);
        const Real period = 1 / freq;
        p = put_sci(p, db, 8);
        blanks();
        p = put_sci(p, phase, 8);
        blanks();
        p = put_sci(p, delay, 10);
        blanks();
        p = put_sci(p, period, 10);
    }
    row.resize(static_cast<std::size_t>(p - start));
}

void print_header(Zest& z) {
    write_result(z, z.printfile, print_heading(false), print_heading(true));
}

void print_line(Zest& z, Real gain, Real phase, Real freq) {
    print_row_into(z.row, gain, phase, freq);
    write_result_row(z, z.printfile, z.row);
}

} // namespace zest
