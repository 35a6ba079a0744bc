// The zest-spice program itself: its exit statuses and messages, its manual
// page, and what `cmake --install` puts in place for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "binary/shell_command.h"
#include "support/session.h"

namespace zest::testing {
namespace {

namespace fs = std::filesystem;

TEST(SpiceBinary, exit_status_and_messages_of_the_real_program) {
    TempFolder work;
    // The cd lets the decks be named without a folder, so the messages compared below hold no
    // temporary path. The trailing space lets each call append its arguments.
    const std::string in =
        "cd " + shell_quoted(work.path().string()) + " && " + shell_quoted(ZEST_SPICE_BINARY) + " ";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the program reads it.
    std::ofstream(work.path() / "rc.scr") << "R\n1 2 1000\nC\n2 0 1e-7\nM\nfstp\n3\nnone\nN\n";
    std::ofstream(work.path() / "bad.cir")
        << "bad\nV1 1 0 AC 1\nR1 1 2 1k\nF1 2 0 V1 2\nB1 2 0 V=1\n.ac dec 5 1 1k\n.end\n";

    CommandResult r = run_command(in + "export rc.scr 2>&1");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "rc.cir: the circuit of rc.scr as an ngspice deck\n");
    EXPECT_TRUE(fs::is_regular_file(work.path() / "rc.cir"));
    r = run_command(in + "import bad.cir 2>&1");
    EXPECT_EQ(r.status, 1);
    // Every problem, in deck order.
    EXPECT_EQ(r.output, "bad.cir:4: F1: a current-controlled source has no ZEST entry; ZEST's "
                        "controlled sources are controlled by a voltage\n"
                        "bad.cir:5: B1: a behavioural source has no ZEST entry; ZEST's sources are "
                        "linear\n"
                        "bad.cir:6: .ac: the deck prints no node voltage but the input: name the "
                        "output with --out NODE\n");
    // A refused import must not leave a file under the name it would derive from bad.cir.
    EXPECT_FALSE(fs::exists(work.path() / "bad.scr"));
    // A missing operand gives 2, distinct from the 1 of a refused deck.
    r = run_command(in + "export 2>&1");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.output.starts_with("usage: zest-spice export FILE.scr [DECK.cir]\n")) << r.output;
}

TEST(SpiceBinary, manual_page_formats_cleanly) {
    ASSERT_TRUE(tool_present("man")) << "man is not installed; install man-db";
    const fs::path page = fs::path(ZEST_SOURCE_DIR) / "doc" / "zest-spice.1";
    // The order of the redirections matters: stderr goes to the captured pipe first, then stdout
    // alone is discarded. Reversed, both would be discarded and the empty-output check could not
    // fail.
    const CommandResult r =
        run_command("man --warnings -l " + shell_quoted(page.string()) + " 2>&1 >/dev/null");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "") << "man reports on " << page;
}

TEST(SpiceBinary, install_puts_the_program_and_its_compressed_manual_page_in_place) {
    TempFolder work;
    // This step only installs, so the build folder must already be built; --prefix keeps the files
    // inside the temporary folder.
    const CommandResult r =
        run_command("cmake --install " + shell_quoted(ZEST_BUILD_DIR) + " --prefix " +
                    shell_quoted(work.path().string()) + " 2>&1");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::is_regular_file(work.path() / "bin/zest-spice"));
    EXPECT_TRUE(fs::is_regular_file(work.path() / "share/man/man1/zest-spice.1.gz"));
}

} // namespace
} // namespace zest::testing
