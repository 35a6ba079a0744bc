// Node numbers that have no place in the matrices, in every element entry,
// typed and then replayed from the logfile of that session: refused both
// times, nothing stamped, and the entry after it read as usual.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "circuit/store.h"
#include "support/session.h"

namespace zest::testing {
namespace {

bool store_is_empty(const Circuit& c) {
    for (const NodeMatrix* m : {&c.gmat, &c.cmat, &c.lmat, &c.tmat})
        for (const auto& row : *m)
            for (const Real v : row)
                if (v != 0) return false;
    return c.nextline == 1 && c.linetab[1].type == line_empty;
}

TEST(NodeRange, refused_in_every_entry_typed_and_replayed) {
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
    const std::string refusal = "node numbers must be 0 to 20, entry ignored\a\a\n";
    for (const Kind& k : kinds) {
        for (const char* bad : {"21", "-1", "256", "32767"}) {
            for (int at = 0; at < k.nodes; ++at) {
                std::string nodes;
                for (int n = 0; n < k.nodes; ++n) nodes += (n == at ? bad : "0") + std::string(" ");
                const std::string entry = std::string(1, k.letter) + "\n" + nodes + k.values + "\n";
                SCOPED_TRACE(entry);
                // The refused entry alone, logged; then replayed with a
                // resistor after it.
                auto folder = std::make_shared<TempFolder>();
                const auto typed = run_session_in(folder, "F\nbad.scr\n" + entry + "B\nP\n");
                EXPECT_NE(typed.screen.find(refusal), std::string::npos);
                EXPECT_TRUE(store_is_empty(typed.state->circuit));

                std::string logged = typed.file("bad.scr");
                ASSERT_EQ(logged.substr(logged.size() - 3), "B\r\n");
                logged.replace(logged.size() - 3, 3, "R\r\n1 2 100\r\nP\r\n");
                std::ofstream(folder->path() / "bad.scr", std::ios::binary) << logged;
                const auto replay = run_session_in(folder, "G\nbad.scr\n");
                EXPECT_EQ(replay.status, 0);
                EXPECT_NE(replay.screen.find(refusal), std::string::npos);
                const Zest& z = *replay.state;
                EXPECT_EQ(z.settings.highnode, 2);
                EXPECT_EQ(z.settings.outnode, 2);
                EXPECT_EQ(z.circuit.gmat[1][2], -0.01);
                EXPECT_EQ(z.circuit.gmat[0][0], 0.0);
                EXPECT_EQ(z.circuit.cmat, NodeMatrix{});
                EXPECT_EQ(z.circuit.lmat, NodeMatrix{});
                EXPECT_EQ(z.circuit.nextline, 1);
            }
        }
    }
}

} // namespace
} // namespace zest::testing
