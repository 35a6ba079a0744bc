// Whether two sessions left the same circuit, settings and analysis: the
// check of every logfile replay.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "session/zest.h"

namespace zest::testing {

// The rows of the last analysis on a screen: from its heading to the menu
// that follows.
inline std::string last_rows(const std::string& screen) {
    // The search runs from the end, so earlier analyses on the same screen are skipped; a screen
    // without the heading gives an empty string.
    const auto from = screen.rfind("ANALYZE \n");
    if (from == std::string::npos) return {};
    const auto to = screen.find("ENTER ELEMENT TYPE", from);
    // substr() takes a length, so the start is subtracted; without a menu after the rows, npos
    // passes through and the rest of the screen is taken.
    return screen.substr(from, to == std::string::npos ? to : to - from);
}

inline void expect_same_session(const Zest& a, const Zest& b) {
    EXPECT_EQ(a.circuit.gmat, b.circuit.gmat);
    EXPECT_EQ(a.circuit.cmat, b.circuit.cmat);
    EXPECT_EQ(a.circuit.lmat, b.circuit.lmat);
    EXPECT_EQ(a.circuit.nextline, b.circuit.nextline);
    // Records count from 1 and nextline is one past the last, so nextline 4 compares records 1 to
    // 3. The capacity bound keeps the index inside the table whatever nextline holds.
    for (int k = 1; k < a.circuit.nextline && k <= line_capacity; ++k) {
        const LineRecord& p = a.circuit.linetab[static_cast<std::size_t>(k)];
        const LineRecord& q = b.circuit.linetab[static_cast<std::size_t>(k)];
        EXPECT_EQ(p.type, q.type) << k;
        EXPECT_EQ(p.sig_in, q.sig_in) << k;
        EXPECT_EQ(p.shld_in, q.shld_in) << k;
        EXPECT_EQ(p.sig_out, q.sig_out) << k;
        EXPECT_EQ(p.shld_out, q.shld_out) << k;
        EXPECT_EQ(p.qw_freq, q.qw_freq) << k;
        EXPECT_EQ(p.admittance, q.admittance) << k;
    }
    const Settings& s = a.settings;
    const Settings& t = b.settings;
    EXPECT_EQ(s.innode, t.innode);
    EXPECT_EQ(s.outnode, t.outnode);
    EXPECT_EQ(s.highnode, t.highnode);
    EXPECT_EQ(s.fmin, t.fmin);
    EXPECT_EQ(s.fmax, t.fmax);
    EXPECT_EQ(s.fstp, t.fstp);
    EXPECT_EQ(s.fdel, t.fdel);
    EXPECT_EQ(s.fsca, t.fsca);
    EXPECT_EQ(s.disp, t.disp);
    EXPECT_EQ(s.ysca, t.ysca);
    EXPECT_EQ(s.ymax, t.ymax);
    // Zero and minus zero compare equal, so the sign needs its own check.
    EXPECT_EQ(std::signbit(s.ymax), std::signbit(t.ymax));
    EXPECT_EQ(s.ymin, t.ymin);
    EXPECT_EQ(s.width, t.width);
    EXPECT_EQ(s.ext, t.ext);
}

} // namespace zest::testing
