#include "oracle/oracle.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <numbers>
#include <sstream>

#include "analysis/gain_phase.h"
#include "analysis/sweep_point.h"
#include "support/session.h"
#include "support/text.h"
#include "spice/deck.h"
#include "spice/netlist.h"

namespace zest::oracle {

namespace {

using testing::exact_text;
using testing::read_file;

// Size of sine or cosine below which a line counts as floored. It has to match the floor used in
// the analysis of lines: a smaller value here would hold floored points to the strict tolerances,
// a larger one would excuse points that ought to agree.
constexpr Real trig_floor = 1e-6;

// Nodes come first in an entry and values after them, so the node count is also the index of the
// first value.
struct Counts {
    std::size_t nodes;
    std::size_t values;
};

// How many numbers each entry reads.
Counts counts_of(char kind) {
    // A transformer, for example, reads 4 + 3 = 7 numbers. The zero node count of the default case
    // is what the command file reader takes as "not an element".
    switch (kind) {
    case 'R':
    case 'C':
    case 'L':
        return {2, 1};
    case 'T':
    case 'A':
        return {4, 3};
    case 'Q':
        return {3, 2};
    case 'J':
        return {3, 1};
    case 'X':
        return {4, 2};
    case 'S':
    case 'O':
        return {2, 2};
    default:
        return {0, 0};
    }
}

// A MODIFY DEFAULTS word as the dialogue matches it: letters and digits of
// its first four characters, lower case.
std::string keyword(const std::string& line) {
    // The cut to four characters comes before the filtering, so " none" gives "non" and not
    // "none". The casts to unsigned char are needed because the character functions are undefined
    // for negative values.
    std::string k;
    for (const char c : line.substr(0, 4)) {
        const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (std::isalnum(static_cast<unsigned char>(l))) k += l;
    }
    return k;
}

// The values the device models are written for; an entry moves anything
// outside them to a floor, which the netlist does not copy.
void expect_within_model(const Element& e) {
    // The checks record a failure and carry on, so the netlist is still written. R and L are
    // tested by magnitude, which lets negative values through; C and J have no limits here. The
    // coupling of a transformer must stay within 1e-4 to 0.9999.
    const auto& v = e.values;
    switch (e.kind) {
    case 'R':
    case 'L':
        EXPECT_GE(std::fabs(v[0]), 1e-15) << e.kind;
        break;
    case 'T':
        EXPECT_TRUE(v[0] >= 1e-15 && v[1] >= 1e-5 && v[2] >= 1e-4 && v[2] <= 0.9999) << "T";
        break;
    case 'A':
        EXPECT_TRUE(v[1] > 1e-6 && v[2] > 1e-6) << "A";
        break;
    case 'Q':
        EXPECT_TRUE(v[0] >= 1e-6 && v[1] >= 1e-6) << "Q";
        break;
    case 'X':
    case 'S':
    case 'O':
        EXPECT_TRUE(v[0] >= 1e-6 && v[1] >= 1e-6) << e.kind;
        break;
    default:
        break;
    }
}

// The stream closes when the function returns, which flushes the text before ngspice is started on
// the file.
void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

} // namespace

int run_in(const std::filesystem::path& folder, const std::string& program,
           const std::vector<std::string>& args, const std::string& log_name,
           const std::string& error_name) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string log_path = (folder / log_name).string();
    const std::string error_path = (folder / (error_name.empty() ? log_name : error_name)).string();
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        const int fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) ::_exit(126);
        ::dup2(fd, 1);
        ::close(fd);
        const int error_fd = error_name.empty()
                                 ? ::dup(1)
                                 : ::open(error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (error_fd < 0) ::_exit(126);
        ::dup2(error_fd, 2);
        ::close(error_fd);
        const int null_in = ::open("/dev/null", O_RDONLY);
        if (null_in >= 0) ::dup2(null_in, 0);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each element becomes two lines, its letter and then all its numbers, nodes before values. R(1,
// 2, 1000) gives "R" and then " 1 2 " followed by the resistance. elements_of_command_file reads
// this same layout back.
std::string typed_entries(const Netlist& elements) {
    std::string keys;
    for (const auto& e : elements) {
        keys += e.kind;
        keys += '\n';
        std::string line;
        for (const int n : e.nodes) line += ' ' + std::to_string(n);
        for (const Real v : e.values) line += ' ' + exact_text(v);
        keys += line;
        keys += '\n';
    }
    return keys;
}

// Walks the lines as the dialogue would consume them, with one index shared by the nested loops so
// that no line is used twice. A line starting with N ends the entries; empty lines and letters
// that name no element are passed over.
Netlist elements_of_command_file(const std::string& text) {
    const auto lines = spice::split_lines(text);
    Netlist elements;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(lines[i][0])));
        if (kind == 'N') break;
        if (kind == 'M') {
            // The whole settings block has to be skipped, since its words look like entries: "log"
            // would otherwise start an inductor and "out" an open stub. The block ends at "no",
            // "non" or "none"; a lone "n" is too short to end it.
            while (++i < lines.size()) {
                const auto k = keyword(lines[i]);
                if (k.size() >= 2 && std::string("none").starts_with(k)) break;
            }
            continue;
        }
        const Counts n = counts_of(kind);
        if (n.nodes == 0) continue;
        Element e;
        e.kind = kind;
        std::vector<Real> numbers;
        // The numbers of an entry may share a line or be spread over several. The count is tested
        // before the index moves, so a complete entry does not swallow the line after it, while
        // surplus tokens on its last line are dropped.
        while (numbers.size() < n.nodes + n.values && ++i < lines.size()) {
            std::istringstream in(lines[i]);
            std::string token;
            while (numbers.size() < n.nodes + n.values && in >> token)
                numbers.push_back(std::strtod(token.c_str(), nullptr));
        }
        EXPECT_EQ(numbers.size(), n.nodes + n.values) << "entry " << kind << " cut short";
        for (std::size_t k = 0; k < numbers.size(); ++k) {
            if (k < n.nodes)
                e.nodes.push_back(static_cast<int>(numbers[k]));
            else
                e.values.push_back(numbers[k]);
        }
        elements.push_back(e);
    }
    return elements;
}

