// libFuzzer target: every input is a whole session (see fuzz_session.h).
// A sanitizer report, an uncaught exception, a broken invariant, a session
// that does not end, or a logfile that does not replay the session that
// wrote it is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz_session.h"

namespace {

// The folder of this process's sessions, made once and removed at exit.
class SessionFolder {
  public:
    SessionFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zest-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~SessionFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > zest::fuzzing::max_input) return -1; // not played, not kept
    static const SessionFolder folder;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto outcome = zest::fuzzing::play(input, folder.path(), false);
    if (const std::string broken = zest::fuzzing::broken_invariant(outcome); !broken.empty()) {
        std::fprintf(stderr, "broken invariant: %s\n", broken.c_str());
        std::abort();
    }
    // The same input again, logged from one of its first lines (chosen by
    // its size), and its logfile replayed: both must leave the same circuit,
    // settings and analysis.
    if (const std::string differs = zest::fuzzing::replay_difference(input, folder.path(), size % 5);
        !differs.empty()) {
        std::fprintf(stderr, "the logfile does not replay its session: %s\n", differs.c_str());
        std::abort();
    }
    return 0;
}
