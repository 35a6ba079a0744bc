#include "output/dump.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "forms/format.h"
#include "platform/console.h"

namespace zest {

namespace {

// Indexed by the line record's type code; each name begins with a blank.
constexpr std::array<std::string_view, 4> line_type_names = {" empty", " trans", " open", " short"};

std::string_view line_type_name(std::uint8_t type) {
    return type < line_type_names.size() ? line_type_names[type] : std::string_view(" ?");
}

} // namespace

std::vector<std::string> dump_lines(const Settings& s, const Circuit& c) {
    std::vector<std::string> lines;
    lines.push_back("DUMP     highnode  =  " + format_int(s.highnode, 0));
    lines.emplace_back();
    // 5 + 5 + 16 + 16 + 16 = 58 characters; each number below ends in the
    // column of its heading.
    lines.push_back(pad_left("row ", 5) + pad_left("col", 5) + pad_left("1/resistance", 16) +
                    pad_left("capacitance", 16) + pad_left("1/inductance", 16));
    // Entries never raise highnode past the last node; the bound only keeps
    // the indices inside the matrices.
    const int last_node = std::min<int>(s.highnode, max_node);
    for (int i = 0; i <= last_node; ++i) {
        for (int j = 0; j <= last_node; ++j) {
            const auto ui = static_cast<std::size_t>(i);
            const auto uj = static_cast<std::size_t>(j);
            lines.push_back(format_int(i, 5) + format_int(j, 5) + "  " +
                            format_sci(c.gmat[ui][uj], 14) + "  " + format_sci(c.cmat[ui][uj], 14) +
                            "  " + format_sci(c.lmat[ui][uj], 14));
        }
    }
    // The last two headings are longer than their fields of 8 and are
    // written whole: 77 characters.
    lines.push_back(char_field('I', 3) + pad_left("type", 9) + pad_left("sig_in", 9) +
                    pad_left("shld_in", 9) + pad_left("sig_out", 9) + pad_left("shld_out", 9) +
                    "   admittance" + "   1/4_wave_freq");
    const int last_record = std::min(c.nextline, line_capacity);
    for (int k = 1; k <= last_record; ++k) {
        const LineRecord& r = c.linetab[static_cast<std::size_t>(k)];
        std::string row = format_int(k, 3) + pad_left(line_type_name(r.type), 9);
        if (r.type != line_empty) {
            row += format_int(r.sig_in, 9) + format_int(r.shld_in, 9) + format_int(r.sig_out, 9) +
                   format_int(r.shld_out, 9) + " " + format_sci(r.admittance, 12) + " " +
                   format_sci(r.qw_freq, 16);
        }
        lines.push_back(row);
    }
    return lines;
}

void dump_circuit(Zest& z) {
    for (const std::string& line : dump_lines(z.settings, z.circuit)) write_line(z.io, line);
}

} // namespace zest
