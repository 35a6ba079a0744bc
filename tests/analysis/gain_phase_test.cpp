/*
 * Checks how the real and imaginary parts of a numerator and a denominator become a gain and a
 * phase in degrees. The results are held against worked examples, against complex division, and
 * against a simpler rule kept here, which must agree bit for bit on ordinary values and differ
 * where scale or quadrant matters. The last test takes its cofactors from a sweep of an RC ladder,
 * whose tiny values need the scaling.
 */
#include "analysis/gain_phase.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>

#include "analysis/sweep_point.h"
#include "support/test_circuit.h"

namespace zest {
namespace {


// The rule before its two mends: no scaling, and the half turn added only
// when both real parts are above 1e-30. Kept here to show that each mended
// case comes out differently under it.
GainPhase plain_rule(Real nr, Real ni, Real dr, Real di) {
    const Real dmag = std::sqrt(dr * dr + di * di);
    const Real nmag = std::sqrt(nr * nr + ni * ni);
    // A denominator of 1e-30 or less counts as 1e-30, whatever its true size, so 1e-31 over 1e-31
    // gives 0.1 and not 1.
    const Real gain = dmag > 1e-30 ? nmag / dmag : nmag * 1e30;
    // The arctangent of a quotient cannot tell opposite quadrants apart. A negligible real part
    // would make the quotient useless, so the angle is then a quarter turn with the sign of the
    // imaginary part.
    const Real pn = std::fabs(nr) > 1e-30 ? std::atan(ni / nr) : sign_of(ni) * 1.5707963268;
    const Real pd = std::fabs(dr) > 1e-30 ? std::atan(di / dr) : sign_of(di) * 1.5707963268;
    Real phase = (pn - pd) * 57.2957795;
    // Real parts of opposite sign mean that just one of the two angles is off by a half turn; when
    // both are negative, the two half turns cancel. For (-1, -1) over (1, 0) this gives 45 + 180 =
    // 225, which the next line brings to -135.
    if (nr * dr < 0 && std::fabs(dr) > 1e-30 && std::fabs(nr) > 1e-30) phase = phase + 180;
    if (phase > 180) phase = phase - 360;
    return {gain, phase};
}

struct Case {
    const char* what;
    Real nr, ni, dr, di;
    Real gain, phase;
};

TEST(GainPhase, examples) {
    const Case cases[] = {
        {"inverting", -1, 0, 1, 0, 1, 180},
        {"third quadrant", -1, -1, 1, 0, std::sqrt(2.0), -135},
        {"denominator angle from its sign", 3, 4, 0, 5, 1, -36.869898},
        {"zero numerator", 0, 0, 1, 0, 0, 90},
        {"equal cofactors", 0.3, -0.7, 0.3, -0.7, 1, 0},
        {"quarter turn", 0, 2, 1, 0, 2, 90},
        {"both real parts negative", -2, 1, -1, 0, std::sqrt(5.0), -26.565051},
        {"opposite real parts, result in the first quadrant", -1, 1, 1, 1, 1, 90},
        {"opposite real parts, result in the fourth quadrant", 1, 1, -1, 1, 1, -90},
        {"negligible numerator real part, negative denominator", 0, 5, -1, 0, 5, -90},
        {"negative numerator, negligible denominator real part", -1, 0, 0, 5, 0.2, 90},
        {"both cofactors 1e-31", 1e-31, 0, 0, 1e-31, 1, -90},
        {"cofactors near 1e-55", 3e-55, 4e-55, 5e-55, 0, 1, 53.130102},
    };
    for (const Case& k : cases) {
        const GainPhase g = gain_phase_of(k.nr, k.ni, k.dr, k.di);
        // The gain tolerance is relative, so an expected gain of 0 must be met exactly. The phase
        // tolerance is absolute, as the table gives its angles to six decimals.
        EXPECT_NEAR(g.gain, k.gain, 1e-12 * k.gain) << k.what;
        EXPECT_NEAR(g.phase, k.phase, 1e-6) << k.what;
    }
}

TEST(GainPhase, mended_cases_differ_from_the_plain_rule) {
    // The quadrant: the plain rule is 180 degrees off.
    EXPECT_NEAR(plain_rule(0, 5, -1, 0).phase, 90, 1e-6);
    // The ratio 5i / -1 is -5i, at -90 degrees. The plain rule adds no half turn, because the
    // numerator's real part is negligible.
    EXPECT_NEAR(gain_phase_of(0, 5, -1, 0).phase, -90, 1e-6);
    EXPECT_NEAR(plain_rule(-1, 0, 0, 5).phase, -90, 1e-6);
    EXPECT_NEAR(gain_phase_of(-1, 0, 0, 5).phase, 90, 1e-6);
    // The scale: the plain rule takes a small denominator as 1e-30.
    EXPECT_NEAR(plain_rule(1e-31, 0, 1e-31, 0).gain, 0.1, 1e-12);
    EXPECT_EQ(gain_phase_of(1e-31, 0, 1e-31, 0).gain, 1.0);
}

TEST(GainPhase, zero_numerator_gives_exactly_zero_gain) {
    // Zero must come out exactly, whatever the sign or size of the denominator's real part; the 2
    // keeps the denominator from vanishing.
    for (Real dr : {1.0, -1.0, 0.0, 1e-40}) EXPECT_EQ(gain_phase_of(0, 0, dr, 2).gain, 0.0) << dr;
}

TEST(GainPhase, zero_denominator_counts_as_1e30_below_the_numerator) {
    // After scaling the numerator's larger part lies in [0.5, 1).
    EXPECT_EQ(gain_phase_of(1, 0, 0, 0).gain, 0.5e30);
    // With all four parts zero there is nothing to scale by, and the gain must still be 0 and not
    // a NaN.
    EXPECT_EQ(gain_phase_of(0, 0, 0, 0).gain, 0.0);
}

TEST(GainPhase, ordinary_cofactors_are_bit_for_bit_the_plain_rule) {
    // The parts are all far from the 1e-30 limits, even relative to the largest of them, so
    // neither mend changes the outcome. Equal bits also require that the scaling bring in no
    // rounding of its own.
    const Real values[] = {-3.7e8, -2.0, -1.25e-9, 0.5, 1.0, 6.02e-3, 4.1e11};
    for (Real nr : values) {
        for (Real ni : values) {
            for (Real dr : values) {
                for (Real di : values) {
                    const GainPhase g = gain_phase_of(nr, ni, dr, di);
                    const GainPhase p = plain_rule(nr, ni, dr, di);
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(g.gain),
                              std::bit_cast<std::uint64_t>(p.gain));
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(g.phase),
                              std::bit_cast<std::uint64_t>(p.phase));
                }
            }
        }
    }
}

