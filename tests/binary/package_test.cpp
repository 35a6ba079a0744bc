// The Debian package that `make package` builds: made here with the build's
// own CPack configuration, checked by lintian, unpacked with dpkg-deb, and
// the programs inside it run: zest through a short session, zest-bode on a
// printfile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "binary/shell_command.h"
#include "support/session.h"
#include "support/text.h"

namespace zest::testing {
namespace {

namespace fs = std::filesystem;

TEST(Package, deb_passes_lintian_and_holds_the_programs_manuals_documents_and_examples) {
    for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps", "readelf", "lintian"})
        ASSERT_TRUE(tool_present(tool))
            << tool << " is missing; install dpkg-dev, binutils and lintian";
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

    // No error or warning, nor any of the informational and pedantic tags
    // (the hardening and the .comment section among them); lintian's word
    // on running as root goes to the error stream. The package of a build
    // that is not hardened, such as the sanitizer build, is not the one
    // that `make package` makes, and lintian is not asked about it.
    if (ZEST_HARDENED) {
        r = run_command("lintian --pedantic -I --fail-on error,warning " +
                        shell_quoted(deb.string()) + " 2>/dev/null");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, "");
    }

    const std::string field = in + "dpkg-deb -f " + shell_quoted(deb.string()) + " ";
    EXPECT_EQ(run_command(field + "Package").output, "zest\n");
    EXPECT_NE(run_command(field + "Maintainer").output.find(" <"), std::string::npos);
    EXPECT_EQ(run_command(field + "Version").output, ZEST_VERSION "\n");
    EXPECT_NE(run_command(field + "Depends").output.find("libc6"), std::string::npos);
    EXPECT_NE(run_command(field + "Recommends").output.find("gnuplot"), std::string::npos);

    const fs::path root = folder / "root";
    r = run_command("dpkg-deb -x " + shell_quoted(deb.string()) + " " + shell_quoted(root.string()));
    ASSERT_EQ(r.status, 0);
    const fs::path zest = root / "usr/bin/zest";
    const fs::path doc = root / "usr/share/doc/zest";
    for (const fs::path& file :
         {zest, root / "usr/bin/zest-bode", root / "usr/share/zest/bode.gp",
          root / "usr/share/man/man1/zest.1.gz", root / "usr/share/man/man1/zest-bode.1.gz",
          doc / "README.md", doc / "rlc-bp.svg", doc / "low-pass.svg", doc / "copyright", doc / "changelog.gz",
          root / "usr/share/zest/examples/rlc-bp.scr", root / "usr/share/zest/examples/notch.scr"})
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    // The installed README's pictures are the ones beside it.
    const std::string readme = read_file(doc / "README.md");
    EXPECT_NE(readme.find("](rlc-bp.svg)"), std::string::npos);
    EXPECT_NE(readme.find("](low-pass.svg)"), std::string::npos);
    EXPECT_EQ(readme.find("](doc/"), std::string::npos);
    // The changelog's last entry is this version.
    const std::string changelog = run_command("zcat " + shell_quoted((doc / "changelog.gz").string())).output;
    EXPECT_EQ(changelog.rfind("zest (" ZEST_VERSION ") ", 0), 0u) << changelog;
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

    // zest-bode finds its gnuplot script where the package puts it.
    if (tool_present("gnuplot")) {
        const std::string table = "   FREQUENCY    GAIN V/V        DB     PHASE       DELAY      PERIOD\r\n"
                                  " 1.0000000E+02   1.0000000E+00   0.0E+00   0.0E+00   0.000E+00   1.000E-02\r\n"
                                  " 1.0000000E+03   5.0000000E-01  -6.0E+00  -4.5E+01  -1.250E-04   1.000E-03\r\n";
        std::ofstream(folder / "ckt.plt", std::ios::binary) << table;
        r = run_command(in + shell_quoted((root / "usr/bin/zest-bode").string()) +
                        " ckt.plt ckt.svg 2>&1");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(fs::is_regular_file(folder / "ckt.svg"));
    }
}

} // namespace
} // namespace zest::testing
