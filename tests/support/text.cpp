/*
 * Counts substrings, prints reals and reads whole files for the tests.
 */
#include "support/text.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace zest::testing {

std::size_t count_of(const std::string& text, std::string_view part) {
    std::size_t n = 0;
    // Stepping by one character finds "aa" twice in "aaa"; an empty part counts text.size() + 1
    // times.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::string exact_text(Real x) {
    char text[32]; // "-d.dddddddddddddddde-ddd" is 24 characters
    std::snprintf(text, sizeof text, "%.17g", x);
    return text;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace zest::testing