// The phase against the argument of N/D, over every sign pattern with zero
// parts; the plain rule gets some of them wrong by a half turn.
TEST(GainPhase, phase_is_the_angle_of_the_ratio_in_every_quadrant) {
    const Real parts[] = {-2.0, -0.5, 0.0, 3.0};
    int plain_wrong = 0;
    for (Real nr : parts) {
        for (Real ni : parts) {
            for (Real dr : parts) {
                for (Real di : parts) {
                    const std::complex<Real> n(nr, ni);
                    const std::complex<Real> d(dr, di);
                    // The ratio has no angle when either number is 0.
                    if (n == 0.0 || d == 0.0) continue;
                    const Real expected = std::arg(n / d) * 180 / 3.14159265358979323846;
                    const GainPhase g = gain_phase_of(nr, ni, dr, di);
                    EXPECT_GE(g.phase, -180.0);
                    EXPECT_LE(g.phase, 180.0);
                    EXPECT_NEAR(g.gain, std::abs(n) / std::abs(d), 1e-12);
                    // Angles a full turn apart are the same, so the difference is folded:
                    // 359.9999999 counts as 0.0000001. This matters at the half turn, which may be
                    // given as 180 or -180.
                    Real off = std::fmod(std::fabs(g.phase - expected), 360.0);
                    if (off > 180) off = 360 - off;
                    EXPECT_LT(off, 1e-6) << nr << " " << ni << " / " << dr << " " << di;
                    Real plain_off =
                        std::fmod(std::fabs(plain_rule(nr, ni, dr, di).phase - expected), 360.0);
                    if (plain_off > 180) plain_off = 360 - plain_off;
                    // One degree lies well between rounding and an error of a half turn.
                    if (plain_off > 1) ++plain_wrong;
                }
            }
        }
    }
    // Without such a case among the values, the test would not show that the quadrant rule
    // matters.
    EXPECT_GT(plain_wrong, 0);
}

// An 11-section RC ladder, 100 kohm in series and 1 nF to the common node
// after each, from node 1 to node 12. Its cofactors are near 1e-55.
const testing::RcLadder eleven_sections{11, 100e3, 1e-9};

TEST(GainPhase, eleven_section_ladder_has_its_true_gain) {
    testing::TestCircuit l = eleven_sections.stamped();
    ASSERT_EQ(l.settings.highnode, 12);
    const PointNodes nodes{12, 1, 12};
    SweepWork work{};
    for (Real f : {1.0, 10.0, 100.0, 1000.0}) {
        const Real omega = two_pi * f;
        // The work area is shared by all the frequencies, so a result that leaned on leftovers of
        // the call before would miss the ladder's own gain.
        const Cofactors k = sweep_point(l.circuit, nodes, work, omega);
        const std::complex<Real> expected = eleven_sections.gain(omega);
        const GainPhase g = gain_phase_of(k.nr, k.ni, k.dr, k.di);
        EXPECT_NEAR(g.gain, std::abs(expected), 1e-9 * std::abs(expected)) << f;
        EXPECT_NEAR(g.phase, std::arg(expected) * 57.29577951308232, 1e-6) << f;
    }
    const Cofactors low = sweep_point(l.circuit, nodes, work, two_pi * 1);
    // At 1 Hz the ladder passes nearly the whole signal, yet its denominator is below 1e-40. The
    // plain rule takes that as 1e-30, and its gain falls below 1e-20.
    EXPECT_LT(std::hypot(low.dr, low.di), 1e-40);
    EXPECT_NEAR(gain_phase_of(low.nr, low.ni, low.dr, low.di).gain, 1, 1e-3);
    EXPECT_LT(plain_rule(low.nr, low.ni, low.dr, low.di).gain, 1e-20);
}

} // namespace
} // namespace zest
