#include "spice/command_file.h"

#include <array>
#include <cstdint>
#include <span>

#include "circuit/entry.h"
#include "forms/format.h"

namespace zest::spice {

namespace {

std::string real_answer(Real v) {
    return format_logged(v);
}

// The MODIFY turns that set what the deck says, given the settings the
// replay has before them.
} // namespace

std::vector<Turn> modify_turns(const ImportedDeck& d) {
    const Settings& target = d.settings;
    const bool derive = d.derive_step;
    const Settings start;
    std::vector<Turn> turns;
    if (derive || target.fsca != start.fsca) turns.push_back({"fsca", target.fsca ? "log" : "lin"});
    if (derive || target.fstp != start.fstp) turns.push_back({"fstp", real_answer(target.fstp)});
    if (target.fmin != start.fmin) turns.push_back({"fmin", real_answer(target.fmin)});
    if (target.fmax != start.fmax) turns.push_back({"fmax", real_answer(target.fmax)});
    if (target.disp != start.disp) turns.push_back({"disp", target.disp ? "plt" : "prn"});
    if (target.ysca != start.ysca) turns.push_back({"ysca", target.ysca ? "db" : "lin"});
    // Each limit must stay on its side of the other when it is set.
    const Turn ymax{"ymax", real_answer(target.ymax)};
    const Turn ymin{"ymin", real_answer(target.ymin)};
    const bool set_max = target.ymax != start.ymax;
    const bool set_min = target.ymin != start.ymin;
    if (set_max && target.ymax > start.ymin) {
        turns.push_back(ymax);
        if (set_min) turns.push_back(ymin);
    } else {
        if (set_min) turns.push_back(ymin);
        if (set_max) turns.push_back(ymax);
    }
    if (target.width != start.width) turns.push_back({"widt", std::to_string(target.width)});
    if (target.ext != start.ext) turns.push_back({"ext", std::nullopt});
    if (d.innode != 1) turns.push_back({"in", std::to_string(d.innode)});
    if (d.outnode != 0 && d.outnode != d.highnode)
        turns.push_back({"out", std::to_string(d.outnode)});
    return turns;
}

std::string command_file_text(const ImportedDeck& d, const std::string& deck_name) {
    std::string text;
    const auto add = [&text](const std::string& line) { text += line + "\r\n"; };
    for (const ImportedEntry& entry : d.entries) {
        const EnteredElement& e = entry.element;
        add(std::string(1, e.kind));
        std::array<std::int16_t, 4> nodes{};
        for (std::size_t i = 0; i < 4; ++i) nodes[i] = e.nodes[i];
        add(format_entry(std::span(nodes).first(static_cast<std::size_t>(e.node_count)),
                         std::span(e.values).first(static_cast<std::size_t>(e.value_count))) +
            "   " + entry.comment);
    }
    if (const auto turns = modify_turns(d); !turns.empty()) {
        add("M");
        for (const Turn& t : turns) {
            add(t.word);
            if (t.answer) add(*t.answer);
        }
        add("none");
    }
    add("N");
    add("zest-spice import of " + deck_name + "; ZEST reads no further than the N above.");
    std::string numbering = "nodes: 0 is the ground (0 or gnd)";
    for (std::size_t i = 0; i < d.nodes.size(); ++i)
        numbering += ", " + std::to_string(i + 1) + " is " + d.nodes[i];
    add(numbering);
    for (const auto& note : d.notes) add(note);
    return text;
}

} // namespace zest::spice
