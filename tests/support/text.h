// Small helpers on texts and files that many tests share.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "real.h"

namespace zest::testing {

// How often `part` stands in `text`, overlapping occurrences included.
std::size_t count_of(const std::string& text, std::string_view part);

// The whole content of a file, bytes as they are; empty when there is none.
std::string read_file(const std::filesystem::path& path);

// x in 17 significant digits, a text that reads back as x: for a number
// typed into a session or written into a netlist.
std::string exact_text(Real x);

} // namespace zest::testing
