// The analysis of ANALYZE without its screen: a linear sweep of an RC ladder
// from 100 Hz to 100 kHz at a given number of points, each point computed as
// the sweep computes it (both cofactors, then gain and phase). It prints the
// last point, so that its result can be checked against another simulator,
// and the time its loop took. compare-ngspice times it beside ngspice.
//
//   zest_sweep_driver POINTS [NODES]     (NODES 2 to 20, default 20)
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/gain_phase.h"
#include "ladder.h"

namespace {

bool parse(const char* text, int& value) {
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && ptr == end;
}

} // namespace

int main(int argc, char** argv) {
    using namespace zest;
    using namespace zest::bench;
    int points = 0;
    int nodes = 20;
    if (argc < 2 || argc > 3 || !parse(argv[1], points) || points < 1 ||
        (argc == 3 && (!parse(argv[2], nodes) || nodes < 2 || nodes > max_node))) {
        std::fprintf(stderr, "usage: zest_sweep_driver POINTS [NODES]\n");
        return 2;
    }

    Ladder l;
    make_ladder(l, nodes);
    SweepWork work{};
    const Real fmin = 100;
    const Real fmax = 100000;
    const Real fdel = points > 1 ? (fmax - fmin) / (points - 1) : 0;

    const auto start = std::chrono::steady_clock::now();
    Real f = fmin;
    Real last_f = f;
    GainPhase last{0, 0};
    for (int i = 0; i < points; ++i) {
        const Cofactors k = sweep_point(l.circuit, l.settings, work, two_pi * f);
        last = gain_phase_of(k.nr, k.ni, k.dr, k.di);
        last_f = f;
        f = f + fdel; // stepped by accumulation, as the sweep steps
    }
    const auto stop = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(stop - start).count();

    const Real db = 20 * std::log10(last.gain);
    std::printf("points %d nodes %d last_f %.6e gain_db %.6f phase_deg %.6f loop_s %.6f\n", points,
                nodes, last_f, db, last.phase, seconds);
    return 0;
}
