// Node numbers that have no place in the matrices, in every element entry,
// typed and then replayed from the logfile of that session: refused both
// times, nothing stamped, and the entry after it read as usual.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "circuit/store.h"
#include "support/bad_nodes.h"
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
    const std::string refusal = "node numbers must be 0 to 20, entry ignored\a\a\n";
    for (const BadNodeEntry& e : entries_with_a_bad_node()) {
        SCOPED_TRACE(e.typed);
        // The refused entry alone, logged; then replayed with a
        // resistor after it.
        auto folder = std::make_shared<TempFolder>();
        const auto typed = run_session_in(folder, "F\nbad.scr\n" + e.typed + "B\nP\n");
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

} // namespace
} // namespace zest::testing
