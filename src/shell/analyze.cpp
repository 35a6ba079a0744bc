#include "shell/analyze.h"

#include <algorithm>
#include <limits>
#include <string>

#include "analysis/gain_phase.h"
#include "analysis/point_batch.h"
#include "output/plot_chart.h"
#include "output/print_table.h"
#include "output/result_writer.h"
#include "platform/console.h"
#include "session/echo.h"
#include "session/input.h"
#include "shell/file_prompts.h"

namespace zest {

namespace {

// Accumulated steps land a few units in the last place off the end point;
// the sweep still computes a point that is meant to fall on fmax.
constexpr Real end_tolerance = 1e-9;

// The row of one point: a warning for each singular pivot column, then the
// gain and phase in the chosen display.
void write_point(Zest& z, const Cofactors& k, int line, Real f) {
    for (int i = 0; i < k.singular; ++i)
        write_line(z.io, std::string(two_bells) + "node skipped in ckt. definition");
    const GainPhase g = gain_phase_of(k.nr, k.ni, k.dr, k.di);
    if (z.settings.disp)
        plot_line(z, g.gain, g.phase, f, line);
    else
        print_line(z, g.gain, g.phase, f);
}

Real next_frequency(const Settings& s, Real f) { return s.fsca ? f * s.fdel : f + s.fdel; }

// The points of the rows from `line` (at frequency f) on, as many as a batch
// of `lanes` takes: stepped as the row loop of sweep_rows steps them, and
// ending where that loop ends at the latest (a step that does not advance,
// the last row, the end of the range). The rows themselves stay with the
// loop; computing their points a little ahead changes nothing that a user
// sees, and a Ctrl-C only leaves the points ahead unused.
void plan_batch(const Settings& s, Real f, int line, Real last, int lanes, PointBatch& b) {
    b.count = 0;
    for (;;) {
        b.omega[static_cast<std::size_t>(b.count++)] = two_pi * f;
        if (b.count == lanes) return;
        const Real next = next_frequency(s, f);
        if (!(next > f) || line == max_sweep_rows || !(next <= last)) return;
        f = next;
        ++line;
    }
}

// The nodes of the analysis must be nodes of the circuit: a node above
// highnode has no row in the matrices. Writes the refusal; false then.
bool nodes_in_circuit(Zest& z) {
    const Settings& s = z.settings;
    for (const NodeNumber node : {s.innode, s.outnode}) {
        if (node > s.highnode) {
            write_refusal(z.io, "node " + std::to_string(node) + " is not in the circuit");
            return false;
        }
    }
    return true;
}

// The pause after every 24th row and at the end: 3000 ms, then 100 ms; the
// rows gathered for the result file are written before it. False when a
// Ctrl-C came before or during it (the rest of the pause is not waited).
bool sweep_pause(Zest& z) {
    write_gathered_rows(z);
    for (const int ms : {3000, 100}) {
        if (interrupted(z.io)) return false;
        wait_ms(z.io, ms);
    }
    return !interrupted(z.io);
}

// Runs the rows of the sweep. False when a Ctrl-C ended it before its last
// row; one after the last row only cuts the pause short.
bool sweep_rows(Zest& z) {
    Settings& s = z.settings;
    Real f = s.fmin;
    // The points are computed a batch at a time, as many as the processor's
    // vectors take, and their rows written one by one below.
    const InstructionSet set = best_instruction_set();
    const SweepPlan plan = plan_sweep(z.circuit, nodes_of(s));
    PointBatch batch;
    int written = 0; // rows written of the current batch
    // Capped at the largest finite value: for an fmax near it the tolerance
    // would overflow, and a step past it would sweep an infinite frequency.
    const Real last = std::min(s.fmax * (1 + end_tolerance), std::numeric_limits<Real>::max());
    for (int line = 1; f <= last; ++line) {
        if (written == batch.count) {
            plan_batch(s, f, line, last, lanes_of(set), batch);
            sweep_points(set, z.circuit, plan, batch);
            written = 0;
        }
        write_point(z, batch.cofactors[static_cast<std::size_t>(written++)], line, f);
        const Real next = next_frequency(s, f);
        const bool last_row = !(next > f) || !(next <= last) || line == max_sweep_rows;
        if (!last_row && interrupted(z.io)) return false;
        if (!(next > f)) {
            write_line(z.io, "frequency step does not advance, sweep ended");
            break;
        }
        if (line == max_sweep_rows && next <= last) {
            write_line(z.io, "sweep ended after 32767 points");
            break;
        }
        f = next;
        if ((line + 1) % 24 == 0 && !sweep_pause(z)) return !(f <= last);
    }
    return true;
}

} // namespace

void sweep(Zest& z) {
    Settings& s = z.settings;
    end_command_input(z);
    end_logging(z);
    if (!nodes_in_circuit(z)) return;
    if (s.ext) open_result_file(z);

    if (s.disp)
        plot_header(z);
    else
        print_header(z);

    forget_interrupt(z.io);
    if (sweep_rows(z)) {
        sweep_pause(z); // a Ctrl-C here only cuts the closing pause short
    } else {
        write_gathered_rows(z);
        write_line(z.io, "sweep interrupted");
    }
    // A Ctrl-C here has been dealt with: it is not taken again at the menu.
    forget_interrupt(z.io);
    if (s.ext) close_written(z.io, result_file(z));
}

} // namespace zest
