// What every element entry shares: the prompt, reading its nodes and values
// from the current input source, its entry line for the echo and the
// logfile, and the refusal of node numbers that have no place in the
// matrices.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "real.h"
#include "session/zest.h"

namespace zest {

struct EntryNumbers {
    std::array<NodeNumber, 4> nodes{};
    std::array<Real, 4> values{};
    std::size_t node_count = 0; // nodes the entry read
    std::string line;           // the entry line, as logged
};

// The entry line of an element: a blank, each node in 3 columns and a blank,
// a blank after the last node field when there are fewer than four, each
// value in its logged form and a blank (the same for the value fields).
// Nodes are the integers as read, so a line with a node far outside 0 to 20
// can be longer than the echo line's 80 characters.
std::string format_entry(std::span<const std::int16_t> nodes, std::span<const Real> values);

// Writes the heading and the prompt lines, each ended.
void write_entry_prompt(Zest& z, std::string_view heading,
                        std::initializer_list<std::string_view> prompt_lines);

// Reads node_count integers and value_count reals, skips the rest of the
// line, and echoes the entry line (logged whole, the echo line holding its
// first 80 characters). False, with the refusal written, when a typed number
// is malformed (nothing is echoed, and the command's letter is not logged
// either) or a node number lies outside 0 to 20: the entry then stamps
// nothing.
bool read_entry(Zest& z, int node_count, int value_count, EntryNumbers& numbers);

// Keeps an element just taken into the circuit: its command letter and entry
// line for the session's record of its circuit (what a new logfile begins
// with), and its letter, nodes and values after the limits for the
// session's observer, when there is one.
void keep_entry(Zest& z, const EntryNumbers& numbers, std::initializer_list<Real> values);

} // namespace zest
