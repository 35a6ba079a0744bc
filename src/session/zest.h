// The program's whole state: one record that `main` creates once and every
// operation takes by reference.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "circuit/store.h"
#include "platform/platform.h"
#include "platform/text_file.h"
#include "session/settings.h"

namespace zest {

// Reading position in one input source: the line being read and where.
struct Reader {
    std::string line;
    std::size_t pos = 0;
    bool in_line = false; // a number read stopped inside `line`
    bool after_cr = false; // the last line ended at a CR: an LF next belongs to it
};

enum Action : std::int16_t { action_none = 0, action_stop = 1, action_analyze = 2, action_restart = 3 };

constexpr std::size_t echoline_capacity = 80;

struct Zest {
    explicit Zest(Platform& platform) : io(platform) {}

    Platform& io;
    Settings settings;
    Circuit circuit;
    std::string echoline;
    // Lines echoed for the logfile while the command that read them is not
    // yet complete; see commit_log.
    std::vector<std::string> log_pending;
    // The text of the result row being written, kept from row to row so that
    // a sweep reuses its room instead of allocating.
    std::string row;
    std::int16_t action = action_none;
    // The command being run, as its line was read at the menu.
    std::string command;
    // The letter and entry line of every element of the circuit, in the
    // order entered since the start or the last restart: what a new logfile
    // begins with, so that it replays to the circuit of the session.
    std::vector<std::string> entered;
    // The names of the command files read since command-file input began
    // (a G in a command file goes on to another): none may become the
    // logfile or a result file.
    std::vector<std::string> command_files;

    Reader keyboard_reader;
    Reader script_reader;
    TextFile logfile;
    TextFile printfile;
    TextFile plotfile;
    TextFile command_file;

    // Told whenever logging ends, once the logfile is closed with all its
    // lines: the check that replays each logfile and compares the state it
    // recorded takes its snapshot here. Empty in the program.
    std::function<void(const Zest&)> logging_ended;

    // Told of every element an entry takes into the circuit (a refused entry
    // is not told), as the circuit holds it. Empty in the program.
    std::function<void(const EnteredElement&)> element_entered;
};

} // namespace zest
