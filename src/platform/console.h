// Console operations on the platform record. Every write is checked: a screen
// that can no longer be written ends the program with code 101.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace zest {

constexpr char bell = '\a';
constexpr std::string_view two_bells = "\a\a";

void write_text(Platform& io, std::string_view text);
// A refusal: the text, two bells and the line end.
void write_refusal(Platform& io, std::string_view text);
void write_line(Platform& io, std::string_view text = {});
void flush_screen(Platform& io);
// "cannot write " and the name: a file written by the program has lost lines.
void write_cannot_write(Platform& io, std::string_view name);
// Closes a file the program writes; a close that fails (a write error the
// system reports only then) is reported as a failed write.
void close_written(Platform& io, TextFile& file);
// Clears the screen, only when the screen is a terminal.
void clear_screen(Platform& io);
// Flushes the screen, then waits.
void wait_ms(Platform& io, int ms);

// Waits as wait_ms does; a Ctrl-C before or during the wait ends it with
// Interrupted, for the command that waited to be dropped.
void wait_or_interrupt(Platform& io, int ms);

// Ctrl-C, through the record's functions when it has them.
void watch_interrupts(Platform& io, bool on);
bool interrupted(Platform& io);
// Forgets a Ctrl-C that has been dealt with, and drops the keyboard's line
// that was being typed when it came; Ctrl-C is still caught.
void forget_interrupt(Platform& io);

} // namespace zest
