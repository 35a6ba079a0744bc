// tools/install-deps against a fake Debian: dpkg-query answers from a list of
// missing packages, id gives the user, apt-get records what it was asked.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "binary/shell_command.h"
#include "examples/replay.h"

namespace zest::testing {
namespace {

const std::string script = std::string(ZEST_SOURCE_DIR) + "/tools/install-deps";

void write_program(const std::filesystem::path& path, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the whole script is written
    // before it is made executable and run.
    std::ofstream(path) << "#!/bin/sh\n" << text;
    ::chmod(path.c_str(), 0755);
}

struct FakeDebian {
    TempFolder folder;
    // Initialised from folder, so it must stay declared after it.
    std::filesystem::path bin = folder.path() / "bin";

    FakeDebian() {
        std::filesystem::create_directory(bin);
        // Holds one package name per line. The fake dpkg-query compares its third argument with
        // whole lines, exits with 1 on a match and otherwise prints "ii ".
        const std::string missing = shell_quoted((folder.path() / "missing").string());
        const std::string log = shell_quoted((folder.path() / "apt.log").string());
        // dpkg-query -W -f=FORMAT PACKAGE
        write_program(bin / "dpkg-query", "grep -qx \"$3\" " + missing +
                                              " && exit 1\nprintf 'ii '\n");
        // The shell expands FAKE_UID when the fake runs, so one FakeDebian can play both root and
        // an ordinary user.
        write_program(bin / "id", "echo \"$FAKE_UID\"\n");
        // Appends one line per call, which keeps the order of the calls for the tests to compare.
        write_program(bin / "apt-get", "echo \"$*\" >> " + log + "\n");
    }

    // Each run replaces the list of missing packages, but apt.log keeps growing over the runs of
    // one FakeDebian.
    CommandResult run(const std::string& missing, int uid, const std::string& arguments = "") {
        std::ofstream(folder.path() / "missing") << missing;
        // The fakes come first on the PATH and hide the real programs; the rest of the PATH stays
        // for tools such as grep.
        return run_command("FAKE_UID=" + std::to_string(uid) +
                           " PATH=" + shell_quoted(bin.string()) + ":\"$PATH\" " +
                           shell_quoted(script) + " " + arguments + " 2>&1");
    }

    std::string apt_log() const { return read_text(folder.path() / "apt.log"); }
};

TEST(InstallDeps, nothing_missing_is_silent_and_installs_nothing) {
    FakeDebian debian;
    for (const int uid : {0, 1000}) {
        const CommandResult r = debian.run("", uid);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output, "");
    }
    // Read once after both runs, so it covers root as well as the ordinary user.
    EXPECT_EQ(debian.apt_log(), "");
}

TEST(InstallDeps, not_root_prints_the_one_install_line_and_fails) {
    FakeDebian debian;
    const CommandResult r = debian.run("ngspice\nlibgtest-dev\nlibbenchmark-dev\n", 1000);
    EXPECT_EQ(r.status, 1);
    // The packages come in the script's own order, not in that of the missing list.
    EXPECT_NE(r.output.find("\n    sudo apt-get install libgtest-dev libbenchmark-dev ngspice\n"),
              std::string::npos)
        << r.output;
    // The first and the last occurrence are at the same place only if the text stands there once.
    EXPECT_EQ(r.output.find("apt-get install"), r.output.rfind("apt-get install"))
        << "one install line only";
    EXPECT_EQ(debian.apt_log(), "");
}

TEST(InstallDeps, root_installs_what_is_missing) {
    FakeDebian debian;
    const CommandResult r = debian.run("ngspice\nlibgtest-dev\nclang\n", 0);
    EXPECT_EQ(r.status, 0) << r.output;
    // clang is missing too, but without --ci it is not installed.
    EXPECT_EQ(debian.apt_log(),
              "update -qq\ninstall -y -qq --no-install-recommends libgtest-dev ngspice\n");
}

TEST(InstallDeps, for_ci_the_fuzzer_toolchain_too) {
    FakeDebian debian;
    EXPECT_EQ(debian.run("clang\n", 0, "--ci").status, 0);
    EXPECT_EQ(debian.apt_log(), "update -qq\ninstall -y -qq --no-install-recommends clang\n");
    // An unknown option ends with status 2, even for root with nothing missing.
    EXPECT_EQ(debian.run("", 0, "--everything").status, 2);
}

// `make package` needs the build and CPack's tools, not those of the tests.
TEST(InstallDeps, for_the_package_the_build_and_cpack_tools_only) {
    FakeDebian debian;
    const CommandResult r = debian.run("g++\nfile\nlintian\nlibgtest-dev\n", 0, "--package");
    EXPECT_EQ(r.status, 0) << r.output;
    // lintian and libgtest-dev are missing as well, and must stay out of this line.
    EXPECT_EQ(debian.apt_log(), "update -qq\ninstall -y -qq --no-install-recommends g++ file\n");
}

} // namespace
} // namespace zest::testing