std::vector<Real> sweep_frequencies(const Settings& s) { return spice::sweep_frequencies(s); }

std::vector<Point> zest_points(const Zest& z, const std::vector<Real>& frequencies,
                               int* singular_columns) {
    // The points are computed on a private copy of the circuit, leaving z as the session left it.
    // The copy and the work area are made once and serve all the frequencies.
    const Settings& s = z.settings;
    auto circuit = std::make_unique<Circuit>(z.circuit);
    auto work = std::make_unique<SweepWork>();
    int singular = 0;
    std::vector<Point> points;
    for (const Real f : frequencies) {
        const Cofactors k = sweep_point(*circuit, nodes_of(s), *work, two_pi * f);
        // The total runs over the whole sweep, so it does not tell at which frequency a column was
        // singular.
        singular += k.singular;
        const GainPhase g = gain_phase_of(k.nr, k.ni, k.dr, k.di);
        points.push_back({f, g.gain, g.phase});
    }
    // Callers with no interest in the count may pass null.
    if (singular_columns) *singular_columns = singular;
    return points;
}

// The line table is filled from index 1 and its first empty entry ends the search. One floored
// line is enough to make the whole point count as floored.
bool line_floor_acts(const Circuit& c, Real f) {
    const Real omega = two_pi * f;
    for (int k = 1; k <= line_capacity && c.linetab[k].type != line_empty; ++k) {
        // Electrical length in radians, pi/2 at the quarter wave frequency, where the cosine
        // vanishes. Short lines lose their sine instead: with qw_freq 1.7e7, 10 Hz gives 62.8 /
        // 6.8e7 = 9.2e-7, below the floor, while 17.8 Hz gives 1.6e-6, above it.
        const Real theta = omega / (4 * c.linetab[k].qw_freq);
        if (std::fabs(std::cos(theta)) < trig_floor || std::fabs(std::sin(theta)) < trig_floor)
            return true;
    }
    return false;
}

