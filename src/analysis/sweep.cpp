#include "analysis/sweep.h"

#include <algorithm>
#include <limits>
#include <string>

#include "analysis/gain_phase.h"
#include "analysis/sweep_point.h"
#include "output/output_files.h"
#include "output/plot_chart.h"
#include "output/print_table.h"
#include "platform/console.h"

namespace zest {

namespace {

constexpr Real two_pi = 6.2831853072;
// Accumulated steps land a few units in the last place off the end point;
// the sweep still computes a point that is meant to fall on fmax.
constexpr Real end_tolerance = 1e-9;

void warn_singular(Zest& z, int columns) {
    for (int i = 0; i < columns; ++i)
        write_line(z.io, std::string(two_bells) + "node skipped in ckt. definition");
}

void analyse_point(Zest& z, SweepWork& w, int line, Real f, Real omega) {
    const Cofactors k = sweep_point(z.circuit, z.settings, w, omega);
    warn_singular(z, k.singular);
    gain_phase(z, line, f, k.nr, k.ni, k.dr, k.di);
}

} // namespace

void gain_phase(Zest& z, int line, Real f, Real nr, Real ni, Real dr, Real di) {
    const GainPhase g = gain_phase_of(nr, ni, dr, di);
    if (z.settings.disp)
        plot_line(z, g.gain, g.phase, f, line);
    else
        print_line(z, g.gain, g.phase, f, line);
}

namespace {

// The nodes of the analysis must be nodes of the circuit: a node above
// highnode has no row in the matrices. Writes the refusal; false then.
bool nodes_in_circuit(Zest& z) {
    const Settings& s = z.settings;
    for (const NodeNumber node : {s.innode, s.outnode}) {
        if (node > s.highnode) {
            write_line(z.io, "node " + std::to_string(node) + " is not in the circuit" +
                                 std::string(two_bells));
            return false;
        }
    }
    return true;
}

// The pause after every 24th row and at the end: 3000 ms, then 100 ms.
// False when a Ctrl-C came during it (the rest of the pause is not waited).
bool sweep_pause(Zest& z) {
    wait_ms(z.io, 3000);
    if (interrupted(z.io)) return false;
    wait_ms(z.io, 100);
    return !interrupted(z.io);
}

// Runs the rows of the sweep. False when a Ctrl-C ended it early.
bool sweep_rows(Zest& z) {
    Settings& s = z.settings;
    Real f = s.fmin;
    Real omega = two_pi * f;
    static_assert(sizeof(SweepWork) < 16 * 1024, "the work area lives on the stack");
    SweepWork work;
    // Capped at the largest finite value: for an fmax near it the tolerance
    // would overflow, and a step past it would sweep an infinite frequency.
    const Real last = std::min(s.fmax * (1 + end_tolerance), std::numeric_limits<Real>::max());
    for (int line = 1; f <= last; ++line) {
        analyse_point(z, work, line, f, omega);
        if (interrupted(z.io)) return false;
        const Real next = s.fsca ? f * s.fdel : f + s.fdel;
        if (!(next > f)) {
            write_line(z.io, "frequency step does not advance, sweep ended");
            break;
        }
        if (line == max_sweep_rows && next <= last) {
            write_line(z.io, "sweep ended after 32767 points");
            break;
        }
        f = next;
        omega = two_pi * f;
        if ((line + 1) % 24 == 0 && !sweep_pause(z)) return false;
    }
    return true;
}

} // namespace

void sweep(Zest& z) {
    Settings& s = z.settings;
    s.scripting = false;
    z.command_file.close();
    if (s.logging) {
        z.logfile.close();
        s.logging = false;
    }
    if (!nodes_in_circuit(z)) return;
    if (s.ext) open_output_file(z);

    if (s.disp)
        plot_header(z);
    else
        print_header(z);

    watch_interrupts(z.io, true);
    if (sweep_rows(z))
        sweep_pause(z); // a Ctrl-C here only cuts the closing pause short
    else
        write_line(z.io, "sweep interrupted");
    watch_interrupts(z.io, false);
    if (s.ext) result_file(z).close();
}

} // namespace zest
