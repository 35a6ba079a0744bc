// The platform seam: everything the program does to the outside world goes
// through this record. `main` fills it with the real console, a real sleep and
// the current directory; a test fills it with string streams, a pause that
// only records, and a temporary folder. It is filled by field name
// (Platform{.keyboard = ..., .screen = ..., ...}); a field left out keeps its
// default: not a terminal, no pause, the current directory, no error stream,
// nothing ever interrupted.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>

#include "platform/text_file.h"

namespace zest {

struct Platform {
    std::istream& keyboard;
    std::ostream& screen;
    bool screen_is_terminal = false;
    std::function<void(int)> pause = {}; // milliseconds
    std::filesystem::path folder = {};   // where files are opened
    std::ostream* errors = nullptr;      // where a failure goes when the screen cannot take it
    // Ctrl-C. watch_interrupts(true) starts catching it, or goes on catching
    // it, and forgets any earlier one; watch_interrupts(false) gives it back
    // its usual meaning. interrupted() tells whether one came since it was
    // last forgotten; a pause or a wait for the keyboard is cut short by it.
    // Either may be empty: then nothing is ever interrupted.
    std::function<void(bool)> watch_interrupts = {};
    std::function<bool()> interrupted = {};
    // Called when a Ctrl-C is dealt with: the keyboard drops what was typed
    // since its last line end and not yet read. May be empty.
    std::function<void()> drop_unended_line = {};
    // The files the keyboard is read from and the screen written to, when
    // they are files the folder can name (a redirection, a pipe, a
    // terminal): a file prompt refuses them.
    std::optional<FileIdentity> keyboard_file = {};
    std::optional<FileIdentity> screen_file = {};
};

// A file grown past the process's size limit then fails its write (the
// program says so and cleans up), instead of the process being killed.
void fail_writes_past_size_limit();

// Whether the process's standard output is a terminal.
bool stdout_is_terminal();

// A real wait of the given number of milliseconds, cut short by a Ctrl-C
// that is being watched.
void sleep_ms(int ms);

// Ctrl-C (SIGINT) of the real console, for the two functions of the record.
// SIGTERM and SIGQUIT keep their meaning: they end the program at once, and
// every line written so far is in its file.
void watch_sigint(bool on);
bool sigint_seen();

} // namespace zest