std::string ngspice_program() {
    // A path set in ZEST_NGSPICE is final: if it cannot be executed the result is empty, with no
    // fallback to PATH or /usr/bin.
    if (const char* chosen = std::getenv("ZEST_NGSPICE"))
        return ::access(chosen, X_OK) == 0 ? std::string(chosen) : std::string();
    if (const char* path = std::getenv("PATH")) {
        std::istringstream dirs(path);
        std::string dir;
        while (std::getline(dirs, dir, ':')) {
            if (dir.empty()) continue;
            const auto candidate = std::filesystem::path(dir) / "ngspice";
            // The file test is needed because a directory called ngspice would also pass the X_OK
            // check.
            if (std::filesystem::is_regular_file(candidate) &&
                ::access(candidate.c_str(), X_OK) == 0)
                return candidate.string();
        }
    }
    if (::access("/usr/bin/ngspice", X_OK) == 0) return "/usr/bin/ngspice";
    return {};
}

// The caller gets text only; nothing is run. Each element's position in the list, from 1, is its
// id, which keeps the names unique even where one element expands into several parts.
std::string spice_netlist(const Netlist& elements, int innode, int outnode,
                          const std::vector<Real>& frequencies, const std::string& data_file) {
    std::ostringstream n;
    // SPICE takes the first line as a title, so a circuit line placed here would be ignored.
    n << "* circuit checked against the program\n";
    // An ideal source of 1 V AC drives the input node against node 0.
    n << "vin " << innode << " 0 dc 0 ac 1\n";
    int k = 0;
    for (const auto& e : elements) {
        ++k;
        expect_within_model(e);
        const auto& p = e.nodes;
        const auto& v = e.values;
        const std::string id = std::to_string(k);
        switch (e.kind) {
        case 'R':
        case 'C':
        case 'L':
            n << e.kind << id << ' ' << p[0] << ' ' << p[1] << ' ' << exact_text(v[0]) << '\n';
            break;
        case 'T': {
            // Coupled windings: dots on the first node of each; secondary n^2 Lp.
            const Real lp = v[0], turns = v[1], coupling = v[2];
            // With lp 1e-3 and n 3 the secondary is 9e-3 H. The k line refers to both windings by
            // name, so the three names must change together.
            n << "lp" << id << ' ' << p[0] << ' ' << p[1] << ' ' << exact_text(lp) << '\n';
            n << "ls" << id << ' ' << p[2] << ' ' << p[3] << ' ' << exact_text(turns * turns * lp)
              << '\n';
            n << "k" << id << " lp" << id << " ls" << id << ' ' << exact_text(coupling) << '\n';
            break;
        }
        case 'A': {
            // Norton output: r_out, a current gain/r_out * v(i+, i-) into o+,
            // and the capacitance that puts the pole at break_freq.
            const Real gain = v[0], r_out = v[1], brk = v[2];
            // A g source carries its current from its first node through itself to its second, so
            // naming o- before o+ pushes current into o+ and makes a positive gain non-inverting.
            // For gain 1e5, r_out 75 and a break at 10 Hz the source is 1333 A/V and the capacitor
            // 1 / (2 pi * 75 * 10) = 2.12e-4 F.
            n << "r" << id << ' ' << p[2] << ' ' << p[3] << ' ' << exact_text(r_out) << '\n';
            n << "g" << id << ' ' << p[3] << ' ' << p[2] << ' ' << p[0] << ' ' << p[1] << ' '
              << exact_text(gain / r_out) << '\n';
            n << "c" << id << ' ' << p[2] << ' ' << p[3] << ' '
              << exact_text(1 / (2 * std::numbers::pi * r_out * brk)) << '\n';
            break;
        }
        case 'Q': {
            // Base-emitter (beta + 1) r_e; collector current beta/((beta + 1) r_e) v(b, e).
            const Real beta = v[0], r_e = v[1];
            // The nodes are in the order base, emitter, collector. Beta 100 and r_e 26 give 101 *
            // 26 = 2626 ohms and 100 / 2626 = 0.0381 A/V, the current flowing from collector to
            // emitter.
            n << "r" << id << ' ' << p[0] << ' ' << p[1] << ' ' << exact_text((beta + 1) * r_e)
              << '\n';
            n << "g" << id << ' ' << p[2] << ' ' << p[1] << ' ' << p[0] << ' ' << p[1] << ' '
              << exact_text(beta / ((beta + 1) * r_e)) << '\n';
            break;
        }
        case 'J':
            // Nodes are gate, source, drain: the current runs from drain to source, controlled by
            // gate minus source, and the gate itself draws none.
            n << "g" << id << ' ' << p[2] << ' ' << p[1] << ' ' << p[0] << ' ' << p[1] << ' '
              << exact_text(v[0]) << '\n';
            break;
        case 'X':
        case 'S':
        // A T line needs four terminals, so the stubs make up their far end. A shorted stub joins
        // its far signal to the shield node; an open one gets a node "far" plus its id, which
        // nothing else connects to. A quarter wave at 1e7 Hz is a delay of 25 ns.
        case 'O': {
            // Lossless lines, a quarter wave long at v[1]: delay 1/(4 qw).
            const std::string far_sig = e.kind == 'X'   ? std::to_string(p[2])
                                        : e.kind == 'S' ? std::to_string(p[1])
                                                        : "far" + id;
            const std::string far_shld =
                e.kind == 'X' ? std::to_string(p[3]) : std::to_string(p[1]);
            n << "t" << id << ' ' << p[0] << ' ' << p[1] << ' ' << far_sig << ' ' << far_shld
              << " z0=" << exact_text(v[0]) << " td=" << exact_text(1 / (4 * v[1])) << '\n';
            break;
        }
        default:
            ADD_FAILURE() << "no model for element " << e.kind;
        }
    }
    // Everything written above is linear, so the AC result does not depend on an operating point,
    // and nodes without a DC path need no DC solution.
    n << ".options noopac\n";
    n << ".control\n";
    // These settings fix the shape of the data file: the frequency appears once per row instead of
    // before each vector, numbers carry enough digits for the tight tolerances, and each wrdata
    // adds to the file. Without appendwrite only the last frequency would survive.
    n << "set wr_singlescale\n";
    n << "option numdgt=16\n";
    n << "set appendwrite\n";
    // One single-point analysis per frequency makes ngspice use exactly the program's values
    // instead of spacing a sweep of its own. The output is written before the input, the column
    // order that ngspice_points relies on.
    for (const Real f : frequencies) {
        n << "ac lin 1 " << exact_text(f) << ' ' << exact_text(f) << '\n';
        n << "wrdata " << data_file << " v(" << outnode << ") v(" << innode << ")\n";
    }
    // Ends the batch run with an explicit status, which the caller tests.
    n << "quit 0\n";
    n << ".endc\n";
    n << ".end\n";
    return n.str();
}

