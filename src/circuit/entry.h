// What every element entry shares: reading its nodes and values from the
// current source, recording the entry line, and refusing node numbers that
// have no place in the matrices.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "real.h"
#include "shell/zest.h"

namespace zest {

struct EntryNumbers {
    std::array<NodeNumber, 4> nodes{};
    std::array<Real, 4> values{};
};

// Writes the heading and the prompt lines, each ended.
void write_entry_prompt(Zest& z, std::string_view heading,
                        std::initializer_list<std::string_view> prompt_lines);

// Reads node_count integers and value_count reals, skips the rest of the
// line, puts the numbers as read into the echo line, echoes it and logs the
// entry with its command letter. False, with the refusal written, when a
// typed number is malformed (nothing is echoed or logged) or a node number
// lies outside 0 to 20: the entry then stamps nothing.
bool read_entry(Zest& z, int node_count, int value_count, EntryNumbers& numbers);

} // namespace zest
