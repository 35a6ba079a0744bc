// A batch of frequency points computed in vector lanes gives, for every point,
// the bits that sweep_point gives for that point alone: random circuits of
// every element kind, with unused nodes, ties between pivot candidates,
// negligible pivots, infinities and NaNs, through every instruction set this
// processor runs.
#include "analysis/point_batch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/gain_phase.h"
#include "analysis/sweep_point.h"
#include "circuit/store.h"
#include "session/settings.h"
#include "support/test_circuit.h"

namespace zest {
namespace {

constexpr Real inf = std::numeric_limits<Real>::infinity();
constexpr Real nan = std::numeric_limits<Real>::quiet_NaN();

// Equal bits, or both NaN (a NaN's sign and payload are not part of a result).
bool same(Real a, Real b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

std::string bits(Real x) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", x);
    return text;
}

struct RandomCircuit {
    Settings settings;
    Circuit circuit;
    std::string recipe; // what was entered, for a failure message
};

class Generator {
  public:
    explicit Generator(std::uint64_t seed) : rng_(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    Real log_uniform(Real lo, Real hi) {
        return std::exp(std::uniform_real_distribution<Real>(std::log(lo), std::log(hi))(rng_));
    }

    // Element values: mostly ordinary, often equal to each other (so that
    // pivot candidates tie), sometimes negligible, huge (products overflow),
    // the smallest subnormal (products underflow to a signed zero), infinite,
    // NaN or a negative zero.
    Real value() {
        switch (below(26)) {
        case 0: return 1e-31;
        case 1: return 1e-16;
        case 2: return 1e300;
        case 3: return inf;
        case 4: return -inf;
        case 5: return nan;
        case 6: return -0.0;
        case 7:
        case 8:
        case 9: return 1;
        case 10:
        case 11: return 2;
        case 12: return -1;
        case 13: return std::numeric_limits<Real>::denorm_min();
        case 14: return -std::numeric_limits<Real>::denorm_min();
        default: return (below(5) == 0 ? -1 : 1) * log_uniform(1e-9, 1e6);
        }
    }

    NodeNumber node(int highest) { return static_cast<NodeNumber>(below(highest + 1)); }

    RandomCircuit circuit() {
        RandomCircuit r;
        clear_store(r.circuit, r.settings);
        // Nodes up to `highest`; a small circuit over many nodes leaves some
        // of them unused, whose columns are singular.
        const int highest = 1 + below(20);
        const int elements = 1 + below(3 * highest);
        std::ostringstream recipe;
        for (int e = 0; e < elements; ++e) {
            const NodeNumber a = node(highest);
            const NodeNumber b = node(highest);
            const NodeNumber c = node(highest);
            const NodeNumber d = node(highest);
            const Real v = value();
            Settings& s = r.settings;
            Circuit& k = r.circuit;
            switch (below(7)) {
            case 0: // resistor
                stamp4(s, v, a, b, a, b, k.gmat);
                recipe << "G" << v;
                break;
            case 1: // capacitor
                stamp4(s, v, a, b, a, b, k.cmat);
                recipe << "C" << v;
                break;
            case 2: // inductor
                stamp4(s, v, a, b, a, b, k.lmat);
                recipe << "L" << v;
                break;
            case 3: // transformer: two windings and their coupling
                stamp4(s, v, a, b, a, b, k.lmat);
                stamp4(s, v, c, d, c, d, k.lmat);
                stamp4(s, -v / 2, a, b, c, d, k.lmat);
                stamp4(s, -v / 2, c, d, a, b, k.lmat);
                recipe << "T" << v;
                break;
            case 4: // an active device: a controlled source and its conductances
                stamp4(s, v, a, b, c, d, k.gmat);
                stamp4(s, value(), c, d, c, d, k.gmat);
                stamp4(s, value(), a, b, a, b, k.cmat);
                recipe << "A" << v;
                break;
            default: { // a line, a shorted or an open stub
                if (k.nextline > line_capacity) break;
                LineRecord& line = k.linetab[static_cast<std::size_t>(k.nextline)];
                line.type = static_cast<std::uint8_t>(1 + below(3));
                line.sig_in = a;
                line.shld_in = b;
                line.sig_out = line.type == line_trans ? c : NodeNumber{0};
                line.shld_out = line.type == line_trans ? d : NodeNumber{0};
                line.qw_freq = below(8) == 0 ? 1e-6 : log_uniform(1, 1e9);
                line.admittance = below(8) == 0 ? value() : 1 / log_uniform(1, 1e3);
                raise_highnode(s, a, b);
                raise_highnode(s, c, d);
                ++k.nextline;
                if (k.nextline <= line_capacity)
                    k.linetab[static_cast<std::size_t>(k.nextline)].type = line_empty;
                recipe << "X" << int(line.type);
                break;
            }
            }
            recipe << "(" << int(a) << int(b) << int(c) << int(d) << ") ";
        }
        r.settings.innode = node(highest);
        r.settings.outnode = below(4) == 0 ? r.settings.innode : node(highest);
        r.recipe = recipe.str();
        return r;
    }

    // The frequencies of a batch: spread widely, sometimes repeated, and
    // sometimes on a line's quarter wave, where its sine or cosine is floored.
    PointBatch batch(const Circuit& c) {
        PointBatch b;
        b.count = 1 + below(max_lanes);
        for (int l = 0; l < b.count; ++l) {
            Real f = log_uniform(1e-6, 1e12);
            if (l > 0 && below(6) == 0) f = b.omega[static_cast<std::size_t>(l - 1)] / two_pi;
            if (lines_present(c) && below(6) == 0) f = c.linetab[1].qw_freq * (1 + below(3));
            b.omega[static_cast<std::size_t>(l)] = two_pi * f;
        }
        return b;
    }

  private:
    std::mt19937_64 rng_;
};

std::vector<InstructionSet> runnable_sets() {
    std::vector<InstructionSet> sets;
    for (const InstructionSet set : instruction_sets)
        if (can_run(set)) sets.push_back(set);
    return sets;
}

TEST(PointBatch, every_lane_gives_the_bits_of_the_point_computed_alone) {
    constexpr int circuits = 3000;
    Generator g(20261220);
    const std::vector<InstructionSet> sets = runnable_sets();
    // The hard cases must come up, or the comparison would prove little.
    bool singular_seen = false;
    bool lanes_differ_in_singular = false;
    bool nan_seen = false;
    bool inf_seen = false;
    for (int n = 0; n < circuits; ++n) {
        const RandomCircuit r = g.circuit();
        const PointBatch planned = g.batch(r.circuit);

        // The reference: sweep_point, one point after another, on a copy.
        Circuit alone = r.circuit;
        SweepWork work{};
        std::vector<Cofactors> expected;
        for (int l = 0; l < planned.count; ++l)
            expected.push_back(sweep_point(alone, nodes_of(r.settings), work,
                                           planned.omega[static_cast<std::size_t>(l)]));

        for (const InstructionSet set : sets) {
            Circuit batched = r.circuit;
            PointBatch b = planned;
            sweep_points(set, batched, nodes_of(r.settings), b);
            for (int l = 0; l < b.count; ++l) {
                const Cofactors& want = expected[static_cast<std::size_t>(l)];
                const Cofactors& got = b.cofactors[static_cast<std::size_t>(l)];
                const GainPhase gw = gain_phase_of(want.nr, want.ni, want.dr, want.di);
                const GainPhase gg = gain_phase_of(got.nr, got.ni, got.dr, got.di);
                const bool agree = same(got.nr, want.nr) && same(got.ni, want.ni) &&
                                   same(got.dr, want.dr) && same(got.di, want.di) &&
                                   got.singular == want.singular && same(gg.gain, gw.gain) &&
                                   same(gg.phase, gw.phase);
                ASSERT_TRUE(agree)
                    << name_of(set) << ", circuit " << n << " (" << r.recipe << "), highnode "
                    << int(r.settings.highnode) << ", in " << int(r.settings.innode) << " out "
                    << int(r.settings.outnode) << ", lane " << l << " of " << b.count
                    << ", omega " << bits(b.omega[static_cast<std::size_t>(l)]) << ": N "
                    << bits(got.nr) << " " << bits(got.ni) << " want " << bits(want.nr) << " "
                    << bits(want.ni) << ", D " << bits(got.dr) << " " << bits(got.di) << " want "
                    << bits(want.dr) << " " << bits(want.di) << ", singular " << got.singular
                    << " want " << want.singular;
                singular_seen = singular_seen || want.singular > 0;
                lanes_differ_in_singular = lanes_differ_in_singular ||
                                           want.singular != expected[0].singular;
                nan_seen = nan_seen || std::isnan(want.nr) || std::isnan(want.dr);
                inf_seen = inf_seen || std::isinf(want.nr) || std::isinf(want.dr);
            }
            // tmat is left as the last point computed alone leaves it.
            for (int i = 0; i <= r.settings.highnode; ++i)
                for (int j = 0; j <= r.settings.highnode; ++j)
                    ASSERT_TRUE(same(batched.tmat[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)],
                                     alone.tmat[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]))
                        << name_of(set) << ", circuit " << n << ", tmat " << i << " " << j;
        }
    }
    EXPECT_TRUE(singular_seen);
    EXPECT_TRUE(lanes_differ_in_singular);
    EXPECT_TRUE(nan_seen);
    EXPECT_TRUE(inf_seen);
}

// A row's lead and tail are its first and last entries that can be nonzero:
// a conductance or a capacitance, or an entry a line stamps; a node with
// nothing has none.
TEST(SweepPlan, leads_and_tails_are_the_first_and_last_entries_that_can_be_nonzero) {
    Settings s;
    Circuit c;
    clear_store(c, s);
    stamp4(s, 1e-3, 1, 2, 1, 2, c.gmat);
    stamp4(s, 1e-9, 3, 0, 3, 0, c.cmat);
    LineRecord& line = c.linetab[1];
    line = {line_trans, 2, 0, 5, 0, 1e6, 0.02};
    raise_highnode(s, 2, 0);
    raise_highnode(s, 5, 0);
    c.nextline = 2;
    const SweepPlan plan = plan_sweep(c, nodes_of(s));
    ASSERT_EQ(plan.nodes.highnode, 5);
    EXPECT_TRUE(plan.lines);
    const std::array<std::pair<int, int>, 6> expected = {{{0, 0}, {1, 2}, {1, 5}, {3, 3}, {6, 0}, {2, 5}}};
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(plan.node_lead[static_cast<std::size_t>(r)], expected[static_cast<std::size_t>(r)].first) << "row " << r;
        EXPECT_EQ(plan.node_tail[static_cast<std::size_t>(r)], expected[static_cast<std::size_t>(r)].second) << "row " << r;
    }
}

// Fills the stack below the caller with the bits of a NaN, so that a batch
// computed next finds NaN in any entry of its work area that it reads before
// writing it (the zeros a minor's builder leaves out).
[[gnu::noinline]] void poison_stack() {
    volatile unsigned char filler[256 * 1024];
    for (std::size_t i = 0; i < sizeof filler; ++i) filler[i] = 0xff;
}

TEST(PointBatch, no_lane_reads_an_entry_its_minor_left_out) {
    constexpr int circuits = 1000;
    Generator g(20270103);
    for (int n = 0; n < circuits; ++n) {
        const RandomCircuit r = g.circuit();
        const PointBatch planned = g.batch(r.circuit);
        Circuit alone = r.circuit;
        SweepWork work{};
        for (const InstructionSet set : runnable_sets()) {
            Circuit batched = r.circuit;
            PointBatch b = planned;
            poison_stack();
            sweep_points(set, batched, nodes_of(r.settings), b);
            for (int l = 0; l < b.count; ++l) {
                const Cofactors want = sweep_point(alone, nodes_of(r.settings), work,
                                                   b.omega[static_cast<std::size_t>(l)]);
                const Cofactors& got = b.cofactors[static_cast<std::size_t>(l)];
                ASSERT_TRUE(same(got.nr, want.nr) && same(got.ni, want.ni) &&
                            same(got.dr, want.dr) && same(got.di, want.di) &&
                            got.singular == want.singular)
                    << name_of(set) << ", circuit " << n << " (" << r.recipe << "), lane " << l;
            }
        }
    }
}

// Computes a full batch of the given frequencies with every instruction set
// and checks each lane against the point computed alone.
void expect_every_lane_as_alone(Circuit& c, const Settings& s,
                                const std::array<Real, max_lanes>& omega) {
    SweepWork work{};
    for (const InstructionSet set : runnable_sets()) {
        PointBatch b;
        b.count = max_lanes;
        b.omega = omega;
        sweep_points(set, c, nodes_of(s), b);
        for (int l = 0; l < b.count; ++l) {
            const Cofactors& k = b.cofactors[static_cast<std::size_t>(l)];
            const Cofactors alone = sweep_point(c, nodes_of(s), work, b.omega[static_cast<std::size_t>(l)]);
            EXPECT_TRUE(same(k.nr, alone.nr) && same(k.ni, alone.ni) && same(k.dr, alone.dr) &&
                        same(k.di, alone.di) && k.singular == alone.singular)
                << name_of(set) << " lane " << l << ": D " << bits(k.dr) << " " << bits(k.di)
                << " want " << bits(alone.dr) << " " << bits(alone.di);
        }
    }
}

// A capacitance of minus the smallest subnormal: at a low frequency its
// susceptance underflows to -0.0, which the addition of tmat's +0.0 turns
// into +0.0, so the denominator is (1, +0.0) at every frequency.
TEST(PointBatch, a_susceptance_that_underflows_keeps_the_sign_of_its_zero) {
    Settings s;
    Circuit c;
    clear_store(c, s);
    stamp4(s, 1, 1, 2, 1, 2, c.gmat);
    stamp4(s, -std::numeric_limits<Real>::denorm_min(), 2, 0, 2, 0, c.cmat);
    s.innode = 1;
    expect_every_lane_as_alone(c, s, {1e-3, 1e3, 1e-3, 1e3});
}

// A frequency whose omega overflows: omega times a zero capacitance is NaN,
// not +0.0, so the lanes leave out none of the entries of a sparse circuit
// that a point computed alone forms.
TEST(PointBatch, an_infinite_omega_leaves_no_entry_of_a_sparse_circuit_out) {
    Settings s;
    Circuit c;
    clear_store(c, s);
    for (NodeNumber node = 1; node < 6; ++node) {
        stamp4(s, 1e-3, node, NodeNumber(node + 1), node, NodeNumber(node + 1), c.gmat);
        stamp4(s, 1e-9, NodeNumber(node + 1), 0, NodeNumber(node + 1), 0, c.cmat);
    }
    s.innode = 1;
    s.outnode = 6;
    expect_every_lane_as_alone(c, s, {1e3, std::numeric_limits<Real>::infinity(), 3e3, 4e3});
}

// Whether the processor's flags, as the system lists them, name `flag`: asked
// without the query the program itself makes.
bool cpuinfo_has_flag(const std::string& flag) {
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.rfind("flags", 0) != 0) continue;
        std::istringstream words(line.substr(line.find(':') + 1));
        for (std::string word; words >> word;)
            if (word == flag) return true;
        return false;
    }
    return false;
}

TEST(PointBatch, the_widest_set_the_processor_runs_is_chosen) {
    const InstructionSet best = best_instruction_set();
    EXPECT_TRUE(can_run(best));
    for (const InstructionSet set : runnable_sets()) EXPECT_LE(lanes_of(set), lanes_of(best));
    EXPECT_EQ(lanes_of(InstructionSet::scalar), 1);
    for (const InstructionSet set : runnable_sets()) EXPECT_LE(lanes_of(set), max_lanes);
#if defined(__x86_64__)
    EXPECT_TRUE(can_run(InstructionSet::sse2));
    EXPECT_EQ(lanes_of(InstructionSet::sse2), 2);
    if (!std::ifstream("/proc/cpuinfo")) GTEST_SKIP() << "no /proc/cpuinfo to ask";
    const int widest = cpuinfo_has_flag("avx512f") && cpuinfo_has_flag("avx512dq") ? 8
                       : cpuinfo_has_flag("avx2")                                   ? 4
                                                                                   : 2;
    EXPECT_EQ(lanes_of(best), widest);
#endif
}

} // namespace
} // namespace zest
