#include "spice/netlist.h"

#include <cctype>
#include <cmath>

#include "session/input.h"

namespace zest::spice {

namespace {

std::string lower(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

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

} // namespace zest::spice
