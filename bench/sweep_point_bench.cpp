// The cost of one frequency point of ANALYZE, for the scalar path (one point
// at a time, sweep_point) and for every instruction set of vector lanes this
// processor runs: RC ladders of 2 to 20 nodes and the three circuits of the
// comparison with ngspice (bench/circuits). Also gain and phase alone, and a
// whole sweep with its plot rows. Every benchmark counts the memory
// allocations made inside its timed loop: a point of the analysis must make
// none.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "analysis/gain_phase.h"
#include "analysis/point_batch.h"
#include "circuits.h"
#include "count_allocations.h"
#include "platform/platform.h"
#include "session/zest.h"
#include "shell/analyze.h"
#include "shell/main_loop.h"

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
// mean over the pivot choices a sweep meets. Each iteration computes one
// batch, as many points as the instruction set has lanes; `per_point` is the
// time of one point.
void run_points(benchmark::State& state, TestCircuit& c, InstructionSet set) {
    constexpr int frequencies = 64;
    std::array<Real, frequencies> omega{};
    for (int i = 0; i < frequencies; ++i)
        omega[static_cast<std::size_t>(i)] =
            two_pi * 100 * std::pow(10.0, 3.0 * i / (frequencies - 1));
    PointBatch batch;
    const int lanes = lanes_of(set);
    batch.count = lanes;
    std::size_t next = 0;
    const SweepPlan plan = plan_sweep(c.circuit, nodes_of(c.settings));
    const long before = allocation_count();
    for (auto _ : state) {
        for (int l = 0; l < lanes; ++l) {
            batch.omega[static_cast<std::size_t>(l)] = omega[next];
            next = (next + 1) % frequencies;
        }
        sweep_points(set, c.circuit, plan, batch);
        benchmark::DoNotOptimize(batch);
        benchmark::ClobberMemory();
    }
    check_allocations(state, before);
    state.SetItemsProcessed(state.iterations() * lanes);
    state.counters["per_point"] = benchmark::Counter(
        lanes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The circuits by name: ladderN for N nodes, or a command file of
// bench/circuits.
bool make_circuit(const std::string& name, TestCircuit& c) {
    if (name.starts_with("ladder") && name != "ladder20") {
        c = ladder(std::stoi(name.substr(6)));
        return true;
    }
    return load_circuit(std::string(ZEST_BENCH_CIRCUITS) + "/" + name + ".cmd", c);
}

void register_points() {
    for (const char* name : {"ladder2", "ladder5", "ladder10", "ladder15", "ladder20", "dense20",
                             "lines20"}) {
        for (const InstructionSet set : zest::instruction_sets) {
            if (!can_run(set)) continue;
            const std::string title = std::string("BM_points/") + name + "/" + std::string(name_of(set));
            const std::string circuit = name;
            benchmark::RegisterBenchmark(title.c_str(), [circuit, set](benchmark::State& state) {
                TestCircuit c;
                if (!make_circuit(circuit, c)) {
                    state.SkipWithError("cannot load the circuit");
                    return;
                }
                run_points(state, c, set);
            });
        }
    }
}

// The cost of a point against the number of nodes, 2 to 20, for the ladder,
// the dense circuit and the fully coupled one, with each instruction set
// this processor runs.
void register_node_counts() {
    for (const InstructionSet set : zest::instruction_sets) {
        if (!can_run(set)) continue;
        for (const auto& [family, make] :
             {std::pair{"ladder", &ladder}, std::pair{"dense", &dense}, std::pair{"full", &full}}) {
            for (int nodes = 2; nodes <= max_node; ++nodes) {
                const std::string title = std::string("BM_nodes/") + family + "/" +
                                          std::to_string(nodes) + "/" + std::string(name_of(set));
                const auto run = [make, nodes, set](benchmark::State& state) {
                    TestCircuit c = make(nodes);
                    run_points(state, c, set);
                };
                benchmark::RegisterBenchmark(title.c_str(), run);
            }
        }
    }
}

// Gain and phase from the cofactors, the last step of a point.
void BM_gain_phase(benchmark::State& state) {
    TestCircuit l = ladder(20);
    SweepWork work{};
    const Cofactors k = sweep_point(l.circuit, nodes_of(l.settings), work, two_pi * 1000);
    const long before = allocation_count();
    for (auto _ : state) {
        GainPhase g = gain_phase_of(k.nr, k.ni, k.dr, k.di);
        benchmark::DoNotOptimize(g);
    }
    check_allocations(state, before);
}
BENCHMARK(BM_gain_phase);

// The rows of the whole-sweep benchmarks: 1000 linear points.
constexpr int sweep_rows_timed = 1000;

// A session holding the 20-node ladder, set to sweep it linearly from 100 Hz
// to 100 kHz in sweep_rows_timed rows.
void set_up_ladder_sweep(Zest& z) {
    set_defaults(z);
    TestCircuit l = ladder(20);
    z.circuit = l.circuit;
    z.settings.highnode = l.settings.highnode;
    z.settings.outnode = l.settings.outnode;
    z.settings.fsca = false;
    z.settings.fmin = 100;
    z.settings.fmax = 100000;
    z.settings.fdel = (z.settings.fmax - z.settings.fmin) / (sweep_rows_timed - 1);
}

// Times whole sweeps of z; the time and the allocations are per row.
void run_sweeps(benchmark::State& state, Zest& z) {
    const long before = allocation_count();
    for (auto _ : state) sweep(z);
    state.SetItemsProcessed(state.iterations() * sweep_rows_timed);
    const long made = allocation_count() - before;
    state.counters["allocs_per_row"] = benchmark::Counter(
        static_cast<double>(made) / (static_cast<double>(state.iterations()) * sweep_rows_timed));
}

// A whole ANALYZE of the 20-node ladder with the plot rows, on a screen that
// discards them and with pauses that return at once. The rows and the points
// allocate nothing; what is counted are the heading lines, once per sweep.
void BM_sweep_with_plot_rows(benchmark::State& state) {
    ScreenBuffer sink(ScreenBuffer::Keep::nothing, ScreenBuffer::Buffering::unbuffered);
    std::ostream screen(&sink);
    std::istringstream keyboard;
    Platform io{.keyboard = keyboard, .screen = screen, .pause = [](int) {}};
    Zest z(io);
    set_up_ladder_sweep(z);
    run_sweeps(state, z);
}
BENCHMARK(BM_sweep_with_plot_rows)->Unit(benchmark::kMicrosecond);

// The same sweep as a table, on the discarding screen and into a printfile
// (opened before the loop, as the file prompt opens it), the rows written a
// page at a time.
void BM_sweep_with_table_and_printfile(benchmark::State& state) {
    ScreenBuffer sink(ScreenBuffer::Keep::nothing, ScreenBuffer::Buffering::unbuffered);
    std::ostream screen(&sink);
    std::istringstream keyboard;
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    Platform io{.keyboard = keyboard, .screen = screen, .pause = [](int) {}, .folder = folder};
    Zest z(io);
    set_up_ladder_sweep(z);
    z.settings.disp = false;
    const std::string name = "zest_bench_" + std::to_string(::getpid()) + ".tbl";
    if (!z.printfile.create(folder, name)) {
        state.SkipWithError("cannot create the printfile");
        return;
    }
    run_sweeps(state, z);
    static_cast<void>(z.printfile.close());
    std::filesystem::remove(folder / name);
}
BENCHMARK(BM_sweep_with_table_and_printfile)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace zest::bench

int main(int argc, char** argv) {
    zest::bench::register_points();
    zest::bench::register_node_counts();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
