// The import fuzzer's seeds, played as the fuzzer plays them: every deck of
// the tests and of the import corpus keeps the import's rules.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../fuzz/import_fuzz.h"
#include "support/session.h"
#include "support/text.h"

namespace zest::testing {
namespace {

namespace fs = std::filesystem;

TEST(ImportFuzzInputs, every_seed_keeps_the_rules_of_the_import) {
    TempFolder folder;
    int played = 0;
    for (const fs::path& dir : {fs::path(ZEST_SOURCE_DIR) / "fuzz" / "import-corpus",
                               fs::path(ZEST_SOURCE_DIR) / "tests" / "spice" / "decks",
                               fs::path(ZEST_SOURCE_DIR) / "tests" / "spice" / "devices"})
        for (const auto& entry : fs::directory_iterator(dir)) {
            SCOPED_TRACE(entry.path().filename().string());
            const std::string input = read_file(entry.path());
            ASSERT_LE(input.size(), fuzzing::max_deck_input);
            EXPECT_EQ(fuzzing::import_finding(input, folder.path()), "");
            ++played;
        }
    EXPECT_GT(played, 10);
}

// The fuzzer's ngspice starts no program: it answers a deck of devices
// from the deck alone, the same each time, every value it is asked, and
// some decks it refuses or finds no operating point for, so that every
// path of the bias stage is played.
TEST(ImportFuzzInputs, the_fuzzers_ngspice_answers_from_the_deck_alone) {
    const std::string asked = "t\nq1 c b e qn\n.control\nprint @q1[gm]\nprint @qn[rc]\n.endc\n";
    std::string error;
    const auto first = fuzzing::fake_ngspice(asked, error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(fuzzing::fake_ngspice(asked, error), first);
    EXPECT_TRUE(first->starts_with("@q1[gm] = ")) << *first;
    EXPECT_NE(first->find("\n@qn[rc] = "), std::string::npos) << *first;
    // Over many decks: each of its answers.
    int missing = 0, failed = 0, answered = 0;
    for (int i = 0; i < 400; ++i) {
        std::string why;
        const auto out = fuzzing::fake_ngspice(asked + "* " + std::to_string(i) + "\n", why);
        if (!out) {
            EXPECT_EQ(why, spice::ngspice_missing);
            ++missing;
        } else if (out->find("simulation(s) aborted") != std::string::npos) {
            ++failed;
        } else {
            ++answered;
        }
    }
    EXPECT_GT(missing, 0);
    EXPECT_GT(failed, 0);
    EXPECT_GT(answered, 300);
}

// Inputs the rules must catch or let through, as the fuzzer meets them.
TEST(ImportFuzzInputs, broken_and_odd_decks_keep_the_rules) {
    TempFolder folder;
    for (const std::string& input :
         {std::string(), std::string("\xff\xfe", 2), std::string("t\nV1 \xb5 0 AC 1\n"),
          std::string("t\nV1 1 0 AC 1\nR1 1 0 1k\n.print ac v(1)\n"),
          std::string("t\nV1 1 0 AC 1\nR1 1 2 1k\nC1 2 0 1u\n.ac dec 1e30 1 10\n.print ac v(2)\n"),
          std::string("t\nV1 1 0 AC 1\nR1 1 2 1k\nC1 2 0 1u\n.ac lin 1 5 5\n.print ac v(2)\n"),
          std::string("t\n* ZEST display: ymax 5 ymin 30 width 0\nV1 1 0 AC 1\nR1 1 2 1k\nC1 2 0 "
                      "1u\n.print ac v(2)\n"),
          std::string("t\n.include inc\n.print ac v(2)\n") + '\0' +
              "V1 1 0 AC 1\nR1 1 2 1k\nC1 2 0 1u\n"}) {
        SCOPED_TRACE(input);
        EXPECT_EQ(fuzzing::import_finding(input, folder.path()), "");
    }
}

} // namespace
} // namespace zest::testing
