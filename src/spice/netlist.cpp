/*
 * Cuts a text into lines and words a refusal for display. split_lines() copies what line_views()
 * finds, so both agree on where lines end; the views last only as long as the caller's text.
 */
#include "spice/netlist.h"

namespace zest::spice {

std::vector<std::string_view> line_views(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        // Passing the LF too keeps "a\r\nb" at two lines, with no empty one between.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    for (const std::string_view line : line_views(text)) lines.emplace_back(line);
    return lines;
}

std::string refusal_text(const std::string& file, const Refusal& r) {
    if (r.line == 0) return file + ": " + r.reason;
    return file + ":" + std::to_string(r.line) + ": " + r.element + ": " + r.reason;
}

} // namespace zest::spice
