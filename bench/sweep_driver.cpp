// The analysis of ANALYZE without its screen: a linear sweep of a circuit
// from 100 Hz to 100 kHz at a given number of points, computed as the sweep
// computes them (in batches of the processor's vector lanes, or one point at
// a time with `scalar`), each point's cofactors then turned into gain and
// phase. It prints the last point, so that its result can be checked against
// another simulator, and the time its loop took. compare-ngspice times it
// beside ngspice.
//
//   zest_sweep_driver POINTS CIRCUIT [scalar|sse2|avx2]
//
// CIRCUIT is a command file (bench/circuits/*.cmd), or ladder:N or dense:N,
// the circuits of N nodes of the benchmarks; the gain is taken from node 1 to
// the circuit's highest node. Without the third argument the
// widest instruction set the processor runs is used, as the sweep uses it.
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "analysis/gain_phase.h"
#include "analysis/point_batch.h"
#include "circuits.h"

namespace {

bool parse(const char* text, int& value) {
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && ptr == end;
}

bool parse_set(std::string_view name, zest::InstructionSet& set) {
    using zest::InstructionSet;
    for (const InstructionSet s : zest::instruction_sets) {
        if (name == zest::name_of(s)) {
            set = s;
            return zest::can_run(s);
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    using namespace zest;
    using namespace zest::bench;
    int points = 0;
    InstructionSet set = best_instruction_set();
    if (argc < 3 || argc > 4 || !parse(argv[1], points) || points < 1 ||
        (argc == 4 && !parse_set(argv[3], set))) {
        std::fprintf(stderr, "usage: zest_sweep_driver POINTS CIRCUIT [scalar|sse2|avx2|avx512]\n"
                             "(an instruction set this processor runs)\n");
        return 2;
    }
    TestCircuit l;
    if (!circuit_named(argv[2], l)) {
        std::fprintf(stderr, "zest_sweep_driver: cannot load %s\n", argv[2]);
        return 2;
    }
    const Real fmin = 100;
    const Real fmax = 100000;
    const Real fdel = points > 1 ? (fmax - fmin) / (points - 1) : 0;
    const int lanes = lanes_of(set);

    const auto start = std::chrono::steady_clock::now();
    const SweepPlan plan = plan_sweep(l.circuit, nodes_of(l.settings));
    Real f = fmin;
    Real last_f = f;
    GainPhase last{0, 0};
    PointBatch batch;
    for (int i = 0; i < points; i += batch.count) {
        batch.count = 0;
        for (int l2 = 0; l2 < lanes && i + l2 < points; ++l2) {
            batch.omega[static_cast<std::size_t>(batch.count++)] = two_pi * f;
            last_f = f;
            f = f + fdel; // stepped by accumulation, as the sweep steps
        }
        sweep_points(set, l.circuit, plan, batch);
        for (int k = 0; k < batch.count; ++k) {
            const Cofactors& c = batch.cofactors[static_cast<std::size_t>(k)];
            last = gain_phase_of(c.nr, c.ni, c.dr, c.di);
        }
    }
    const auto stop = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(stop - start).count();

    const Real db = 20 * std::log10(last.gain);
    std::printf("points %d nodes %d lanes %d last_f %.6e gain_db %.6f phase_deg %.6f loop_s %.6f\n",
                points, int(l.settings.highnode), lanes, last_f, db, last.phase, seconds);
    return 0;
}
