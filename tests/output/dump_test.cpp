/*
 * Checks the text that the dump writes for a circuit: a heading with the highest node, a row for
 * each pair of nodes, then the transmission line table. The first group of tests fills the
 * matrices and line records by hand and looks at the lines returned, so a failure there points at
 * the formatting. The last test types entries into a whole session, cuts the listing out of the
 * captured screen and also checks when the program paused. Both groups share the heading and zero
 * strings below, so a change of layout has to be made there as well as in the literal rows.
 */
#include "output/dump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "circuit/store.h"
#include "platform/platform.h"
#include "session/settings.h"
#include "session/zest.h"
#include "shell/main_loop.h"
#include "support/line_record.h"
#include "support/session.h"
#include "support/string_screen_state.h"

namespace {

using zest::testing::line_record;
using zest::testing::StringScreenState;

const std::string matrix_heading = " row   col    1/resistance     capacitance    1/inductance";
const std::string line_heading =
    "  I     type   sig_in  shld_in  sig_out shld_out   admittance   1/4_wave_freq";
// Three columns of 16 characters, meant to follow directly after the 10 characters of a node pair.
const std::string zeros = "   0.0000000E+00   0.0000000E+00   0.0000000E+00";

// Clearing the store leaves highnode at 1, so even an empty circuit lists 2 x 2 = 4 matrix rows.
// The whole screen is compared, which also pins the blank line and the final newline.
TEST(DumpCircuit, empty_circuit_after_a_restart) {
    StringScreenState b;
    zest::clear_store(b.z.circuit, b.z.settings);
    zest::dump_circuit(b.z);
    EXPECT_EQ(b.screen.str(), "DUMP     highnode  =  1\n"
                              "\n" +
                                  matrix_heading + "\n" + "    0    0" + zeros + "\n" +
                                  "    0    1" + zeros + "\n" + "    1    0" + zeros + "\n" +
                                  "    1    1" + zeros + "\n" + line_heading + "\n" +
                                  "  1    empty\n");
    // The matrix heading is as wide as a matrix row: two node numbers of 5 characters and three
    // values of 16 give 10 + 48 = 58.
    EXPECT_EQ(matrix_heading.size(), 58U);
    EXPECT_EQ(line_heading.size(), 77U);
}

TEST(DumpCircuit, resistor_of_1_kohm_between_0_and_1) {
    zest::Settings s;
    zest::Circuit c;
    // A conductance g between nodes 0 and 1 appears as +g at (0,0) and (1,1) and as -g at (0,1)
    // and (1,0); here g = 1/1000, printed as 1.0000000E-03.
    zest::stamp4(s, 1 / 1000.0, 0, 1, 0, 1, c.gmat);
    const auto lines = zest::dump_lines(s, c);
    // Three opening lines, four matrix rows, the line heading and the end record make 9. The count
    // is asserted first because the checks below index into the list.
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
    // One value in each matrix, each at an unsymmetrical position, so that swapped indices or
    // swapped columns would show.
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

// The line table part of the listing: the rows after the line heading.
std::vector<std::string> line_rows(const zest::Settings& s, const zest::Circuit& c) {
    const auto lines = zest::dump_lines(s, c);
    // Nodes count from 0, so the matrix part has (highnode + 1) squared rows. Adding the three
    // opening lines and the line heading gives the offset of the first table row: 4 + 9 = 13 for
    // highnode 2.
    const auto size = static_cast<std::size_t>((s.highnode + 1) * (s.highnode + 1));
    return {lines.begin() + static_cast<long>(4 + size), lines.end()};
}

TEST(DumpCircuit, one_line_record_then_the_end_record) {
    zest::Settings s;
    zest::Circuit c;
    s.highnode = 2;
    c.linetab[1] = line_record(zest::line_trans, 1, 0, 2, 0, 0.02, 1000000);
    // Records start at slot 1 and nextline is the first free slot, which the listing shows as
    // "empty". It must be set by hand here, since filling linetab directly does not move it.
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
    // 1/75 does not end in decimal, so this row also checks rounding to five decimals, while
    // 123456789 uses nearly all the digits of the frequency column.
    c.linetab[2] = line_record(zest::line_short, 2, 1, 0, 0, 1 / 75.0, 123456789);
    c.nextline = 3;
    EXPECT_EQ(line_rows(s, c),
              (std::vector<std::string>{
                  "  1     open        3        0        0        0  1.00000E-02  2.500000000E+08",
                  "  2    short        2        1        0        0  1.33333E-02  1.234567890E+08",
                  "  3    empty"}));
}

TEST(DumpCircuit, full_line_table_ends_with_record_20) {
    // With 20 records nextline is 21, just past the last slot; the larger values check that the
    // listing still stops at record 20 and prints no end record.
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

// What D showed in a typed session, and the pauses with the length of the
// screen at each.
struct DumpSession {
    std::vector<std::string> listing; // from the DUMP line to the menu after it
    std::vector<std::pair<int, std::size_t>> pauses;
    std::size_t listing_end = 0; // screen length at the end of the listing
    zest::Circuit circuit;
};

DumpSession run_dump(const std::string& typed) {
    zest::testing::TempFolder folder;
    std::istringstream kbd(typed);
    std::ostringstream screen;
    DumpSession d;
    // The pause callback records instead of waiting, so the test runs at full speed. The screen
    // length stored with each pause tells later what had already been written at that moment.
    zest::Platform io{.keyboard = kbd,
                      .screen = screen,
                      .pause = [&](int ms) { d.pauses.emplace_back(ms, screen.str().size()); },
                      .folder = folder.path()};
    zest::Zest z(io);
    EXPECT_EQ(zest::run_zest(z), 0);
    d.circuit = z.circuit;
    const std::string text = screen.str();
    const auto start = text.find("DUMP     highnode");
    if (start == std::string::npos) return d; // no D in this session
    // The search begins at the dump because the menu prompt has already been on the screen before
    // D was typed; a search from the top would find that earlier one.
    d.listing_end = text.find("ENTER ELEMENT TYPE", start);
    d.listing = zest::testing::screen_lines(text.substr(start, d.listing_end - start));
    return d;
}

// Rows run row by row, so the pair (i, j) is at index i * (highnode + 1) + j, which callers use to
// replace single rows.
std::vector<std::string> zero_matrix_lines(int highnode) {
    std::vector<std::string> lines;
    for (int i = 0; i <= highnode; ++i)
        for (int j = 0; j <= highnode; ++j)
            lines.push_back(std::string(4, ' ') + std::to_string(i) + std::string(4, ' ') +
                            std::to_string(j) + zeros); // nodes below 10
    return lines;
}

std::vector<std::string> listing(int highnode, std::vector<std::string> matrix_lines,
                                 const std::vector<std::string>& line_rows) {
    std::vector<std::string> lines = {"DUMP     highnode  =  " + std::to_string(highnode), "",
                                      matrix_heading};
    lines.insert(lines.end(), matrix_lines.begin(), matrix_lines.end());
    lines.push_back(line_heading);
    lines.insert(lines.end(), line_rows.begin(), line_rows.end());
    return lines;
}

TEST(DumpSession, listings_of_entered_circuits_then_the_menu_pause) {
    struct Case {
        const char* what;
        const char* typed; // entries before D
        std::vector<std::string> expected;
    };
    std::vector<std::string> resistor = zero_matrix_lines(1);
    resistor[0] = "    0    0   1.0000000E-03   0.0000000E+00   0.0000000E+00";
    resistor[1] = "    0    1  -1.0000000E-03   0.0000000E+00   0.0000000E+00";
    resistor[2] = "    1    0  -1.0000000E-03   0.0000000E+00   0.0000000E+00";
    resistor[3] = "    1    1   1.0000000E-03   0.0000000E+00   0.0000000E+00";
    // The typed line value is shown as its reciprocal: 50 becomes 2.00000E-02 and 75 becomes
    // 1.33333E-02. B empties the circuit and brings highnode back to 1, but the last case shows
    // that it leaves old output nodes in the slot: 2 and 3 reappear under the stub, and node 3
    // does not raise highnode.
    const Case cases[] = {
        {"empty circuit after a restart", "R\n1 3 1000\nX\n1 0 2 0 50 1e6\nB\n",
         listing(1, zero_matrix_lines(1), {"  1    empty"})},
        {"1 kohm between nodes 0 and 1", "R\n0 1 1000\n", listing(1, resistor, {"  1    empty"})},
        {"a transmission line and its end record", "X\n1 0 2 0 50 1e6\n",
         listing(2, zero_matrix_lines(2),
                 {"  1    trans        1        0        2        0  2.00000E-02  1.000000000E+06",
                  "  2    empty"})},
        {"a stub in a slot never used shows output nodes 0", "S\n3 0 50 1e8\n",
         listing(3, zero_matrix_lines(3),
                 {"  1    short        3        0        0        0  2.00000E-02  1.000000000E+08",
                  "  2    empty"})},
        {"a stub in the slot of a discarded line shows its old output nodes",
         "X\n1 0 2 3 50 1e6\nB\nS\n1 0 75 2e6\n",
         listing(1, zero_matrix_lines(1),
                 {"  1    short        1        0        2        3  1.33333E-02  2.000000000E+06",
                  "  2    empty"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DumpSession d = run_dump(std::string(c.typed) + "D\nP\n");
        EXPECT_EQ(d.listing, c.expected);
        // Start-up message and banner, then 3000 and 100 ms once the listing
        // is on the screen and before the menu comes back.
        ASSERT_EQ(d.pauses.size(), 4u);
        EXPECT_EQ(d.pauses[0].first, 1000);
        EXPECT_EQ(d.pauses[1].first, 3000);
        // Equal screen lengths at both pauses prove that nothing was written between them, and
        // that the listing was complete before the first.
        EXPECT_EQ(d.pauses[2], std::make_pair(3000, d.listing_end));
        EXPECT_EQ(d.pauses[3], std::make_pair(100, d.listing_end));
        // The listing changes nothing.
        const DumpSession without = run_dump(std::string(c.typed) + "P\n");
        // The same keys without D give the circuit to compare with. Slot 1 is enough for the line
        // table, as no case leaves more than one record.
        EXPECT_EQ(d.circuit.gmat, without.circuit.gmat);
        EXPECT_EQ(d.circuit.linetab[1].type, without.circuit.linetab[1].type);
        EXPECT_EQ(d.circuit.nextline, without.circuit.nextline);
    }
}

} // namespace
