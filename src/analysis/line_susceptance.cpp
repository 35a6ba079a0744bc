#include "analysis/line_susceptance.h"

#include <cmath>

namespace zest {

namespace {
constexpr Real trig_floor = 1e-6;
} // namespace

void sin_tan(Real theta, Real& s, Real& t) {
    Real c = std::cos(theta);
    if (std::fabs(c) < trig_floor) c = sign_of(c) * trig_floor;
    s = std::sin(theta);
    if (std::fabs(s) < trig_floor) s = sign_of(s) * trig_floor;
    t = s / c;
}

void build_tmat(Circuit& c, int highnode, Real omega) {
    for (int i = 0; i <= highnode; ++i)
        for (int j = 0; j <= highnode; ++j) c.tmat[i][j] = 0;

    // A full table has no end record: it simply ends after record 20.
    for (int k = 1; k <= line_capacity && c.linetab[k].type != line_empty; ++k) {
        const LineRecord& r = c.linetab[k];
        // A quarter wave (pi/2) at qw_freq, since omega = 2*pi*f.
        const Real theta = omega / (4 * r.qw_freq);
        Real s = 0;
        Real t = 0;
        sin_tan(theta, s, t);
        const Real y1 = -r.admittance / t; // -Y0*cot(theta)
        switch (r.type) {
        case line_trans: {
            const Real y2 = r.admittance / s; // Y0/sin(theta)
            stamp_line(c.tmat, y1, r.sig_in, r.shld_in, r.sig_in, r.shld_in);
            stamp_line(c.tmat, y1, r.sig_out, r.shld_out, r.sig_out, r.shld_out);
            stamp_line(c.tmat, y2, r.sig_out, r.shld_out, r.sig_in, r.shld_in);
            stamp_line(c.tmat, y2, r.sig_in, r.shld_in, r.sig_out, r.shld_out);
            break;
        }
        case line_open: {
            // The line above with its far port open: Y0*tan(theta).
            const Real y2 = r.admittance / s;
            const Real y3 = y1 - (y2 * y2) / y1;
            stamp_line(c.tmat, y3, r.sig_in, r.shld_in, r.sig_in, r.shld_in);
            break;
        }
        case line_short:
            stamp_line(c.tmat, y1, r.sig_in, r.shld_in, r.sig_in, r.shld_in);
            break;
        default:
            break;
        }
    }
}

} // namespace zest
