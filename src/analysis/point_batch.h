// Several frequency points of a sweep computed together, one point per vector
// lane. Each lane runs exactly the arithmetic of sweep_point for its own
// frequency, in the same order, with its own pivot choices and its own skipped
// rows, and without fused multiply-add, so its cofactors are bit for bit those
// that sweep_point gives for that frequency alone.
//
// This is the one place that fixes the lane counts: every caller asks
// lanes_of() and sizes nothing by anything else than max_lanes.
#pragma once

#include <array>
#include <string_view>

#include "analysis/sweep_point.h"
#include "circuit/store.h"
#include "real.h"

namespace zest {

// The instruction sets a batch can be computed with. scalar is sweep_point
// once per point; it runs everywhere.
enum class InstructionSet { scalar, sse2, avx2, avx512 };
constexpr std::array<InstructionSet, 4> instruction_sets{
    InstructionSet::scalar, InstructionSet::sse2, InstructionSet::avx2, InstructionSet::avx512};

// "scalar", "sse2", "avx2" or "avx512".
std::string_view name_of(InstructionSet set);

// The most lanes any instruction set uses; every batch has room for this many.
constexpr int max_lanes = 8;

// Points per batch: avx512 8 (512-bit vectors of doubles), avx2 4 (256-bit),
// sse2 2 (128-bit), scalar 1.
int lanes_of(InstructionSet set);

// Whether this processor (and this build) can run the instruction set.
bool can_run(InstructionSet set);

// The widest instruction set this processor runs: avx512 where it has
// AVX-512 (F and DQ), else avx2 where it has AVX2, else sse2 on x86-64, else
// scalar.
InstructionSet best_instruction_set();

// The frequency points of one batch and, once computed, their cofactors.
// Only the first `count` entries are points of the sweep.
struct PointBatch {
    int count = 0;
    std::array<Real, max_lanes> omega{}; // rad/s, each > 0
    std::array<Cofactors, max_lanes> cofactors{};
};

// What the circuit of a sweep fixes before its first point, found once for
// all its batches: the nodes, whether lines exist, and for each node row the
// first and the last node column whose admittance can be other than +0.0 at
// a finite frequency (highnode + 1 and 0 for none). An entry whose
// conductance, capacitance and inductance are +0.0 (all bits zero), and whose
// line susceptance is +0.0 too (no line stamps it; without lines, c.tmat's
// entry is +0.0), is +0.0 at every finite frequency, since omega times +0.0
// is +0.0. The minors of a batch are built from the leads to the tails, and
// their elimination stops at the tails. Also for each node row whether it
// holds an inductance, and whether (without lines) its c.tmat holds anything
// but +0.0: where not, the minors do not read them.
struct SweepPlan {
    PointNodes nodes;
    bool lines = false;
    std::array<int, node_slots + 1> node_lead{};
    std::array<int, node_slots + 1> node_tail{};
    std::array<bool, node_slots + 1> inductive{};
    std::array<bool, node_slots + 1> own_tmat{};
};

// The plan of a sweep of c between the nodes of s. It holds for every batch
// as long as c's matrices and line table do not change.
SweepPlan plan_sweep(const Circuit& c, const PointNodes& s);

// Computes the cofactors of the first b.count points (1 to max_lanes) of b,
// each as sweep_point(c, plan.nodes, work, omega) would, with the given
// instruction set (one the processor can run). Lanes beyond count are filled
// with the last point and their results dropped. When lines exist c.tmat is
// left holding the susceptances of the last point, as sweep_point leaves it.
// plan is plan_sweep(c, nodes) for c as it is. Allocates nothing.
void sweep_points(InstructionSet set, Circuit& c, const SweepPlan& plan, PointBatch& b);

// The same for a batch alone: planned here, for these points only.
void sweep_points(InstructionSet set, Circuit& c, const PointNodes& s, PointBatch& b);

} // namespace zest
