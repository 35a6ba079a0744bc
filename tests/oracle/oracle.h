// Checking the program's results against ngspice. A circuit is described
// once, as a list of elements in the program's own terms (the numbers that an
// entry reads); from that description come the keys a user would type and an
// equivalent ngspice netlist built from the device models as the entries
// describe them, independently of the stamps. The program's gain and phase
// are taken with full precision from the circuit that an in-process session
// built, at the frequencies its sweep steps to, and compared with ngspice's
// AC analysis at the same frequencies.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "real.h"
#include "session/zest.h"
#include "spice/translate.h"

namespace zest::oracle {

// One element entry: the command letter (upper case) and the numbers in the
// order the entry reads them.
struct Element {
    char kind = 'R';
    std::vector<int> nodes;
    std::vector<Real> values;
};
using Netlist = std::vector<Element>;

// The keys that enter the elements, values written with all their digits.
std::string typed_entries(const Netlist& elements);

// The element entries of a command file. The lines of a MODIFY DEFAULTS
// dialogue are skipped up to its closing "none" word.
Netlist elements_of_command_file(const std::string& text);

// The frequencies the sweep steps to with these settings, as zest-spice
// export sweeps them (the tests compare them with the rows of the sweep).
std::vector<Real> sweep_frequencies(const Settings& s);

struct Point {
    Real f = 0;
    Real gain = 0;  // V/V
    Real phase = 0; // degrees
};

// The program's gain and phase from innode to outnode of the circuit and
// settings a session left, at the given frequencies, through the analysis
// functions a sweep uses, unrounded. Also counts the singular pivot columns
// met (warnings the sweep would write).
std::vector<Point> zest_points(const Zest& z, const std::vector<Real>& frequencies,
                               int* singular_columns = nullptr);

// The frequencies at which a line or stub of the circuit has its sine or
// cosine floored (a multiple of its quarter-wave frequency, or a line far
// shorter than a wavelength): there the program's model is not the exact line.
bool line_floor_acts(const Circuit& c, Real f);

// The path of the ngspice program, empty when none is installed: the one
// ZEST_NGSPICE names when it is set, else the first on PATH.
std::string ngspice_program();

// The deck's name of node `node` of an imported deck, as ngspice knows it: a
// node of names joined by a supply or an ammeter ("a = b") by its first one.
std::string deck_node_name(const spice::ImportedDeck& d, int node);

// ngspice's data file (wrdata): frequency, then v(out) and v(in) as real and
// imaginary parts, one line per point; the gain v(out)/v(in) and its phase.
std::vector<Point> points_of_data(const std::string& text);

// ngspice's gain v(outnode)/v(innode) and phase at each frequency, with a
// 1 V AC source at innode. Fails the current test (and returns fewer points)
// when ngspice cannot be run or gives no results; `log` receives its output.
std::vector<Point> ngspice_points(const Netlist& elements, int innode, int outnode,
                                  const std::vector<Real>& frequencies, std::string* log = nullptr);

// ngspice on a deck as it stands, its results written whole to a raw file:
// the gain v(out)/v(in) and phase at each frequency of the deck's own
// analysis. Node names as the deck writes them (ngspice's case does not
// matter). Fails the current test when ngspice gives no results.
std::vector<Point> ngspice_deck_points(const std::string& deck, const std::string& in_node,
                                       const std::string& out_node);

// Runs program with the arguments in `folder`, standard output to `log_name`
// there and standard error to `error_name` (to `log_name` as well when it is
// empty); no shell is involved. Returns the exit status (-1 when it could not
// be started or did not exit normally).
int run_in(const std::filesystem::path& folder, const std::string& program,
           const std::vector<std::string>& args, const std::string& log_name,
           const std::string& error_name = "");

// The netlist text itself (for messages and for the runner).
std::string spice_netlist(const Netlist& elements, int innode, int outnode,
                          const std::vector<Real>& frequencies, const std::string& data_file);

// Differences between the program and ngspice over a sweep.
struct Agreement {
    Real worst_gain = 0;  // relative
    Real worst_phase = 0; // degrees
    int compared = 0;
    std::vector<Real> excluded; // frequencies left out because a line floor acts
    Real worst_floor_gain = 0;  // relative, at the excluded points (not checked)
    Real worst_floor_phase = 0; // degrees, the same
};

constexpr Real gain_tolerance = 1e-6;  // relative
constexpr Real phase_tolerance = 0.01; // degrees

// Phase difference a - b folded into -180 .. 180.
Real phase_difference(Real a, Real b);

// Compares point by point (frequencies must match), records an EXPECT
// failure for every point outside the tolerances, skipping the points where
// `skip` says a line floor acts. Writes one summary line to stdout.
Agreement compare_points(const std::string& name, const std::vector<Point>& ours,
                         const std::vector<Point>& spice, const Circuit* skip_floors);

} // namespace zest::oracle
