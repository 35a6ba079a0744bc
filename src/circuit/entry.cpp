#include "circuit/entry.h"

#include "circuit/store.h"
#include "platform/console.h"
#include "platform/failure.h"
#include "shell/echo.h"
#include "shell/input.h"
#include "shell/script.h"

namespace zest {

void write_entry_prompt(Zest& z, std::string_view heading,
                        std::initializer_list<std::string_view> prompt_lines) {
    write_line(z.io, heading);
    for (const auto line : prompt_lines) write_line(z.io, line);
}

bool read_entry(Zest& z, int node_count, int value_count, EntryNumbers& numbers) {
    std::array<std::int16_t, 4> read_nodes{};
    try {
        for (int k = 0; k < node_count; ++k) read_nodes[static_cast<std::size_t>(k)] = read_int(z);
        for (int k = 0; k < value_count; ++k)
            numbers.values[static_cast<std::size_t>(k)] = read_real(z);
    } catch (const RefusedNumber& bad) {
        // A typo leaves nothing behind: no stamp, no echo, nothing logged,
        // not even the command letter.
        skip_line(z);
        discard_log(z);
        write_line(z.io, bad.message + ", entry ignored" + std::string(two_bells));
        return false;
    }
    skip_line(z);

    const auto& n = read_nodes;
    const auto& v = numbers.values;
    echo(z, format_entry(z, node_count, value_count, n[0], n[1], n[2], n[3], v[0], v[1], v[2],
                         v[3]));
    // The entry is whole: its letter and line go to the logfile together,
    // also when its nodes are refused below, so a replay meets the same
    // refusal.
    commit_log(z);

    // The test is made on the number as read, before it is cut to a node
    // number, so that 256 is refused rather than taken as node 0.
    for (int k = 0; k < node_count; ++k) {
        const std::int16_t node = read_nodes[static_cast<std::size_t>(k)];
        if (node < 0 || node > max_node) {
            write_line(z.io, std::string("node numbers must be 0 to 20, entry ignored") +
                                 std::string(two_bells));
            return false;
        }
        numbers.nodes[static_cast<std::size_t>(k)] = static_cast<NodeNumber>(node);
    }
    return true;
}

} // namespace zest
