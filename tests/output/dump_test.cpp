#include "output/dump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "circuit/store.h"
#include "platform/platform.h"
#include "shell/settings.h"
#include "shell/zest.h"

namespace {

struct DumpBench {
    std::istringstream kbd;
    std::ostringstream screen;
    zest::Platform io{kbd, screen, false, {}, std::filesystem::temp_directory_path()};
    zest::Zest z{io};
    DumpBench() { zest::make_templates(z.settings); }
};

const std::string matrix_heading = " row   col    1/resistance     capacitance    1/inductance";
const std::string line_heading =
    "  I     type   sig_in  shld_in  sig_out shld_out   admittance   1/4_wave_freq";
const std::string zeros = "   0.0000000E+00   0.0000000E+00   0.0000000E+00";

TEST(DumpCircuit, empty_circuit_after_a_restart) {
    DumpBench b;
    zest::clear_store(b.z.circuit, b.z.settings);
    zest::dump_circuit(b.z);
    EXPECT_EQ(b.screen.str(), "DUMP     highnode  =  1\n"
                              "\n" +
                                  matrix_heading + "\n" + "    0    0" + zeros + "\n" +
                                  "    0    1" + zeros + "\n" + "    1    0" + zeros + "\n" +
                                  "    1    1" + zeros + "\n" + line_heading + "\n" +
                                  "  1    empty\n");
    EXPECT_EQ(matrix_heading.size(), 58U);
    EXPECT_EQ(line_heading.size(), 77U);
}

TEST(DumpCircuit, resistor_of_1_kohm_between_0_and_1) {
    zest::Settings s;
    zest::Circuit c;
    zest::stamp4(s, 1 / 1000.0, 0, 1, 0, 1, c.gmat);
    const auto lines = zest::dump_lines(s, c);
    ASSERT_EQ(lines.size(), 9U);
    EXPECT_EQ(lines[3], "    0    0   1.0000000E-03   0.0000000E+00   0.0000000E+00");
    EXPECT_EQ(lines[4], "    0    1  -1.0000000E-03   0.0000000E+00   0.0000000E+00");
    EXPECT_EQ(lines[5], "    1    0  -1.0000000E-03   0.0000000E+00   0.0000000E+00");
    EXPECT_EQ(lines[6], "    1    1   1.0000000E-03   0.0000000E+00   0.0000000E+00");
}

TEST(DumpCircuit, matrix_lines_run_row_by_row_over_nodes_0_to_highnode) {
    zest::Settings s;
    zest::Circuit c;
    s.highnode = 2;
    c.gmat[1][2] = 1;
    c.cmat[2][0] = 1e-6;
    c.lmat[0][1] = -2.5e3;
    const auto lines = zest::dump_lines(s, c);
    ASSERT_EQ(lines.size(), 3U + 9U + 2U);
    EXPECT_EQ(lines[0], "DUMP     highnode  =  2");
    const std::vector<std::string> pairs = {"    0    0", "    0    1", "    0    2",
                                            "    1    0", "    1    1", "    1    2",
                                            "    2    0", "    2    1", "    2    2"};
    for (std::size_t n = 0; n < pairs.size(); ++n)
        EXPECT_EQ(lines[3 + n].substr(0, 10), pairs[n]) << n;
    EXPECT_EQ(lines[4], "    0    1   0.0000000E+00   0.0000000E+00  -2.5000000E+03");
    EXPECT_EQ(lines[8], "    1    2   1.0000000E+00   0.0000000E+00   0.0000000E+00");
    EXPECT_EQ(lines[9], "    2    0   0.0000000E+00   1.0000000E-06   0.0000000E+00");
    EXPECT_EQ(lines[12], line_heading);
}

zest::LineRecord line_record(std::uint8_t type, zest::NodeNumber sig_in, zest::NodeNumber shld_in,
                             zest::NodeNumber sig_out, zest::NodeNumber shld_out,
                             zest::Real admittance, zest::Real qw_freq) {
    zest::LineRecord r;
    r.type = type;
    r.sig_in = sig_in;
    r.shld_in = shld_in;
    r.sig_out = sig_out;
    r.shld_out = shld_out;
    r.admittance = admittance;
    r.qw_freq = qw_freq;
    return r;
}

// The line table part of the listing: the rows after the line heading.
std::vector<std::string> line_rows(const zest::Settings& s, const zest::Circuit& c) {
    const auto lines = zest::dump_lines(s, c);
    const auto size = static_cast<std::size_t>((s.highnode + 1) * (s.highnode + 1));
    return {lines.begin() + static_cast<long>(4 + size), lines.end()};
}

TEST(DumpCircuit, one_line_record_then_the_end_record) {
    zest::Settings s;
    zest::Circuit c;
    s.highnode = 2;
    c.linetab[1] = line_record(zest::line_trans, 1, 0, 2, 0, 0.02, 1000000);
    c.nextline = 2;
    EXPECT_EQ(line_rows(s, c),
              (std::vector<std::string>{
                  "  1    trans        1        0        2        0  2.00000E-02  1.000000000E+06",
                  "  2    empty"}));
}

TEST(DumpCircuit, stub_type_names) {
    zest::Settings s;
    zest::Circuit c;
    s.highnode = 3;
    c.linetab[1] = line_record(zest::line_open, 3, 0, 0, 0, 0.01, 2.5e8);
    c.linetab[2] = line_record(zest::line_short, 2, 1, 0, 0, 1 / 75.0, 123456789);
    c.nextline = 3;
    EXPECT_EQ(line_rows(s, c),
              (std::vector<std::string>{
                  "  1     open        3        0        0        0  1.00000E-02  2.500000000E+08",
                  "  2    short        2        1        0        0  1.33333E-02  1.234567890E+08",
                  "  3    empty"}));
}

TEST(DumpCircuit, full_line_table_ends_with_record_20) {
    for (int nextline : {21, 22, 127}) {
        SCOPED_TRACE(nextline);
        zest::Settings s;
        zest::Circuit c;
        s.highnode = 2;
        for (std::size_t k = 1; k <= 20; ++k)
            c.linetab[k] = line_record(zest::line_trans, 1, 0, 2, 0, 0.02, 1e6);
        c.nextline = nextline;
        const auto rows = line_rows(s, c);
        ASSERT_EQ(rows.size(), 20U);
        EXPECT_EQ(rows.back(),
                  " 20    trans        1        0        2        0  2.00000E-02  1.000000000E+06");
        for (const std::string& row : rows) EXPECT_EQ(row.find("empty"), std::string::npos);
    }
}

} // namespace
