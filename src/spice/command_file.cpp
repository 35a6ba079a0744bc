/*
 * Turns an imported deck into text that replays as typed input: two lines for each element, then
 * the dialogue that brings the settings to the deck's, then N, and behind it remarks for a human
 * reader.
 */
#include "spice/command_file.h"

#include <array>
#include <cstdint>
#include <span>

#include "circuit/entry.h"
#include "forms/format.h"
#include "session/settings_dialogue.h"

namespace zest::spice {

namespace {

// The settings a replay of the command file must reach: the deck's, with its
// input and output nodes.
Settings target_settings(const ImportedDeck& d) {
    Settings s = d.settings;
    s.highnode = static_cast<NodeNumber>(d.highnode);
    s.innode = static_cast<NodeNumber>(d.innode);
    s.outnode = static_cast<NodeNumber>(d.outnode);
    return s;
}

} // namespace

std::string command_file_text(const ImportedDeck& d, const std::string& deck_name) {
    std::string text;
    const auto add = [&text](const std::string& line) { text += line + "\r\n"; };
    for (const ImportedEntry& entry : d.entries) {
        const EnteredElement& e = entry.element;
        add(std::string(1, e.kind));
        // All four slots are copied to 16-bit integers, but first() hands format_entry just the
        // node_count that this kind uses.
        std::array<std::int16_t, 4> nodes{};
        for (std::size_t i = 0; i < 4; ++i) nodes[i] = e.nodes[i];
        add(format_entry(std::span(nodes).first(static_cast<std::size_t>(e.node_count)),
                         std::span(e.values).first(static_cast<std::size_t>(e.value_count))) +
            "   " + entry.comment);
    }
    for (const std::string& line : settings_dialogue(target_settings(d))) add(line);
    // Has to come after the elements and settings and before the remarks, which would otherwise be
    // read as input.
    add("N");
    add("zest-spice import of " + deck_name + "; ZEST reads no further than the N above.");
    std::string numbering = "nodes: 0 is the ground (0 or gnd)";
    // The ground has no slot in the list, so index 0 is node 1: names a and b give ", 1 is a, 2 is
    // b".
    for (std::size_t i = 0; i < d.nodes.size(); ++i)
        numbering += ", " + std::to_string(i + 1) + " is " + d.nodes[i];
    add(numbering);
    for (const auto& note : d.notes) add(note);
    return text;
}

} // namespace zest::spice
