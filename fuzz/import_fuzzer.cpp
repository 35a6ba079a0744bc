// libFuzzer target: every input is a deck for zest-spice's import (see
// import_fuzz.h). A sanitizer report, an uncaught exception, or a broken rule
// of the import (a problem out of order or not UTF-8, a deck taken whose
// command file zest does not replay to the deck's circuit and settings) is a
// finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > zest::fuzzing::max_deck_input) return -1; // not played, not kept
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zest-import-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const std::string finding = zest::fuzzing::import_finding(input, folder); !finding.empty()) {
        std::fprintf(stderr, "import: %s\n", finding.c_str());
        std::abort();
    }
    return 0;
}
