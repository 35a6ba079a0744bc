// The Debian package that `make package` builds: made here with the build's
// own CPack configuration, unpacked with dpkg-deb, and the program inside it
// run through a short session.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "binary/shell_command.h"
#include "support/session.h"

namespace zest::testing {
namespace {

namespace fs = std::filesystem;

TEST(Package, deb_holds_the_stripped_program_manual_examples_and_bode) {
    for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps", "readelf"})
        ASSERT_TRUE(tool_present(tool)) << tool << " is missing; install dpkg-dev and binutils";
    TempFolder work;
    const fs::path folder = work.path();
    const std::string in = "cd " + shell_quoted(folder.string()) + " && ";
    CommandResult r = run_command(in + shell_quoted(ZEST_CPACK) + " -G DEB --config " +
                                  shell_quoted(std::string(ZEST_BUILD_DIR) + "/CPackConfig.cmake") +
                                  " -B " + shell_quoted(folder.string()) + " 2>&1");
    ASSERT_EQ(r.status, 0) << r.output;

    const std::string arch = run_command("dpkg --print-architecture").output;
    const fs::path deb = folder / ("zest_" ZEST_VERSION "_" + arch.substr(0, arch.find('\n')) + ".deb");
    ASSERT_TRUE(fs::exists(deb)) << deb << " not written:\n" << r.output;

    const std::string field = in + "dpkg-deb -f " + shell_quoted(deb.string()) + " ";
    EXPECT_EQ(run_command(field + "Package").output, "zest\n");
    EXPECT_EQ(run_command(field + "Version").output, ZEST_VERSION "\n");
    EXPECT_NE(run_command(field + "Depends").output.find("libc6"), std::string::npos);
    EXPECT_NE(run_command(field + "Recommends").output.find("gnuplot"), std::string::npos);

    const fs::path root = folder / "root";
    r = run_command("dpkg-deb -x " + shell_quoted(deb.string()) + " " + shell_quoted(root.string()));
    ASSERT_EQ(r.status, 0);
    const fs::path zest = root / "usr/bin/zest";
    for (const fs::path& file :
         {zest, root / "usr/bin/zest-bode", root / "usr/share/man/man1/zest.1.gz",
          root / "usr/share/zest/examples/rlc-bp.scr", root / "usr/share/zest/examples/notch.scr"})
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    EXPECT_EQ(fs::status(root / "usr/bin/zest-bode").permissions() & fs::perms::owner_exec,
              fs::perms::owner_exec);
    // Stripped: no symbol table and no debugging sections.
    r = run_command("readelf -S -W " + shell_quoted(zest.string()));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.output.find(".symtab"), std::string::npos);
    EXPECT_EQ(r.output.find(".debug_"), std::string::npos);

    // The first session of the README, on the unpacked program (its 7 s of
    // waits are real).
    r = run_command(in + "printf 'R\\n1 2 1000\\nC\\n2 0 1e-6\\nN\\nP\\n' | " +
                    shell_quoted(zest.string()));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find(" 100.000  hz |.....+.....+.....+.....+P....+.....+.....+.....+.....+...G.+\n"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("exiting the program"), std::string::npos);
}

} // namespace
} // namespace zest::testing
