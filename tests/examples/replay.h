// Replaying the example command files of examples/ in-process, and the part
// of the screen that a replay shows, as the golden files keep it.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "support/session.h"

namespace zest::testing {

inline std::filesystem::path examples_folder() {
    return std::filesystem::path(ZEST_SOURCE_DIR) / "examples";
}

inline std::filesystem::path golden_folder() {
    return std::filesystem::path(ZEST_SOURCE_DIR) / "tests" / "examples" / "golden";
}

inline std::filesystem::path golden_file(const std::filesystem::path& example) {
    return golden_folder() / (example.stem().string() + ".txt");
}

// Every examples/*.scr, sorted by name.
inline std::vector<std::filesystem::path> example_files() {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(examples_folder(), ec))
        if (entry.path().extension() == ".scr") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A replay loads the example by its own name, as a user does with G; every
// name fits the 12 characters that GET SCRIPT FILE reads.
inline SessionResult replay_example(const std::filesystem::path& example) {
    const std::string name = example.filename().string();
    return run_session("G\n" + name + "\nP\n", {{name, read_text(example)}});
}

// From the command-file prompt to the menu after the analysis: every line
// replayed, the prompts it answers, and the plot. Bells are shown as <bell>.
// `screen` is the whole screen of a session, or the part of it from where the
// replay was asked for.
inline std::string replay_screen(const std::string& screen) {
    const std::string_view start = "enter command file name and extension\n";
    const std::string_view menu = "ENTER ELEMENT TYPE OR COMMAND USING";
    const auto from = screen.find(start);
    if (from == std::string::npos) return {};
    const auto analysis = screen.find("ANALYZE \n", from);
    const auto to = screen.find(menu, analysis == std::string::npos ? from : analysis);
    std::string text;
    for (const char c : screen.substr(from, to == std::string::npos ? to : to - from)) {
        if (c == '\a')
            text += "<bell>";
        else
            text += c;
    }
    return text;
}

inline std::string replay_screen(const SessionResult& r) { return replay_screen(r.screen); }

} // namespace zest::testing
