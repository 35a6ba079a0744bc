// The lane counts and instruction sets of a batch of frequency points, and the
// choice among them at run time. The batch itself is point_batch_lanes.inc,
// compiled here once for each instruction set, each copy in a namespace of its
// own with its own lane count. Nothing outside this file sees a vector type,
// so no unit can size anything by another lane count than these.
//
// The AVX2 copy is compiled for AVX2 by a target pragma, not by a compiler
// flag: the rest of the program, and every header, stays baseline x86-64 and
// runs on any processor; the AVX2 code runs only after the processor has been
// asked. Neither copy allows fused multiply-add (FMA is not part of the AVX2
// target, and the build keeps -ffp-contract=off), so every product and sum is
// rounded on its own, as in the scalar path.
#include "analysis/point_batch.h"

#include <bit>
#include <cstdint>
#include <limits>

#include "analysis/determinant.h"
#include "analysis/line_susceptance.h"
#include "analysis/negligible.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZEST_X86_LANES 1
#include <immintrin.h>
#else
#define ZEST_X86_LANES 0
#endif

namespace zest {

namespace {

#if ZEST_X86_LANES

// Two doubles per 128-bit vector: SSE2, which every x86-64 processor has.
namespace sse2 {
constexpr int lanes = 2;
using V = Real __attribute__((vector_size(lanes * sizeof(Real))));
using Mask = long long __attribute__((vector_size(lanes * sizeof(Real))));
inline bool any(Mask m) { return _mm_movemask_pd(reinterpret_cast<__m128d>(m)) != 0; }
inline bool all(Mask m) { return _mm_movemask_pd(reinterpret_cast<__m128d>(m)) == 3; }
inline V splat(Real x) { return reinterpret_cast<V>(_mm_set1_pd(x)); }
inline V larger_of(V a, V b) {
    return reinterpret_cast<V>(
        _mm_max_pd(reinterpret_cast<__m128d>(a), reinterpret_cast<__m128d>(b)));
}
#include "analysis/point_batch_lanes.inc"
} // namespace sse2

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

// Four doubles per 256-bit vector: AVX2.
namespace avx2 {
constexpr int lanes = 4;
using V = Real __attribute__((vector_size(lanes * sizeof(Real))));
using Mask = long long __attribute__((vector_size(lanes * sizeof(Real))));
inline bool any(Mask m) { return _mm256_movemask_pd(reinterpret_cast<__m256d>(m)) != 0; }
inline bool all(Mask m) { return _mm256_movemask_pd(reinterpret_cast<__m256d>(m)) == 15; }
inline V splat(Real x) { return reinterpret_cast<V>(_mm256_set1_pd(x)); }
inline V larger_of(V a, V b) {
    return reinterpret_cast<V>(
        _mm256_max_pd(reinterpret_cast<__m256d>(a), reinterpret_cast<__m256d>(b)));
}
// Every function of this copy is compiled for AVX2 (the pragma above) and
// is called only where can_run(avx2).
#include "analysis/point_batch_lanes.inc"
} // namespace avx2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512dq"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq")
#endif

// Eight doubles per 512-bit vector: AVX-512 (its foundation, and the
// doubleword and quadword instructions that turn a lane mask into a vector).
namespace avx512 {
constexpr int lanes = 8;
using V = Real __attribute__((vector_size(lanes * sizeof(Real))));
using Mask = long long __attribute__((vector_size(lanes * sizeof(Real))));
inline unsigned lanes_set(Mask m) {
    const __m512i bits = reinterpret_cast<__m512i>(m);
    return _mm512_test_epi64_mask(bits, bits);
}
inline bool any(Mask m) { return lanes_set(m) != 0; }
inline bool all(Mask m) { return lanes_set(m) == 0xff; }
// A broadcast: written lane by lane, GCC 12 built it of eight masked
// broadcasts, and at -O3 the minor's builder then gave some lanes wrong values.
inline V splat(Real x) { return reinterpret_cast<V>(_mm512_set1_pd(x)); }
// (The zero-masked form with every lane set is the plain maximum; the plain
// intrinsic of GCC 12 warns of its own undefined source.)
inline V larger_of(V a, V b) {
    return reinterpret_cast<V>(
        _mm512_maskz_max_pd(0xff, reinterpret_cast<__m512d>(a), reinterpret_cast<__m512d>(b)));
}
// Every function of this copy is compiled for AVX-512 (the pragma above)
// and is called only where can_run(avx512).
#include "analysis/point_batch_lanes.inc"
} // namespace avx512

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

static_assert(sse2::lanes <= max_lanes && avx2::lanes <= max_lanes &&
              avx512::lanes <= max_lanes);

#endif // ZEST_X86_LANES

} // namespace

std::string_view name_of(InstructionSet set) {
    switch (set) {
    case InstructionSet::avx512: return "avx512";
    case InstructionSet::avx2: return "avx2";
    case InstructionSet::sse2: return "sse2";
    case InstructionSet::scalar: break;
    }
    return "scalar";
}

int lanes_of(InstructionSet set) {
#if ZEST_X86_LANES
    if (set == InstructionSet::avx512) return avx512::lanes;
    if (set == InstructionSet::avx2) return avx2::lanes;
    if (set == InstructionSet::sse2) return sse2::lanes;
#else
    static_cast<void>(set);
#endif
    return 1;
}

bool can_run(InstructionSet set) {
    switch (set) {
    case InstructionSet::scalar:
        return true;
#if ZEST_X86_LANES
    case InstructionSet::sse2:
        return true;
    case InstructionSet::avx2:
        return __builtin_cpu_supports("avx2") != 0;
    case InstructionSet::avx512:
        // The processor's answer includes whether the system saves the
        // 512-bit registers.
        return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512dq") != 0;
#else
    default:
        break;
#endif
    }
    return false;
}

InstructionSet best_instruction_set() {
    if (can_run(InstructionSet::avx512)) return InstructionSet::avx512;
    if (can_run(InstructionSet::avx2)) return InstructionSet::avx2;
    if (can_run(InstructionSet::sse2)) return InstructionSet::sse2;
    return InstructionSet::scalar;
}

SweepPlan plan_sweep(const Circuit& c, const PointNodes& s) {
    SweepPlan plan;
    plan.nodes = s;
    plan.lines = lines_present(c);
    const int highnode = s.highnode;
    // The entries that can be nonzero: those with a conductance, capacitance
    // or inductance, and those a line stamps (or, without lines, where
    // c.tmat is not +0.0).
    const auto bits = [](Real x) { return std::bit_cast<std::uint64_t>(x); };
    std::array<std::array<bool, node_slots>, node_slots> stamped{};
    if (plan.lines) {
        const auto port = [&stamped](NodeNumber a, NodeNumber b, NodeNumber p, NodeNumber q) {
            for (const NodeNumber row : {a, b})
                for (const NodeNumber col : {p, q}) stamped[row][col] = true;
        };
        for (int k = 1; k <= line_capacity && c.linetab[k].type != line_empty; ++k) {
            const LineRecord& r = c.linetab[k];
            if (r.type == line_trans) {
                port(r.sig_in, r.shld_in, r.sig_in, r.shld_in);
                port(r.sig_out, r.shld_out, r.sig_out, r.shld_out);
                port(r.sig_out, r.shld_out, r.sig_in, r.shld_in);
                port(r.sig_in, r.shld_in, r.sig_out, r.shld_out);
            } else if (r.type == line_open || r.type == line_short) {
                port(r.sig_in, r.shld_in, r.sig_in, r.shld_in);
            }
        }
    }
    const auto can_be_nonzero = [&](int r, int col) {
        return (bits(c.gmat[r][col]) | bits(c.cmat[r][col]) | bits(c.lmat[r][col]) |
                (plan.lines ? 0 : bits(c.tmat[r][col]))) != 0 ||
               stamped[r][col];
    };
    for (int r = 1; r <= highnode; ++r) {
        int lead = 1;
        while (lead <= highnode && !can_be_nonzero(r, lead)) ++lead;
        int tail = highnode;
        while (tail >= lead && !can_be_nonzero(r, tail)) --tail;
        plan.node_lead[r] = lead;
        plan.node_tail[r] = tail < lead ? 0 : tail;
        for (int col = 1; col <= highnode; ++col) {
            plan.inductive[r] = plan.inductive[r] || bits(c.lmat[r][col]) != 0;
            plan.own_tmat[r] = plan.own_tmat[r] || (!plan.lines && bits(c.tmat[r][col]) != 0);
        }
    }
    return plan;
}

void sweep_points(InstructionSet set, Circuit& c, const SweepPlan& plan, PointBatch& b) {
    // The work of the points computed alone; the lanes have their own.
    SweepWork w;
    const int lanes = lanes_of(set);
    // A batch holds up to max_lanes points: a narrower set takes them in
    // turns of its own width, in order.
    for (int first = 0; first < b.count; first += lanes) {
        const int count = b.count - first < lanes ? b.count - first : lanes;
        const Real* omega = b.omega.data() + first;
        Cofactors* out = b.cofactors.data() + first;
        // A single point is computed as sweep_point computes it alone.
        if (count == 1 || set == InstructionSet::scalar) {
            for (int i = 0; i < count; ++i) out[i] = sweep_point(c, plan.nodes, w, omega[i]);
            continue;
        }
#if ZEST_X86_LANES
        if (set == InstructionSet::avx512) {
            avx512::sweep_lanes(c, plan, omega, count, out);
        } else if (set == InstructionSet::avx2) {
            avx2::sweep_lanes(c, plan, omega, count, out);
        } else {
            sse2::sweep_lanes(c, plan, omega, count, out);
        }
#endif
    }
}

void sweep_points(InstructionSet set, Circuit& c, const PointNodes& s, PointBatch& b) {
    sweep_points(set, c, plan_sweep(c, s), b);
}

} // namespace zest
