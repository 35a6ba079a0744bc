// The cost of one frequency point of ANALYZE on RC ladders of 2 to 20 nodes,
// and of whole sweeps with their plot rows. Every benchmark also counts the
// memory allocations made inside its timed loop: a point of the analysis must
// make none.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>
#include <streambuf>

#include "analysis/gain_phase.h"
#include "analysis/sweep.h"
#include "count_allocations.h"
#include "ladder.h"
#include "platform/platform.h"
#include "shell/main_loop.h"
#include "shell/zest.h"

namespace zest::bench {
namespace {

// Reports the allocations made since `before`; a point of the analysis that
// allocates fails the benchmark.
void check_allocations(benchmark::State& state, long before) {
    const long made = allocation_count() - before;
    if (made != 0) state.SkipWithError("a sweep point allocated memory");
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(made));
}

// The points cycle through 64 frequencies spaced evenly on a log scale from
// 100 Hz to 100 kHz, the range of the default sweep, so that the figure is the
// mean over the pivot choices a sweep meets.
void run_points(benchmark::State& state, Ladder& l) {
    constexpr int frequencies = 64;
    std::array<Real, frequencies> omega{};
    for (int i = 0; i < frequencies; ++i)
        omega[static_cast<std::size_t>(i)] =
            two_pi * 100 * std::pow(10.0, 3.0 * i / (frequencies - 1));
    SweepWork work{};
    std::size_t next = 0;
    const long before = allocation_count();
    for (auto _ : state) {
        Cofactors k = sweep_point(l.circuit, l.settings, work, omega[next]);
        benchmark::DoNotOptimize(k);
        benchmark::ClobberMemory();
        next = (next + 1) % frequencies;
    }
    check_allocations(state, before);
}

// One point of a ladder of state.range(0) nodes: both cofactors.
void BM_sweep_point(benchmark::State& state) {
    Ladder l;
    make_ladder(l, static_cast<int>(state.range(0)));
    run_points(state, l);
}
BENCHMARK(BM_sweep_point)->Arg(2)->Arg(5)->Arg(10)->Arg(20);

// The 20-node ladder with a transmission line from node 10 to node 20 and a
// shorted stub at node 5: tmat is rebuilt at every point.
void BM_sweep_point_with_lines(benchmark::State& state) {
    Ladder l;
    make_ladder(l, 20);
    Circuit& c = l.circuit;
    c.linetab[1] = {line_trans, 10, 0, 20, 0, 1e6, 1 / 50.0};
    c.linetab[2] = {line_short, 5, 0, 0, 0, 2e6, 1 / 75.0};
    c.linetab[3].type = line_empty;
    c.nextline = 3;
    run_points(state, l);
}
BENCHMARK(BM_sweep_point_with_lines);

// Gain and phase from the cofactors, the last step of a point.
void BM_gain_phase(benchmark::State& state) {
    Ladder l;
    make_ladder(l, 20);
    SweepWork work{};
    const Cofactors k = sweep_point(l.circuit, l.settings, work, two_pi * 1000);
    const long before = allocation_count();
    for (auto _ : state) {
        GainPhase g = gain_phase_of(k.nr, k.ni, k.dr, k.di);
        benchmark::DoNotOptimize(g);
    }
    check_allocations(state, before);
}
BENCHMARK(BM_gain_phase);

// A screen that takes everything and keeps nothing.
class Discard : public std::streambuf {
  protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A whole ANALYZE of the 20-node ladder, 1000 linear points with the plot
// rows, on a screen that discards them and with pauses that return at once.
// Times and allocations are per row; the allocations are those of the row
// texts, not of the analysis.
void BM_sweep_with_plot_rows(benchmark::State& state) {
    constexpr int rows = 1000;
    Discard sink;
    std::ostream screen(&sink);
    std::istringstream keyboard;
    Platform io{keyboard, screen, false, [](int) {}, {}, nullptr};
    Zest z(io);
    set_defaults(z);
    Ladder l;
    make_ladder(l, 20);
    z.circuit = l.circuit;
    z.settings.highnode = l.settings.highnode;
    z.settings.outnode = l.settings.outnode;
    z.settings.fsca = false;
    z.settings.fmin = 100;
    z.settings.fmax = 100000;
    z.settings.fdel = (z.settings.fmax - z.settings.fmin) / (rows - 1);
    const long before = allocation_count();
    for (auto _ : state) sweep(z);
    state.SetItemsProcessed(state.iterations() * rows);
    const long made = allocation_count() - before;
    state.counters["allocs_per_row"] = benchmark::Counter(
        static_cast<double>(made) / (static_cast<double>(state.iterations()) * rows));
}
BENCHMARK(BM_sweep_with_plot_rows)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace zest::bench

BENCHMARK_MAIN();
