#include "session/input.h"

#include <istream>

#include "forms/value.h"
#include "platform/console.h"
#include "platform/failure.h"
#include "platform/text_file.h"

namespace zest {

namespace {

bool from_script(const Zest& z, Source from) {
    return from == Source::current && z.settings.scripting;
}

Reader& reader_of(Zest& z, bool script) { return script ? z.script_reader : z.keyboard_reader; }

constexpr std::string_view too_long_message = "line longer than 16 MiB";

[[noreturn]] void refuse_long_script_line(Zest& z) {
    write_refusal(z.io, too_long_message);
    throw CommandFileEnded{};
}

// The next keyboard line. A line ends at CR, LF or CR LF, as in a command
// file, so that what is logged is what was read. The LF of a CR LF is
// skipped when the next line is read, so a CR at the end of what has been
// typed so far never waits for more. Nullopt for a line longer than
// max_line_length, read to its end.
std::optional<std::string> keyboard_line(Zest& z) {
    std::istream& in = z.io.keyboard;
    Reader& r = z.keyboard_reader;
    std::string line;
    bool got_any = false;
    bool ended = false; // by a line end, not by the end of what can be read
    bool too_long = false;
    for (char c; in.get(c);) {
        if (r.after_cr) {
            r.after_cr = false;
            if (c == '\n') continue;
        }
        got_any = true;
        ended = c == '\n' || c == '\r';
        if (c == '\n') break;
        if (c == '\r') {
            r.after_cr = true;
            break;
        }
        if (line.size() < max_line_length)
            line += c;
        else if (!too_long) {
            too_long = true;
            line = std::string();
        }
    }
    if (!got_any && in.bad()) throw IoFailure(code_read_failed, "cannot read the keyboard");
    // A Ctrl-C drops the characters typed since the last line end, as a
    // terminal drops them: from a pipe the half-typed line is never run.
    if (!ended && interrupted(z.io)) {
        in.clear();
        throw Interrupted{};
    }
    if (!got_any) throw KeyboardEnded{};
    if (too_long) return std::nullopt;
    return line;
}

// The next whole line of a source, without its line end. A line too long to
// take is refused: a command file ends there; from the keyboard a number
// read is refused, any other read drops the line with a message and takes
// the next one.
std::string next_line(Zest& z, bool script, bool for_number = false) {
    flush_screen(z.io);
    // A Ctrl-C that came since the last read drops what is being read, from
    // either source.
    if (interrupted(z.io)) throw Interrupted{};
    if (script) {
        auto line = z.command_file.read_line();
        // A command file that cannot be read ends alone, as at its end; only
        // a keyboard that cannot be read ends the program.
        if (z.command_file.read_failed()) {
            write_refusal(z.io, "cannot read " + z.settings.command_file_name);
            throw CommandFileEnded{};
        }
        if (!line) throw CommandFileEnded{};
        if (line->too_long) refuse_long_script_line(z);
        return std::move(line->text);
    }
    for (;;) {
        if (auto line = keyboard_line(z)) return std::move(*line);
        if (for_number) throw RefusedNumber{std::string(too_long_message)};
        write_refusal(z.io, std::string(too_long_message) + ", ignored");
        flush_screen(z.io);
    }
}

bool above_blank(char c) { return static_cast<unsigned char>(c) > 32; }

std::string read_number_text(Zest& z) {
    const bool script = z.settings.scripting;
    Reader& r = reader_of(z, script);
    for (;;) {
        if (!r.in_line) {
            r.line = next_line(z, script, true);
            r.pos = 0;
            r.in_line = true;
        }
        while (r.pos < r.line.size() && !above_blank(r.line[r.pos])) ++r.pos;
        if (r.pos < r.line.size()) break;
        r.in_line = false;
    }
    const std::size_t start = r.pos;
    while (r.pos < r.line.size() && above_blank(r.line[r.pos])) ++r.pos;
    return r.line.substr(start, r.pos - start);
}

[[noreturn]] void malformed(Zest& z, std::string_view text) {
    if (!z.settings.scripting) throw RefusedNumber{"invalid number " + std::string(text)};
    write_refusal(z.io, "invalid number " + std::string(text));
    throw CommandFileEnded{};
}

} // namespace

char read_char(Zest& z, Source from) {
    const bool script = from_script(z, from);
    reader_of(z, script).in_line = false;
    const std::string line = next_line(z, script);
    return line.empty() ? '\r' : line.front();
}

std::string read_word(Zest& z, std::size_t capacity, Source from) {
    const bool script = from_script(z, from);
    reader_of(z, script).in_line = false;
    std::string line = next_line(z, script);
    if (line.size() > capacity) line.resize(capacity);
    return line;
}

std::optional<std::string> read_name(Zest& z, std::size_t capacity) {
    std::string name = read_word(z, capacity, Source::keyboard);
    const auto first = name.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const auto last = name.find_last_not_of(" \t");
    name = name.substr(first, last - first + 1);
    if (name.size() > name_capacity) {
        write_refusal(z.io, "file name longer than 12 characters");
        return std::nullopt;
    }
    return name;
}

std::int16_t read_int(Zest& z) {
    const std::string text = read_number_text(z);
    const auto value = parse_int(text);
    if (!value) malformed(z, text);
    return *value;
}

Real read_real(Zest& z) {
    const std::string text = read_number_text(z);
    const auto value = parse_value(text);
    if (!value) malformed(z, text);
    return *value;
}

void skip_line(Zest& z) { reader_of(z, z.settings.scripting).in_line = false; }

void read_numbers_from(Zest& z, std::string text) {
    Reader& r = reader_of(z, z.settings.scripting);
    r.line = std::move(text);
    r.pos = 0;
    r.in_line = true;
}

void end_command_input(Zest& z) {
    static_cast<void>(z.command_file.close()); // read only
    z.settings.scripting = false;
    z.script_reader = Reader{};
    z.command_files.clear();
}

} // namespace zest
