#include "session/settings_dialogue.h"

#include <string_view>
#include <utility>

#include "forms/format.h"

namespace zest {

std::vector<std::string> settings_dialogue(const Settings& s) {
    // A fresh session that has entered the same elements: every setting at
    // its start value, and outnode raised with highnode.
    Settings fresh;
    fresh.highnode = s.highnode;
    if (s.highnode > fresh.outnode) fresh.outnode = s.highnode;

    std::vector<std::string> lines{"M"};
    const auto answer = [&lines](std::string_view keyword, std::string value) {
        lines.emplace_back(keyword);
        lines.push_back(std::move(value));
    };
    if (s.innode != fresh.innode) answer("in", format_int(s.innode, 0));
    if (s.outnode != fresh.outnode) answer("out", format_int(s.outnode, 0));
    if (s.fmin != fresh.fmin) answer("fmin", format_logged(s.fmin));
    if (s.fmax != fresh.fmax) answer("fmax", format_logged(s.fmax));
    if (s.fsca != fresh.fsca) answer("fsca", s.fsca ? "log" : "lin");
    if (s.fstp != fresh.fstp) answer("fstp", format_logged(s.fstp));
    if (s.disp != fresh.disp) answer("disp", s.disp ? "plt" : "prn");
    if (s.ysca != fresh.ysca) answer("ysca", s.ysca ? "db" : "lin");
    // Each gain limit must stay on its side of the other as it is set.
    const bool ymax_first = s.ymax > fresh.ymin;
    for (int turn = 0; turn < 2; ++turn) {
        if ((turn == 0) == ymax_first) {
            if (s.ymax != fresh.ymax) answer("ymax", format_logged(s.ymax));
        } else if (s.ymin != fresh.ymin) {
            answer("ymin", format_logged(s.ymin));
        }
    }
    if (s.width != fresh.width) answer("width", format_int(s.width, 0));
    if (s.ext != fresh.ext) lines.emplace_back("ext");
    // fdel is derived from fstp at every turn of a replayed dialogue; one that
    // only has to derive it is "M" and "none".
    if (lines.size() == 1 && s.fdel == fresh.fdel) return {};
    lines.emplace_back("none");
    return lines;
}

} // namespace zest
