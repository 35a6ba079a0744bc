/*
 * Checks how stamping a value into a node matrix moves highnode and outnode, which cells it
 * changes, and what clearing leaves behind, with a new Store for each test.
 */
#include "circuit/store.h"

#include <gtest/gtest.h>

namespace zest {
namespace {

struct Store {
    Settings s;
    Circuit c;
};

TEST(Store, outnode_follows_highnode_only_when_it_grows) {
    Store st;
    clear_store(st.c, st.s);
    EXPECT_EQ(st.s.highnode, 1);
    EXPECT_EQ(st.s.outnode, 1);
    stamp4(st.s, 1e-3, 0, 1, 0, 1, st.c.gmat);
    EXPECT_EQ(st.s.highnode, 1);
    EXPECT_EQ(st.s.outnode, 1);
    stamp4(st.s, 1e-3, 1, 3, 1, 3, st.c.gmat);
    EXPECT_EQ(st.s.highnode, 3);
    EXPECT_EQ(st.s.outnode, 3);
    st.s.outnode = 2; // chosen by the user
    // Nodes 2 and 3 do not exceed highnode 3, so the chosen outnode must survive; the next stamp
    // reaches 4 and overrides it.
    stamp4(st.s, 1e-9, 2, 3, 2, 3, st.c.cmat);
    EXPECT_EQ(st.s.outnode, 2);
    stamp4(st.s, 1e-3, 3, 4, 3, 4, st.c.gmat);
    EXPECT_EQ(st.s.highnode, 4);
    EXPECT_EQ(st.s.outnode, 4);
    raise_highnode(st.s, 7, 2);
    EXPECT_EQ(st.s.highnode, 7);
    EXPECT_EQ(st.s.outnode, 7);
}

TEST(Store, stamp4_touches_four_positions_and_accumulates_on_coinciding_nodes) {
    Store st;
    // There is no clear_store first, so the zeros expected elsewhere rely on a new Store starting
    // with a zero matrix.
    stamp4(st.s, 2.5, 1, 2, 3, 4, st.c.gmat);
    for (int i = 0; i < node_slots; ++i)
        for (int j = 0; j < node_slots; ++j) {
            Real expected = 0;
            if ((i == 1 && j == 3) || (i == 2 && j == 4)) expected = 2.5;
            if ((i == 1 && j == 4) || (i == 2 && j == 3)) expected = -2.5;
            EXPECT_EQ(st.c.gmat[i][j], expected) << i << "," << j;
        }
    Store one;
    // All four positions are cell (2,2), where two additions and two subtractions of 1e-3 cancel,
    // yet highnode still rises.
    stamp4(one.s, 1e-3, 2, 2, 2, 2, one.c.gmat);
    EXPECT_EQ(one.c.gmat[2][2], 0.0);
    EXPECT_EQ(one.s.highnode, 2);
}

TEST(Store, clear_keeps_old_records_beyond_the_end_of_the_table) {
    Store st;
    st.c.linetab[1] = LineRecord{line_trans, 1, 0, 2, 0, 1e6, 0.02};
    st.c.nextline = 2;
    st.c.tmat[1][1] = 5;
    clear_store(st.c, st.s);
    EXPECT_EQ(st.c.linetab[1].type, line_empty);
    // Only the type is checked as emptied; sig_out keeps its 2.
    EXPECT_EQ(st.c.linetab[1].sig_out, 2);
    EXPECT_EQ(st.c.nextline, 1);
    EXPECT_EQ(st.c.tmat[1][1], 0.0);
    EXPECT_FALSE(lines_present(st.c));
}

} // namespace
} // namespace zest