std::string deck_node_name(const spice::ImportedDeck& d, int node) {
    const std::string& names = d.nodes[static_cast<std::size_t>(node - 1)];
    return names.substr(0, names.find(" = "));
}

namespace {

// The point of v(out)/v(in) at f, in real arithmetic.
Point ratio_point(Real f, Real out_re, Real out_im, Real in_re, Real in_im) {
    const Real d = in_re * in_re + in_im * in_im;
    const Real re = (out_re * in_re + out_im * in_im) / d;
    const Real im = (out_im * in_re - out_re * in_im) / d;
    return {f, std::hypot(re, im), std::atan2(im, re) * 180 / std::numbers::pi};
}

} // namespace

std::vector<Point> points_of_data(const std::string& text) {
    std::vector<Point> points;
    std::istringstream data(text);
    std::string line;
    while (std::getline(data, line)) {
        std::istringstream row(line);
        Real f = 0, out_re = 0, out_im = 0, in_re = 0, in_im = 0;
        if (!(row >> f >> out_re >> out_im >> in_re >> in_im)) continue;
        points.push_back(ratio_point(f, out_re, out_im, in_re, in_im));
    }
    return points;
}

std::vector<Point> ngspice_points(const Netlist& elements, int innode, int outnode,
                                  const std::vector<Real>& frequencies, std::string* log) {
    std::vector<Point> points;
    const std::string program = ngspice_program();
    if (program.empty()) {
        ADD_FAILURE() << "ngspice is missing: install it (apt-get install ngspice) to check "
                         "results against it";
        return points;
    }
    testing::TempFolder folder;
    const std::string netlist = spice_netlist(elements, innode, outnode, frequencies, "data.txt");
    write_file(folder.path() / "circuit.cir", netlist);
    const int status = run_in(folder.path(), program, {"ngspice", "-b", "circuit.cir"}, "log.txt");
    const std::string output = read_file(folder.path() / "log.txt");
    if (log) *log = output;
    if (status != 0) {
        ADD_FAILURE() << "ngspice ended with status " << status << "\n"
                      << output << "\n"
                      << netlist;
        return points;
    }
    points = points_of_data(read_file(folder.path() / "data.txt"));
    if (points.size() != frequencies.size())
        ADD_FAILURE() << "ngspice gave " << points.size() << " points for " << frequencies.size()
                      << "\n"
                      << output << "\n"
                      << netlist;
    return points;
}

