// What export and the deck reader's stages share: the refusal of a command
// file at a line, the lines of a text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "real.h"

namespace zest::spice {

// Why a command file cannot be exported: the line (1-based, 0 for the file
// as a whole), the command, and the reason.
struct Refusal {
    std::size_t line = 0;
    std::string element;
    std::string reason;
};

// "FILE:LINE: ELEMENT: reason" ("FILE: reason" for the whole file).
std::string refusal_text(const std::string& file, const Refusal& r);

// The lines of a text, each ending at CR, LF or CR LF (as a command file's);
// a last line without its end is kept when it is not empty.
std::vector<std::string> split_lines(std::string_view text);

// The same lines as views into the text.
std::vector<std::string_view> line_views(std::string_view text);

} // namespace zest::spice
