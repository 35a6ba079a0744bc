// Element entries with one node number that has no place in the matrices:
// every entry kind, every such number, every node position. The other nodes
// are good and above highnode, so a stamp or a record would show in highnode
// as well as in the store.
#pragma once

#include <string>
#include <vector>

namespace zest::testing {

struct BadNodeEntry {
    char letter;
    std::string bad;   // the refused node number as typed
    std::string typed; // the command letter line and the entry line
};

inline std::vector<BadNodeEntry> entries_with_a_bad_node() {
    struct Kind {
        char letter;
        int nodes;
        const char* values;
    };
    const Kind kinds[] = {
        {'R', 2, "100"},       {'C', 2, "1e-6"},   {'L', 2, "1e-3"}, {'T', 4, "1 2 0.5"},
        {'A', 4, "1e5 75 10"}, {'Q', 3, "100 26"}, {'J', 3, "5e-3"}, {'X', 4, "50 1e6"},
        {'S', 2, "50 1e6"},    {'O', 2, "50 1e6"},
    };
    std::vector<BadNodeEntry> entries;
    for (const Kind& k : kinds) {
        for (const char* bad : {"21", "-1", "256", "32767"}) {
            for (int at = 0; at < k.nodes; ++at) {
                std::string nodes;
                for (int n = 0; n < k.nodes; ++n)
                    nodes += (n == at ? bad : std::to_string(n + 2)) + " ";
                entries.push_back(
                    {k.letter, bad, std::string(1, k.letter) + "\n" + nodes + k.values + "\n"});
            }
        }
    }
    return entries;
}

} // namespace zest::testing
