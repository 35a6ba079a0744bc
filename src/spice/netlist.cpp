#include "spice/netlist.h"

#include <cctype>
#include <algorithm>
#include <cmath>

#include "session/input.h"
#include "spice/deck.h"

namespace zest::spice {

namespace {

std::string lower(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

// The text before an inline comment (";", or "$" after a blank).
std::string without_inline_comment(std::string_view line) {
    std::size_t cut = line.find(';');
    for (std::size_t i = 1; i < line.size() && i < cut; ++i)
        if (line[i] == '$' && (line[i - 1] == ' ' || line[i - 1] == '\t')) cut = i;
    return trim(line.substr(0, std::min(cut, line.size())));
}

} // namespace

// Fields split at blanks, tabs and commas outside parentheses; "a = b" is
// the one field "a=b".
std::vector<std::string> fields(std::string_view text) {
    std::vector<std::string> out;
    std::string field;
    int depth = 0;
    const auto flush = [&] {
        if (!field.empty()) out.push_back(field);
        field.clear();
    };
    for (const char c : text) {
        if (c == '(') ++depth;
        if (c == ')' && depth > 0) --depth;
        if ((c == ' ' || c == '\t' || (c == ',' && depth == 0)) && depth == 0) {
            flush();
        } else if (c == '=') {
            if (field.empty() && !out.empty()) {
                field = out.back();
                out.pop_back();
            }
            field += c;
        } else {
            field += c;
        }
    }
    flush();
    // A field that ends in "=" takes the next one.
    std::vector<std::string> joined;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (!out[i].empty() && out[i].back() == '=' && i + 1 < out.size()) {
            joined.push_back(out[i] + out[i + 1]);
            ++i;
        } else {
            joined.push_back(out[i]);
        }
    }
    return joined;
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string refusal_text(const std::string& file, const Refusal& r) {
    if (r.line == 0) return file + ": " + r.reason;
    return file + ":" + std::to_string(r.line) + ": " + r.element + ": " + r.reason;
}

std::optional<Real> spice_value(std::string_view text) {
    // The number: sign, digits with at most one point, an exponent.
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t digits_from = i;
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, digits = true;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i, digits = true;
    }
    if (!digits || i == digits_from) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            i = j;
        }
    }
    const auto number = parse_real(text.substr(0, i));
    if (!number) return std::nullopt;
    // The scale, then unit letters.
    const std::string rest = lower(text.substr(i));
    Real scale = 1;
    std::size_t units_from = 0;
    if (rest.starts_with("meg")) {
        scale = 1e6, units_from = 3;
    } else if (rest.starts_with("mil")) {
        scale = 25.4e-6, units_from = 3;
    } else if (!rest.empty()) {
        units_from = 1;
        switch (rest[0]) {
        case 'f':
            scale = 1e-15;
            break;
        case 'p':
            scale = 1e-12;
            break;
        case 'n':
            scale = 1e-9;
            break;
        case 'u':
            scale = 1e-6;
            break;
        case 'm':
            scale = 1e-3;
            break;
        case 'k':
            scale = 1e3;
            break;
        case 'g':
            scale = 1e9;
            break;
        case 't':
            scale = 1e12;
            break;
        default:
            units_from = 0;
            break;
        }
    }
    for (std::size_t k = units_from; k < rest.size(); ++k)
        if (!std::isalpha(static_cast<unsigned char>(rest[k]))) return std::nullopt;
    const Real value = *number * scale;
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

ExpandedDeck interim_expanded_deck(std::string_view text, const std::string& name,
                                   std::vector<Problem>& problems) {
    ExpandedDeck deck;
    const auto lines = split_lines(text);
    deck.title = {{name, 1}, lines.empty() ? std::string() : lines[0]};
    bool in_control = false;
    for (std::size_t i = 1; i < lines.size(); ++i) { // line 1 is the title
        const Place place{name, i + 1};
        const std::string line = trim(lines[i]);
        if (in_control) {
            deck.control.push_back({place, line});
            if (lower(line).starts_with(".endc")) in_control = false;
            continue;
        }
        if (line.empty()) continue;
        if (line[0] == '*') {
            if (line.starts_with("* ZEST ")) deck.zest_comments.push_back({place, line});
            continue;
        }
        const std::string body = without_inline_comment(line);
        if (body.empty()) continue;
        if (body[0] == '+') {
            if (deck.cards.empty()) {
                problems.push_back({place, "+", "a continuation line with no line before it to continue"});
                continue;
            }
            Card& last = deck.cards.back();
            std::string joined;
            for (const auto& f : last.fields) joined += f + ' ';
            last.fields = fields(joined + trim(body.substr(1)));
            continue;
        }
        auto words = fields(body);
        if (words.empty()) continue;
        const std::string word = lower(words[0]);
        if (word == ".end") break;
        if (word == ".control") {
            in_control = true;
            deck.control.push_back({place, line});
            continue;
        }
        if (word == ".model") {
            deck.models.push_back({place, '.', std::move(words)});
            continue;
        }
        if (word == ".subckt" || word == ".ends" || word == ".include" || word == ".inc" ||
            word == ".lib" || word == ".param" || word == ".func") {
            problems.push_back({place, words[0], "is not read yet"});
            continue;
        }
        const char kind = word[0] == '.' ? '.' : static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        deck.cards.push_back({place, kind, std::move(words)});
    }
    return deck;
}

} // namespace zest::spice
