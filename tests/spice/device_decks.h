// Decks of transistors and diodes for the bias stage's tests: a small reader
// of the plain decks in tests/spice/devices (no parameters, no subcircuits)
// into the expanded records, and ngspice's AC analysis of a deck text.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "spice/bias.h"
#include "spice/stages.h"

namespace zest::spice::testing {

inline std::string lower_text(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

inline std::string device_deck_path(const std::string& name) {
    return std::string(ZEST_SOURCE_DIR) + "/tests/spice/devices/" + name;
}

inline std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) ADD_FAILURE() << "cannot read " << path;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A plain deck as the expanding stage gives it: every card in lower case,
// split at blanks, continuation lines joined, comments dropped.
inline ExpandedDeck plain_expanded(const std::string& text, const std::string& file) {
    ExpandedDeck deck;
    std::vector<std::pair<std::size_t, std::string>> lines;
    std::istringstream in(text);
    std::string line;
    for (std::size_t n = 1; std::getline(in, line); ++n) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (n == 1) {
            deck.title = {{file, 1}, line};
            continue;
        }
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '*') continue;
        if (line[first] == '+' && !lines.empty()) {
            lines.back().second += " " + line.substr(first + 1);
            continue;
        }
        lines.emplace_back(n, line.substr(first));
    }
    for (const auto& [n, l] : lines) {
        Card card{{file, n}, 0, {}};
        std::istringstream words(lower_text(l));
        for (std::string w; words >> w;) card.fields.push_back(w);
        if (card.fields[0] == ".end") break;
        // A name such as "x1.q1" is an element of an instance, as the
        // expanding stage names them: its letter follows the last dot.
        const std::string& name = card.fields[0];
        const char letter = name[0] == '.' ? '.' : name[name.find_last_of('.') == std::string::npos ? 0 : name.find_last_of('.') + 1];
        card.kind = letter == '.' ? '.' : static_cast<char>(std::toupper(letter));
        (card.fields[0] == ".model" ? deck.models : deck.cards).push_back(card);
    }
    return deck;
}

// The first .ac card and the node of the first ".print ac v(NODE)".
struct AcCommand {
    std::string line;
    std::string node;
};
inline AcCommand ac_command(const ExpandedDeck& deck) {
    AcCommand ac;
    for (const Card& c : deck.cards) {
        if (c.fields[0] == ".ac" && ac.line.empty()) ac.line = ngspice_line(c).substr(1);
        if (c.fields[0] == ".print" && ac.node.empty() && c.fields.size() > 2)
            ac.node = c.fields[2].substr(2, c.fields[2].size() - 3);
    }
    return ac;
}

// A deck text of the circuit's cards and models, and of its .temp and
// .options cards, with a control block that runs `ac` and prints the node's
// voltage.
inline std::string ac_deck(const ExpandedDeck& deck, const AcCommand& ac) {
    std::string text = "ac of " + deck.title.text + "\n";
    for (const Card& c : deck.cards)
        if (c.kind != '.' || c.fields[0] == ".temp" || c.fields[0].starts_with(".opt"))
            text += ngspice_line(c) + "\n";
    for (const Card& m : deck.models) text += ngspice_line(m) + "\n";
    return text + ".control\nset numdgt=17\nset width=300\n" + ac.line + "\nprint vr(" + ac.node + ") vi(" +
           ac.node + ")\n.endc\n.end\n";
}

struct AcPoint {
    double f = 0;
    std::complex<double> v;
};

// The rows "INDEX\tFREQUENCY\tREAL\tIMAG" of ngspice's print.
inline std::vector<AcPoint> ngspice_ac(const std::string& deck, std::string& error) {
    std::vector<AcPoint> points;
    const auto out = ngspice_program()(deck, error);
    if (!out) return points;
    std::istringstream in(*out);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0])) || line.find('\t') == std::string::npos)
            continue;
        std::istringstream cols(line);
        std::size_t index = 0;
        double f = 0, re = 0, im = 0;
        if (cols >> index >> f >> re >> im) points.push_back({f, {re, im}});
    }
    if (points.empty()) error = *out;
    return points;
}

// The largest |a - b| / |b| over the points, or infinity when they differ
// in number or frequency.
inline double largest_relative_difference(const std::vector<AcPoint>& a, const std::vector<AcPoint>& b) {
    if (a.size() != b.size() || a.empty()) return INFINITY;
    double worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].f != b[i].f) return INFINITY;
        worst = std::max(worst, std::abs(a[i].v - b[i].v) / std::abs(b[i].v));
    }
    return worst;
}

} // namespace zest::spice::testing
