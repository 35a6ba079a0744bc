#include "circuit/entry.h"

#include <algorithm>

#include "circuit/store.h"
#include "forms/format.h"
#include "platform/console.h"
#include "platform/failure.h"
#include "session/echo.h"
#include "session/input.h"

namespace zest {

std::string format_entry(std::span<const std::int16_t> nodes, std::span<const Real> values) {
    constexpr std::size_t fields = 4;
    std::string line = " ";
    for (std::size_t k = 0; k < fields; ++k) {
        if (k < nodes.size()) line += format_int(nodes[k], 3);
        line += ' ';
    }
    for (std::size_t k = 0; k < fields; ++k) {
        if (k < values.size()) line += format_logged(values[k]);
        line += ' ';
    }
    return line;
}

void write_entry_prompt(Zest& z, std::string_view heading,
                        std::initializer_list<std::string_view> prompt_lines) {
    write_line(z.io, heading);
    for (const auto line : prompt_lines) write_line(z.io, line);
}

bool read_entry(Zest& z, int node_count, int value_count, EntryNumbers& numbers) {
    const auto nodes_read = static_cast<std::size_t>(node_count);
    numbers.node_count = nodes_read;
    const auto values_read = static_cast<std::size_t>(value_count);
    std::array<std::int16_t, 4> read_nodes{};
    try {
        for (std::size_t k = 0; k < nodes_read; ++k) read_nodes[k] = read_int(z);
        for (std::size_t k = 0; k < values_read; ++k) numbers.values[k] = read_real(z);
    } catch (const RefusedNumber& bad) {
        // A typo leaves nothing behind: no stamp, no echo, nothing logged,
        // not even the command letter.
        skip_line(z);
        discard_log(z);
        write_refusal(z.io, bad.message + ", entry ignored");
        return false;
    }
    skip_line(z);

    // The entry is whole: its line is logged with the command letter, also
    // when its nodes are refused below, so a replay meets the same refusal.
    numbers.line = format_entry(std::span(read_nodes).first(nodes_read),
                                std::span(numbers.values).first(values_read));
    echo_entry(z, numbers.line);
    commit_log(z);

    // The test is made on the number as read, before it is cut to a node
    // number, so that 256 is refused rather than taken as node 0.
    for (std::size_t k = 0; k < nodes_read; ++k) {
        const std::int16_t node = read_nodes[k];
        if (node < 0 || node > max_node) {
            write_refusal(z.io, "node numbers must be 0 to 20, entry ignored");
            return false;
        }
        numbers.nodes[k] = static_cast<NodeNumber>(node);
    }
    return true;
}

void keep_entry(Zest& z, const EntryNumbers& numbers, std::initializer_list<Real> values) {
    z.entered.push_back(z.command);
    z.entered.push_back(numbers.line);
    if (!z.element_entered) return;
    EnteredElement e;
    // The letter the menu read, as the table names it.
    const char letter = z.command.empty() ? '\0' : z.command.front();
    e.kind = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
    e.node_count = static_cast<int>(numbers.node_count);
    e.value_count = static_cast<int>(values.size());
    std::copy_n(numbers.nodes.begin(), numbers.node_count, e.nodes.begin());
    std::copy(values.begin(), values.end(), e.values.begin());
    z.element_entered(e);
}

} // namespace zest
