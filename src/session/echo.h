// The echo line: what the last read took in, in the fixed form the logfile
// holds. `echo` shows it when it came from a command file and, while logging,
// keeps it for the logfile.
//
// The logfile holds only complete commands, so that a refusal or a command
// file that runs out leaves it replayable. A step of a dialogue (one menu
// command, one MODIFY turn) runs under log_step: the lines it echoes wait
// until it returns and are then written at once, in one write; when its
// input ends under it they are dropped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "session/zest.h"

namespace zest {

// A word line: a MODIFY keyword or answer in the characters a word is read
// with (`widt` for `width`), as the echo shows it (read_word reads no more),
// in the session so far that a new logfile begins with and in the command
// files zest-spice writes, so that a logfile and the logfile of its replay
// are the same.
constexpr std::size_t word_capacity = 4;
std::string word_line(std::string_view word);

// echoline := text, cut to its 80 characters; then echo.
void set_echoline(Zest& z, std::string_view text);
void echo(Zest& z);
// An element's entry line: echoline holds its first 80 characters, the
// logfile the whole line, so that a replay reads every number typed.
void echo_entry(Zest& z, std::string_view line);

// A line for the logfile alone, neither echo line nor screen.
void log_line(Zest& z, std::string_view line);

// Writes the lines waiting for the logfile. A write that fails ends logging
// with "cannot write " and the name; the session goes on.
void commit_log(Zest& z);
// Forgets the lines waiting for the logfile (all, or those after `kept`).
void discard_log(Zest& z, std::size_t kept = 0);

// Closes the logfile, if one is open, with every line written to it, and
// ends logging.
void end_logging(Zest& z);

// Runs one step of a dialogue and commits what it logged; an exception that
// ends the step (its input ended, a failure) drops its lines and goes on.
template <typename Step> void log_step(Zest& z, Step&& step) {
    const std::size_t before = z.log_pending.size();
    try {
        step();
    } catch (...) {
        discard_log(z, before);
        throw;
    }
    commit_log(z);
}

} // namespace zest
