#include "spice/netlist.h"

namespace zest::spice {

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

} // namespace zest::spice
