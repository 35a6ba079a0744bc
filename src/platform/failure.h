// Failures that end the program: a failed read (100), a failed write to the
// screen (101). Thrown where they happen, caught once by the main loop, which
// closes every file and returns the code.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace zest {

constexpr int code_read_failed = 100;
constexpr int code_write_failed = 101;
constexpr std::string_view screen_write_failed = "cannot write to the screen";

struct IoFailure : std::runtime_error {
    IoFailure(int failure_code, const std::string& message)
        : std::runtime_error(message), code(failure_code) {}
    int code;
};

// The keyboard has no more input.
struct KeyboardEnded {};
// The command file has no more lines, or what it held cannot be read as the
// number it should be.
struct CommandFileEnded {};
// Ctrl-C while something is being typed or shown outside a sweep: what is
// being typed is dropped and the menu comes back.
struct Interrupted {};
// A number typed at the keyboard that cannot be taken: not well formed
// ("invalid number " and the text read), or on a line too long to keep.
struct RefusedNumber {
    std::string message;
};

} // namespace zest
