// Reading user input. One set of operations serves both sources, the keyboard
// and the command file; the current source is the command file while
// `scripting` is set. A source that has no more lines throws KeyboardEnded or
// CommandFileEnded; a keyboard that cannot be read is failure 100, while a
// command file that cannot be read ends as at its end, after "cannot read"
// and its name. A malformed number from the keyboard throws RefusedNumber for the operation that asked for it to
// refuse; from a command file it is reported and the command file ends as
// if it had run out. A line longer than max_line_length is refused the same
// way; from the keyboard, where no number is read, it is dropped with a
// message and the next line read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_file.h"
#include "real.h"
#include "session/zest.h"

namespace zest {

enum class Source { keyboard, current };

// The first character of the next line, the rest skipped; CR for an empty line.
char read_char(Zest& z, Source from);
// The first `capacity` characters of the next line, blanks included.
std::string read_word(Zest& z, std::size_t capacity, Source from);
// A file name from the keyboard: the first `capacity` characters of the next
// line, without the blanks and tabs around them. Longer than name_capacity,
// the refusal is written and nullopt returned, for the prompt to ask again.
std::optional<std::string> read_name(Zest& z, std::size_t capacity = max_line_length);

// Numbers from the current source: blanks and line ends are skipped, the run
// of characters above code 32 that follows is the number. The rest of the
// line stays to be read until skip_line.
std::int16_t read_int(Zest& z);
Real read_real(Zest& z);
void skip_line(Zest& z);

// Command-file input ends: the file is closed, its reading position and the
// names of the chain forgotten, and the keyboard is the source again.
void end_command_input(Zest& z);

// Number syntax alone: an optional sign and decimal digits that fit in 16
// bits; the usual decimal real ("1e3", "4.7E+03", ".5", "2.").
std::optional<std::int16_t> parse_int(std::string_view text);
std::optional<Real> parse_real(std::string_view text);

} // namespace zest