namespace {
// Node names in SPICE ignore case, so both the requested and the listed names are lowered before
// they are matched.
std::string lower_case(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

std::vector<Point> ngspice_deck_points(const std::string& deck, const std::string& in_node,
                                       const std::string& out_node) {
    std::vector<Point> points;
    const std::string program = ngspice_program();
    if (program.empty()) {
        ADD_FAILURE() << "ngspice is missing: install it (apt-get install ngspice)";
        return points;
    }
    testing::TempFolder folder;
    write_file(folder.path() / "deck.cir", deck);
    const int status = run_in(folder.path(), program,
                              {"ngspice", "-b", "-D", "filetype=ascii", "-r", "out.raw", "deck.cir"},
                              "log.txt");
    const std::string output = read_file(folder.path() / "log.txt");
    if (status != 0) {
        ADD_FAILURE() << "ngspice ended with status " << status << "\n" << output << "\n" << deck;
        return points;
    }
    // The raw file: "Variables:" lists index, name, type; "Values:" holds for
    // each point its index and frequency, then one "re,im" per variable.
    std::istringstream raw(read_file(folder.path() / "out.raw"));
    std::string line;
    int variables = 0, in_index = -1, out_index = -1;
    const std::string in_name = "v(" + lower_case(in_node) + ")";
    const std::string out_name = "v(" + lower_case(out_node) + ")";
    while (std::getline(raw, line)) {
        if (line.starts_with("No. Variables:")) variables = std::stoi(line.substr(14));
        if (line.starts_with("Variables:")) {
            for (int i = 0; i < variables && std::getline(raw, line); ++i) {
                std::istringstream fields(line);
                int index = 0;
                std::string name;
                fields >> index >> name;
                if (lower_case(name) == in_name) in_index = index;
                if (lower_case(name) == out_name) out_index = index;
            }
        }
        if (line.starts_with("Values:")) break;
    }
    if (in_index < 0 || out_index < 0) {
        ADD_FAILURE() << "ngspice's results hold no " << in_name << " or " << out_name << "\n"
                      << output;
        return points;
    }
    const auto complex_of = [](const std::string& text, Real& re, Real& im) {
        const auto comma = text.find(',');
        re = std::strtod(text.c_str(), nullptr);
        im = comma == std::string::npos ? 0 : std::strtod(text.c_str() + comma + 1, nullptr);
    };
    while (std::getline(raw, line)) {
        std::istringstream head(line);
        int index = 0;
        std::string value;
        if (!(head >> index >> value)) continue;
        Real f = 0, unused = 0;
        complex_of(value, f, unused);
        std::vector<std::string> values{value};
        for (int i = 1; i < variables && std::getline(raw, line); ++i) {
            std::istringstream v(line);
            std::string text;
            v >> text;
            values.push_back(text);
        }
        Real in_re = 0, in_im = 0, out_re = 0, out_im = 0;
        complex_of(values[static_cast<std::size_t>(in_index)], in_re, in_im);
        complex_of(values[static_cast<std::size_t>(out_index)], out_re, out_im);
        points.push_back(ratio_point(f, out_re, out_im, in_re, in_im));
    }
    if (points.empty()) ADD_FAILURE() << "ngspice gave no points\n" << output << "\n" << deck;
    return points;
}

Real phase_difference(Real a, Real b) {
    Real d = std::fmod(a - b, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// Pass a circuit in skip_floors to set its floored points aside; with null every point is held to
// the tolerances. A point that misses them is recorded and the loop goes on, so one run shows all
// the disagreements.
Agreement compare_points(const std::string& name, const std::vector<Point>& ours,
                         const std::vector<Point>& spice, const Circuit* skip_floors) {
    Agreement a;
    EXPECT_EQ(ours.size(), spice.size()) << name;
    for (std::size_t i = 0; i < ours.size() && i < spice.size(); ++i) {
        const Point& p = ours[i];
        const Point& q = spice[i];
        // Pairing by index means something only if both lists hold the same frequencies, so this
        // is checked for each pair.
        EXPECT_NEAR(q.f, p.f, 1e-12 * p.f) << name << ": ngspice ran another frequency";
        // The error is relative to ngspice's gain, or absolute when that gain is zero, which
        // avoids a division by zero at an exact notch.
        const Real gain_error = std::fabs(p.gain - q.gain) / (q.gain > 0 ? q.gain : 1);
        const Real phase_error = std::fabs(phase_difference(p.phase, q.phase));
        // Floored points are listed and measured apart, without a check here. The caller decides
        // which frequencies may appear and how far they may stray, and they do not count as
        // compared.
        if (skip_floors && line_floor_acts(*skip_floors, p.f)) {
            a.excluded.push_back(p.f);
            a.worst_floor_gain = std::max(a.worst_floor_gain, gain_error);
            a.worst_floor_phase = std::max(a.worst_floor_phase, phase_error);
            continue;
        }
        EXPECT_LE(gain_error, gain_tolerance)
            << name << " at " << p.f << " Hz: gain " << p.gain << " against ngspice " << q.gain;
        EXPECT_LE(phase_error, phase_tolerance)
            << name << " at " << p.f << " Hz: phase " << p.phase << " against ngspice " << q.phase;
        a.worst_gain = std::max(a.worst_gain, gain_error);
        a.worst_phase = std::max(a.worst_phase, phase_error);
        ++a.compared;
    }
    // Printed for passing runs too, so that the margin left under the tolerances can be seen.
    std::cout << "[oracle] " << name << ": " << a.compared << " points, worst gain " << a.worst_gain
              << " relative, worst phase " << a.worst_phase << " degrees";
    if (!a.excluded.empty()) {
        std::cout << ", line floor at";
        for (const Real f : a.excluded) std::cout << ' ' << f;
        std::cout << " Hz (there " << a.worst_floor_gain << " relative, " << a.worst_floor_phase
                  << " degrees)";
    }
    std::cout << '\n';
    return a;
}

} // namespace zest::oracle
