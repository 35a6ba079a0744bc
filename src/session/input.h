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
// of characters above code 32 that follows is the number (parse_int; a real
// by parse_value, so "4.7k" is 4700). The rest of the line stays to be read
// until skip_line.
std::int16_t read_int(Zest& z);
Real read_real(Zest& z);
void skip_line(Zest& z);
// The numbers read next from the current source begin with `text`, as if it
// were the line after the one just read: a menu line that holds an element's
// letter and its numbers.
void read_numbers_from(Zest& z, std::string text);

// Command-file input ends: the file is closed, its reading position and the
// names of the chain forgotten, and the keyboard is the source again.
void end_command_input(Zest& z);

} // namespace zest
