#include "session/settings_dialogue.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "forms/format.h"
#include "session/echo.h"

namespace zest {

namespace {
// Whether a replay would hold another value: compared to the bit, so that a
// negative zero is set too.
bool differs(Real a, Real b) { return a != b || std::signbit(a) != std::signbit(b); }
} // namespace

std::vector<std::string> settings_dialogue(const Settings& s) {
    // A fresh session that has entered the same elements: every setting at
    // its start value, and outnode raised with highnode.
    Settings fresh;
    fresh.highnode = s.highnode;
    if (s.highnode > fresh.outnode) fresh.outnode = s.highnode;

    std::vector<std::string> lines{"M"};
    const auto word = [&lines](std::string_view text) { lines.push_back(word_line(text)); };
    const auto answer = [&lines, &word](std::string_view keyword, std::string value) {
        word(keyword);
        lines.push_back(std::move(value));
    };
    if (s.innode != fresh.innode) answer("in", format_int(s.innode, 0));
    if (s.outnode != fresh.outnode) answer("out", format_int(s.outnode, 0));
    if (differs(s.fmin, fresh.fmin)) answer("fmin", format_logged(s.fmin));
    if (differs(s.fmax, fresh.fmax)) answer("fmax", format_logged(s.fmax));
    const auto choice = [&word](std::string_view keyword, std::string_view value) {
        word(keyword);
        word(value);
    };
    if (s.fsca != fresh.fsca) choice("fsca", s.fsca ? "log" : "lin");
    if (differs(s.fstp, fresh.fstp)) answer("fstp", format_logged(s.fstp));
    if (s.disp != fresh.disp) choice("disp", s.disp ? "plt" : "prn");
    if (s.ysca != fresh.ysca) choice("ysca", s.ysca ? "db" : "lin");
    // Each gain limit must stay on its side of the other as it is set.
    const auto set_ymax = [&] {
        if (differs(s.ymax, fresh.ymax)) answer("ymax", format_logged(s.ymax));
    };
    const auto set_ymin = [&] {
        if (differs(s.ymin, fresh.ymin)) answer("ymin", format_logged(s.ymin));
    };
    if (s.ymax > fresh.ymin) {
        set_ymax();
        set_ymin();
    } else {
        set_ymin();
        set_ymax();
    }
    if (s.width != fresh.width) answer("width", format_int(s.width, 0));
    if (s.ext != fresh.ext) word("ext");
    // fdel is derived from fstp at every turn of a replayed dialogue; one that
    // only has to derive it is "M" and "none".
    if (lines.size() == 1 && s.fdel == fresh.fdel) return {};
    word("none");
    return lines;
}

} // namespace zest
