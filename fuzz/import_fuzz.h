// One deck through zest-spice's import from a fuzzer input, and what must
// hold of every outcome. Shared by the libFuzzer target and by the test that
// plays the seeds, so both play an input the same way.
//
// An input is the bytes of a deck, then a NUL byte and the bytes of a file
// "inc" beside it, which the deck may include; without a NUL there is no
// such file. No real file is read, and no program is started: ngspice is
// fake_ngspice below. (Only the one name: a loader that found
// "inc" in every folder would be a folder that is a link to itself, whose
// files including themselves twice are read until the reader's byte limit,
// for minutes; that is the reader's own limit to set, not a finding here.)
//
// What must hold:
// - every problem names a file and a reason, and its text is UTF-8;
//   the problems of the deck's own lines come in their order;
// - a deck that comes in has entries on nodes 0 to highnode, at most 20
//   nodes and 20 lines and stubs, its input and output among them, and a
//   name for every node;
// - its command file, replayed by G in a session, is taken whole (no
//   refusal of an entry or a setting) and leaves the deck's sweep, display,
//   input and output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_session.h"
#include "spice/command_file.h"
#include "spice/import.h"

namespace zest::fuzzing {

constexpr std::size_t max_deck_input = 8192;

inline bool is_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

inline std::uint64_t text_hash(std::string_view s, std::uint64_t h = 14695981039346656037ull) {
    for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

// ngspice as the fuzzer has it: no process, the same answer for the same
// deck. By a hash of the deck it is not installed, finds no operating
// point, prints "nan" for some values (as ngspice does where its analysis
// failed), or prints a value for every "print @device[value]" line it is
// asked: by a hash of the deck and the vector, 0 one time in three (a
// model's switches off), else one of the usual sizes of conductances,
// capacitances, resistances, voltages and temperatures.
inline std::optional<std::string> fake_ngspice(const std::string& deck, std::string& error) {
    const std::uint64_t h = text_hash(deck);
    if (h % 16 == 0) {
        error = spice::ngspice_missing;
        return std::nullopt;
    }
    if (h % 16 == 1) return "Error: no such vector\nDC solution failed\nsimulation(s) aborted\n";
    const bool some_nan = h % 16 == 2;
    static constexpr const char* values[] = {"1",   "27",  "1.00000000000000000e-03", "2.5e-2",
                                             "3.3e-12", "1e-15", "100", "1e6", "-1.5e-3", "12", "0.65"};
    constexpr std::size_t count = sizeof values / sizeof values[0];
    std::string out;
    std::size_t start = 0;
    while (start < deck.size()) {
        std::size_t end = deck.find('\n', start);
        if (end == std::string::npos) end = deck.size();
        const std::string_view line(deck.data() + start, end - start);
        if (line.starts_with("print @")) {
            const std::string_view vector = line.substr(6);
            const std::uint64_t k = text_hash(vector, h);
            const char* value = some_nan && k % 4 == 0 ? "nan"
                                : (k >> 8) % 3 == 0    ? "0"
                                                       : values[(k >> 16) % count];
            out += std::string(vector) + " = " + value + "\n";
        }
        start = end + 1;
    }
    return out;
}

// What breaks a rule above, or empty; `folder` is emptied and used for the
// replay.
inline std::string import_finding(std::string_view input, const std::filesystem::path& folder) {
    const auto nul = input.find('\0');
    const std::string deck(input.substr(0, nul));
    const std::string included = nul == std::string_view::npos ? std::string() : std::string(input.substr(nul + 1));
    const spice::LoadFile load = [&](const std::string& path, std::string& error) -> std::optional<std::string> {
        if (nul != std::string_view::npos && std::filesystem::path(path).lexically_normal() == "inc")
            return included;
        error = "no such file";
        return std::nullopt;
    };
    const spice::ImportResult r = spice::import_deck_text(deck, "deck.cir", {}, ".", load, fake_ngspice);

    std::size_t last = 0;
    for (const auto& p : r.problems) {
        if (p.place.file.empty() || p.reason.empty()) return "a problem without its file or reason";
        const std::string text = spice::problem_text(p);
        if (!is_utf8(text)) return "a problem that is not UTF-8: " + text;
        // The deck's own lines in order (an include's lines stand between them).
        if (p.place.file != "deck.cir") continue;
        const std::size_t key = p.place.line == 0 ? std::numeric_limits<std::size_t>::max() : p.place.line;
        if (key < last) return "problems out of deck order at " + text;
        last = key;
    }
    for (const auto& n : r.notes)
        if (!is_utf8(spice::note_text(n))) return "a note that is not UTF-8";
    if (!r.deck) return r.problems.empty() ? "a deck refused without a problem" : "";
    if (!r.problems.empty()) return "a deck taken with problems";

    const spice::ImportedDeck& d = *r.deck;
    int lines = 0;
    for (const auto& e : d.entries) {
        for (int i = 0; i < e.element.node_count; ++i) {
            const int n = e.element.nodes[static_cast<std::size_t>(i)];
            if (n < 0 || n > d.highnode) return "an entry's node outside 0 to highnode";
        }
        if (e.element.kind == 'X' || e.element.kind == 'S' || e.element.kind == 'O') ++lines;
    }
    if (d.highnode < 1 || d.highnode > 20 || lines > 20) return "more than 20 nodes or lines";
    if (d.innode < 1 || d.innode > d.highnode || d.outnode < 1 || d.outnode > d.highnode)
        return "the input or output is not a node of the circuit";
    if (d.nodes.size() != static_cast<std::size_t>(d.highnode)) return "a node without its name";

    // The command file replayed as G replays it.
    const std::string commands = spice::command_file_text(d, "deck.cir");
    std::string session = "G\n";
    session += command_file;
    session += "\nP\n";
    session += '\0';
    session += commands;
    const Outcome o = play(session, folder);
    // A long sweep may meet the session's bounds after the settings are in.
    if (!(o.status == 0 || (o.status == 101 && o.cut)))
        return "the command file's replay ended with status " + std::to_string(o.status);
    if (o.screen.find("\a\a\n") != o.screen.rfind("\a\a\n"))
        return "the replay refused a line of the command file:\n" + o.screen;
    const Settings& s = o.state->settings;
    if (s.fmin != d.settings.fmin || s.fmax != d.settings.fmax || s.fstp != d.settings.fstp ||
        s.fsca != d.settings.fsca || s.ymax != d.settings.ymax || s.ymin != d.settings.ymin ||
        s.disp != d.settings.disp || s.ysca != d.settings.ysca)
        return "the replay's settings are not the deck's";
    if (s.innode != d.innode || s.outnode != d.outnode || s.highnode != d.highnode)
        return "the replay's input, output or highnode is not the deck's";
    return {};
}

} // namespace zest::fuzzing
