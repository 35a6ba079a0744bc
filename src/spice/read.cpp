/*
 * Reads a deck and the files it asks for into one list of logical lines, gathering problems and
 * notes on the way. Bytes become UTF-8 text, then physical lines, then logical lines without their
 * comments and with "+" lines joined, which read_file() sorts into cards, sections and includes.
 * read_file() and include() call each other, so the lines of an included file land where the line
 * asking for it stands. One Reader carries the deck, the chain of open files and the running
 * totals through that recursion. A problem is recorded and reading goes on where it can, so that
 * one run lists many.
 */
#include "spice/read.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

#include "platform/text_file.h"
#include "spice/deck.h"
#include "spice/fields.h"
#include "spice/netlist.h"

namespace zest::spice {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the same text and lasts no longer than it does.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// ASCII only and free of the locale, so the bytes of a longer UTF-8 sequence are left as they are.
char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
    return true;
}

// Ends at blanks and tabs alone, unlike fields(): commas, "=" and parentheses stay in the word. A
// blank text gives an empty view.
std::string_view first_field(std::string_view text) {
    text = trimmed(text);
    std::size_t end = 0;
    while (end < text.size() && !is_blank(text[end])) ++end;
    return text.substr(0, end);
}

// ---- Encodings ----------------------------------------------------------

void append_utf8(std::string& out, char32_t c) {
    const auto byte = [&](char32_t b) { out += static_cast<char>(static_cast<unsigned char>(b)); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        // U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
        byte(0xC0 | (c >> 6));
        byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        byte(0xE0 | (c >> 12));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    } else {
        byte(0xF0 | (c >> 18));
        byte(0x80 | ((c >> 12) & 0x3F));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    }
}

// The code point that begins at s[i], i moved past it; nullopt (i left)
// for a sequence that is not UTF-8: a stray continuation byte, a cut
// sequence, an overlong form, a surrogate, beyond U+10FFFF.
std::optional<char32_t> next_utf8(std::string_view s, std::size_t& i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = b(i);
    if (lead < 0x80) {
        ++i;
        return char32_t{lead};
    }
    std::size_t length = 0;
    char32_t c = 0;
    // The smallest code point that needs a sequence of this length. The bytes C0 80 decode to 0,
    // below 0x80, and are refused as overlong.
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07u, least = 0x10000;
    } else {
        return std::nullopt;
    }
    // Checked before the loop, which would otherwise read beyond the end of the text. `i` must be
    // inside the text on entry.
    if (s.size() - i < length) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return std::nullopt;
        // Each further byte adds six bits: for E2 82 AC, `c` goes from 0x2 to 0x82 to 0x20AC.
        c = (c << 6) | (b(i + k) & 0x3Fu);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    i += length;
    return c;
}

// A success moves `i` on by at least one byte, so the loop ends; an empty text is valid.
bool valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();)
        if (!next_utf8(s, i)) return false;
    return true;
}

// Windows-1252 at 0x80 to 0x9F; the five bytes it leaves undefined keep
// their Latin-1 meaning, a control character. The rest of the 8-bit range
// is Latin-1, the code point of the byte.
constexpr std::array<char32_t, 32> windows_1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Four digits are enough, since put() asks for it only with control characters, none above U+009F:
// 0x07 gives "U+0007".
std::string hex_code(char32_t c) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s = "U+";
    for (int shift = 12; shift >= 0; shift -= 4) s += digits[(c >> shift) & 0xF];
    return s;
}

// The decoded text as UTF-8, with its controls checked as it grows.
struct TextOut {
    std::string text;
    std::size_t line = 1;
    // Lets put() see that an LF belongs to the CR before it.
    char32_t previous = 0;
    bool ctrl_z = false; // a DOS end-of-file mark, allowed only at the end
    std::optional<std::string> fault;

    void put(char32_t c) {
        // The first fault stands and everything after it is ignored, so the message names the
        // earliest cause.
        if (fault) return;
        // The mark itself never enters the text. Whatever follows it is a fault, even a line end.
        if (ctrl_z) {
            fail("a Ctrl-Z before the end of the file");
            return;
        }
        // CR LF adds one line, not two, so the numbers in these messages agree with those of
        // line_views().
        if (c == '\r' || (c == '\n' && previous != '\r')) ++line;
        previous = c;
        if (c == 0x1A) {
            ctrl_z = true;
        } else if (c == 0) {
            fail("a NUL byte on line " + std::to_string(line) + ", and no UTF-16 byte-order mark");
        } else if (c == '\f') {
            // A form feed becomes a blank, so that the words on its two sides stay apart.
            text += ' ';
        } else if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F)) {
            // The range from 0x7F to 0x9F also catches the bytes that windows_1252 leaves as
            // controls, such as 0x81.
            fail("the control character " + hex_code(c) + " on line " + std::to_string(line));
        } else {
            append_utf8(text, c);
        }
    }
    void fail(const std::string& why) {
        if (!fault) fault = why;
    }
};

// `s` comes without its byte-order mark.
void decode_utf16(std::string_view s, bool big_endian, TextOut& out) {
    if (s.size() % 2 != 0) {
        out.fail("UTF-16 with an odd number of bytes");
        return;
    }
    const auto unit = [&](std::size_t k) {
        // The bytes 41 00 are the unit 0x0041 in little-endian order and 0x4100 in big-endian
        // order.
        const auto hi = static_cast<unsigned char>(s[big_endian ? k : k + 1]);
        const auto lo = static_cast<unsigned char>(s[big_endian ? k + 1 : k]);
        return static_cast<char32_t>((hi << 8) | lo);
    };
    for (std::size_t k = 0; k < s.size() && !out.fault; k += 2) {
        char32_t c = unit(k);
        // A high surrogate needs a whole low one after it; `k + 3` is the last byte of that second
        // unit.
        if (c >= 0xD800 && c <= 0xDBFF && k + 3 < s.size() && unit(k + 2) >= 0xDC00 && unit(k + 2) <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(k + 2) - 0xDC00);
            // Together with the loop's own step this passes both units of the pair.
            k += 2;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out.fail("UTF-16 with an unpaired surrogate on line " + std::to_string(out.line));
            return;
        }
        out.put(c);
    }
}

// ---- Lines --------------------------------------------------------------

// A line without its inline comment: ";" or "//" anywhere, "$" after a
// blank (or first); in a .control block "$" only when a blank follows too,
// since "$name" is a variable there.
std::string_view without_comment(std::string_view line, bool control) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        const bool after_blank = i == 0 || is_blank(line[i - 1]);
        // The end of the line counts as a blank, so a lone "$" that closes a line begins a comment
        // in a .control block too.
        const bool before_blank = i + 1 == line.size() || is_blank(line[i + 1]);
        // "R1 1 2 1k $ load" is cut before the "$", while "a$b" is kept whole. In a .control block
        // "echo $x" is kept as well, since "x" follows the "$" directly.
        if (c == ';' || (c == '/' && i + 1 < line.size() && line[i + 1] == '/') ||
            (c == '$' && after_blank && (!control || before_blank)))
            return trimmed(line.substr(0, i));
    }
    return trimmed(line);
}

// A logical line of one file, or a ZEST comment kept as it stands.
struct Piece {
    Line line;
    bool zest_comment = false;
};

// The logical lines of a file; its line 1 goes to `title` when it has one.
std::vector<Piece> logical_lines(const std::vector<std::string_view>& physical, const std::string& file,
                                 Line* title, std::vector<Problem>& problems) {
    std::vector<Piece> pieces;
    std::size_t first = 0;
    if (title) {
        title->place = {file, 1};
        // The title is only trimmed: comment marks in it stay part of its text.
        if (!physical.empty()) title->text = std::string(trimmed(physical[0]));
        first = 1;
    }
    // What a "+" line continues: the last logical line (not a ZEST comment
    // after it), else the title.
    const auto continued = [&]() -> std::string* {
        // The pointer leads into `pieces` and holds only until the next push_back, which may move
        // the elements.
        for (auto p = pieces.rbegin(); p != pieces.rend(); ++p)
            if (!p->zest_comment) return &p->line.text;
        return title ? &title->text : nullptr;
    };
    bool control = false;
    for (std::size_t i = first; i < physical.size(); ++i) {
        const Place place{file, i + 1};
        const std::string_view line = trimmed(physical[i]);
        // Tested before the continuation: a comment between a card and its "+" line does not part
        // them.
        if (line.starts_with('*')) {
            if (is_zest_comment(line)) pieces.push_back({{place, std::string(line)}, true});
            continue;
        }
        const std::string_view body = without_comment(line, control);
        if (body.empty()) continue;
        if (body.front() == '+') {
            std::string* target = continued();
            // Happens only in a file read without a title, before its first card.
            if (!target) {
                problems.push_back({place, "+", "a continuation line with no line before it to continue"});
                continue;
            }
            const std::string_view rest = trimmed(body.substr(1));
            // The blank keeps the fields apart: "R1 1 2" and "+ 1k" give "R1 1 2 1k". The joined
            // line keeps the place of its first physical line, and messages about it point there.
            if (!rest.empty()) *target += ' ', *target += rest;
            continue;
        }
        // Set after this line's own comment was cut, so the other rule for "$" begins with the
        // next line.
        if (card_is(body, ".control")) control = true;
        if (card_is(body, ".endc")) control = false;
        pieces.push_back({{place, std::string(body)}, false});
    }
    return pieces;
}

// The fields after the first of a line, a quoted one ("..." or '...') up to
// its closing quote, without the quotes.
std::vector<std::string> arguments(std::string_view text) {
    std::vector<std::string> out;
    text = trimmed(text);
    // The card's own word goes first; `text` is trimmed already, so the field starts at its front.
    text.remove_prefix(first_field(text).size());
    for (text = trimmed(text); !text.empty(); text = trimmed(text)) {
        if (text.front() == '"' || text.front() == '\'') {
            // The search starts behind the opening quote. Without a closing one the argument takes
            // the rest of the line.
            const auto close = text.find(text.front(), 1);
            out.emplace_back(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            // Goes past the closing quote as well, so `.lib "my lib.txt" tt` gives "my lib.txt"
            // and then "tt".
            text.remove_prefix(close == std::string_view::npos ? text.size() : close + 1);
        } else {
            const std::string_view field = first_field(text);
            out.emplace_back(field);
            text.remove_prefix(field.size());
        }
    }
    return out;
}

// .include and the shorter forms ngspice takes.
bool is_include(std::string_view word) {
    constexpr std::string_view include = ".include";
    // From ".inc" to ".include", every beginning of the word with four to eight characters is
    // taken; ".in" and ".includes" are not.
    return word.size() >= 4 && word.size() <= include.size() &&
           same_ignoring_case(word, include.substr(0, word.size()));
}

// ---- The title ----------------------------------------------------------

bool is_node_like(std::string_view field) {
    // A digit may come first, which is_identifier() would refuse, so "0" and "12" pass.
    return !field.empty() && std::all_of(field.begin(), field.end(), is_name_char);
}

// Only the beginning is looked at: "1k" and "-.5" pass, "k1" and "." do not.
bool is_number_like(std::string_view field) {
    std::size_t i = 0;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
    if (i < field.size() && field[i] == '.') ++i;
    return i < field.size() && std::isdigit(static_cast<unsigned char>(field[i]));
}

// What a title that was meant as a card is read as: "an element" (a
// letter-name, two node-like fields, one of them the ground or the name
// numbered, and a number after them: "V1 in 0 AC 1", "R1 1 2 1k"), "a
// control card" (a dot and a letter), or nothing. A title in words
// ("RC filter 5th order") has no such shape.
std::string_view title_looks_like(std::string_view title) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    const auto separator = [](char c) { return is_blank(c) || c == ',' || c == '(' || c == ')' || c == '='; };
    // Runs one step beyond the last character, so that a field ending with the title is taken too.
    for (std::size_t i = 0; i <= title.size(); ++i) {
        if (i < title.size() && !separator(title[i])) continue;
        if (i > start) fields.push_back(title.substr(start, i - start));
        start = i + 1;
    }
    if (fields.empty()) return {};
    const std::string_view name = fields[0];
    // A letter must follow the dot: a title beginning with ".5" is no control card.
    if (name.size() > 1 && name[0] == '.' && std::isalpha(static_cast<unsigned char>(name[1])))
        return "a control card";
    if (fields.size() < 4 || !std::isalpha(static_cast<unsigned char>(name[0])) || !is_node_like(name) ||
        !is_node_like(fields[1]) || !is_node_like(fields[2]))
        return {};
    const auto ground = [](std::string_view f) { return f == "0" || same_ignoring_case(f, "gnd"); };
    const bool numbered = name.find_first_of("0123456789") != std::string_view::npos;
    // "RC filter 5th order" stops here: there is no digit in "RC", and neither "filter" nor "5th"
    // is the ground.
    if (!numbered && !ground(fields[1]) && !ground(fields[2])) return {};
    // Starts after the two nodes, whose digits say nothing about a value: "R1 1 2 load" is no
    // element.
    for (std::size_t i = 3; i < fields.size(); ++i)
        if (is_number_like(fields[i])) return "an element";
    return {};
}

// ---- Files and includes -------------------------------------------------

std::string resolved(const std::string& folder, std::string_view name) {
    // The path is made plain as text, without asking the file system: "lib/../a.cir" becomes
    // "a.cir". include() builds its keys from this, so both spellings count as one file in the
    // search for cycles.
    std::filesystem::path p{std::string(name)};
    if (!p.is_absolute() && !folder.empty()) p = std::filesystem::path(folder) / p;
    return p.lexically_normal().generic_string();
}

std::string folder_of(const std::string& path) {
    // A bare "a.cir" gives "", which resolved() takes as no folder to put in front.
    return std::filesystem::path(path).parent_path().generic_string();
}

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// How a file is read: as the top deck (line 1 its title), whole through
// .include, or for one section through .lib FILE SECTION.
enum class Role { top, included, section };

// The state that the whole recursion shares. The loader and the two lists are references and must
// outlive it.
struct Reader {
    const LoadFile& load;
    std::vector<Problem>& problems;
    std::vector<Note>& notes;
    ReadDeck deck;
    // The files being read, the top first: their keys (the path and the
    // section) and how a message names them.
    struct Open {
        std::string key;
        std::string shown;
    };
    // Holds only files still open: a file may be included twice in a row, but not within itself.
    std::vector<Open> chain;
    // The bytes of the files read so far, the top deck's included.
    std::size_t bytes = 0;
    // Counts each load that include() tries, even one that fails; the top deck is not among them.
    std::size_t files = 0;

    void problem(const Place& place, std::string_view element, std::string reason) {
        problems.push_back({place, std::string(element), std::move(reason)});
    }
};

// Declared ahead because include() calls it and it calls include().
void read_file(Reader& rd, std::string_view bytes, const std::string& file, const std::string& folder, Role role,
               const std::string& section, const Place& asked_at, std::string_view asked_by);

// The file that `asking` names, relative to `folder` (that of the file that
// holds it), read in its place.
void include(Reader& rd, const Line& asking, const std::string& folder, std::string_view name,
             const std::string& section, Role role) {
    const std::string_view element = first_field(asking.text);
    const std::string path = resolved(folder, name);
    // Path and section make the key together, so one section of a library may ask for another of
    // the same file without counting as a cycle. The section is put in lower case because section
    // names are compared without case.
    std::string key = path + '\n';
    for (const char c : section) key += lower_ascii(c);
    const std::string shown = role == Role::section ? path + " (section " + section + ")" : path;
    for (std::size_t j = 0; j < rd.chain.size(); ++j) {
        if (rd.chain[j].key != key) continue;
        std::string cycle;
        // Starts at the first opening of the file, so only the loop is shown: with top, a and b
        // open, asking for a again gives "a -> b -> a".
        for (std::size_t k = j; k < rd.chain.size(); ++k) cycle += rd.chain[k].shown + " -> ";
        rd.problem(asking.place, element, "a cycle of includes: " + cycle + shown);
        return;
    }
    // The top deck is in the chain as well and counts towards the depth.
    if (rd.chain.size() >= max_include_depth) {
        rd.problem(asking.place, element,
                   "files included inside one another more than " + std::to_string(max_include_depth) + " deep");
        return;
    }
    if (rd.files >= max_files_read) {
        rd.problem(asking.place, element,
                   "the deck and its includes come to more than " + std::to_string(max_files_read) + " files read");
        return;
    }
    ++rd.files;
    std::string error;
    const auto bytes = rd.load(path, error);
    if (!bytes) {
        rd.problem(asking.place, element, "cannot read " + in_quotes(path) + ": " + error);
        return;
    }
    if (bytes->size() > max_deck_bytes - rd.bytes) {
        rd.problem(asking.place, element,
                   "the deck and its includes come to more than " + std::to_string(max_deck_bytes >> 20) + " MiB");
        return;
    }
    rd.bytes += bytes->size();
    // Entered before the file is read, so that the includes inside it can see it, and taken out
    // once it is done, so that a later include of the same file is allowed.
    rd.chain.push_back({key, shown});
    read_file(rd, *bytes, path, folder_of(path), role, section, asking.place, element);
    rd.chain.pop_back();
}

void read_file(Reader& rd, std::string_view bytes, const std::string& file, const std::string& folder, Role role,
               const std::string& section, const Place& asked_at, std::string_view asked_by) {
    std::string why;
    const auto text = deck_text_utf8(bytes, why);
    if (!text) {
        rd.problem({file, 0}, "", why);
        return;
    }
    const auto pieces = logical_lines(line_views(*text), file, role == Role::top ? &rd.deck.title : nullptr,
                                      rd.problems);
    bool in_section = false;  // the section asked for has begun
    bool section_ended = false;
    Line section_at; // its ".lib SECTION" line
    std::optional<Line> skipping; // a ".lib NAME" block read past
    std::optional<Place> end_at;  // the .end of the top deck
    bool past_end_noted = false;
    // The order of the tests matters: lines outside the wanted section and lines of a skipped
    // block must be passed over before a .end, .lib or .include among them is acted on.
    for (const Piece& piece : pieces) {
        const Line& line = piece.line;
        const std::string_view word = first_field(line.text);
        const bool is_lib = same_ignoring_case(word, ".lib");
        const bool is_endl = same_ignoring_case(word, ".endl");
        // (A ZEST comment's first field is "*": it is none of these cards.)
        if (role == Role::section && !in_section) {
            if (is_lib) {
                // One argument begins a section, while two ask for another file. So before the
                // section starts, ".lib FILE SECTION" is passed over like the other lines.
                const auto args = arguments(line.text);
                if (args.size() == 1 && same_ignoring_case(args[0], section)) in_section = true, section_at = line;
            }
            continue;
        }
        if (skipping) {
            if (is_endl) {
                // `skipping` is set only for a .lib with exactly one argument, so args[0] exists.
                const auto args = arguments(skipping->text);
                rd.notes.push_back({skipping->place, "the .lib section " + in_quotes(args[0]) + " (lines " +
                                                         std::to_string(skipping->place.line) + " to " +
                                                         std::to_string(line.place.line) +
                                                         ") is not read: a library section is read "
                                                         "through .lib FILE SECTION"});
                skipping.reset();
            }
            continue;
        }
        if (same_ignoring_case(word, ".end")) {
            // Only the first .end of the top deck is remembered; one in an included file is
            // dropped without a note.
            if (role == Role::top && !end_at) end_at = line.place;
            continue;
        }
        // Noted only when a further line turns up, and placed at the .end itself. A deck with
        // nothing but plain comments after .end gets no note.
        if (end_at && !past_end_noted) {
            rd.notes.push_back({*end_at, "ngspice reads on past .end: the lines after it are read too"});
            past_end_noted = true;
        }
        if (piece.zest_comment) {
            rd.deck.lines.push_back(line);
            continue;
        }
        if (is_endl) {
            if (role == Role::section) {
                section_ended = true;
                // The rest of the file lies outside the section and is not read.
                break;
            }
            rd.problem(line.place, word, "a .endl with no .lib section before it");
            continue;
        }
        if (is_lib) {
            const auto args = arguments(line.text);
            if (args.empty()) {
                rd.problem(line.place, word, "a .lib that names no file: .lib FILE SECTION");
            } else if (args.size() == 1 && role == Role::section) {
                // Reported but not obeyed: reading goes on in the section asked for, up to the
                // next .endl.
                rd.problem(line.place, word,
                           "the section " + in_quotes(args[0]) + " begins inside the section " + in_quotes(section) +
                               ", before its .endl");
            } else if (args.size() == 1) {
                // In a file read whole a section is only a definition, so its lines are passed
                // over up to the .endl.
                skipping = line;
            } else {
                include(rd, line, folder, args[0], args[1], Role::section);
            }
            continue;
        }
        if (is_include(word)) {
            const auto args = arguments(line.text);
            if (args.empty() || args[0].empty())
                rd.problem(line.place, word, "an include that names no file");
            else
                include(rd, line, folder, args[0], "", Role::included);
            continue;
        }
        // What is left is a card for the later stages. Includes have added their lines by now, so
        // the deck stays in reading order.
        rd.deck.lines.push_back(line);
    }
    // Without a .endl everything after the .lib was passed over, so this is a problem, not a note.
    if (skipping) {
        rd.problem(skipping->place, first_field(skipping->text),
                   in_quotes(arguments(skipping->text)[0]) +
                       " begins a library section that has no .endl; ngspice reads a library "
                       "section as .lib FILE SECTION, a whole file as .include FILE");
    }
    // Placed at the line that asked, in the other file, since no line of this one stands for the
    // missing section.
    if (role == Role::section && !in_section)
        rd.problem(asked_at, asked_by, "no section " + in_quotes(section) + " in " + in_quotes(file));
    else if (role == Role::section && !section_ended)
        rd.problem(section_at.place, first_field(section_at.text), "the section " + in_quotes(section) + " has no .endl");
}

} // namespace

std::optional<std::string> load_deck_file(const std::string& path, std::string& error) {
    return read_whole_file(std::filesystem::path(path), error);
}

std::optional<std::string> deck_text_utf8(std::string_view bytes, std::string& why) {
    TextOut out;
    const auto starts = [&](std::string_view mark) { return bytes.starts_with(mark); };
    // Byte-order marks are tested first. Without one, UTF-16 text in plain letters would reach the
    // other branch and fail at its first NUL byte.
    if (starts("\xFF\xFE")) {
        decode_utf16(bytes.substr(2), false, out);
    } else if (starts("\xFE\xFF")) {
        decode_utf16(bytes.substr(2), true, out);
    } else {
        const bool marked = starts("\xEF\xBB\xBF");
        const std::string_view body = marked ? bytes.substr(3) : bytes;
        if (valid_utf8(body)) {
            // next_utf8() has a value at each step here, because valid_utf8() has just gone
            // through the same text.
            for (std::size_t i = 0; i < body.size() && !out.fault;) out.put(*next_utf8(body, i));
        } else if (marked) {
            out.fail("not UTF-8, though it begins with the UTF-8 byte-order mark");
        } else {
            // Without a mark, text that is not UTF-8 is read byte by byte as Windows-1252: a lone
            // 0xB5 is the micro sign U+00B5.
            for (const char b : body) {
                const auto byte = static_cast<unsigned char>(b);
                // 0x80 is entry 0 of the table, the euro sign U+20AC; 0x9F is entry 31.
                out.put(byte >= 0x80 && byte <= 0x9F ? windows_1252[byte - 0x80u] : char32_t{byte});
            }
        }
    }
    if (out.fault) {
        why = "not a text deck (" + *out.fault + ")";
        return std::nullopt;
    }
    // `text` is a member and not a local variable, so without the move it would be copied.
    return std::move(out.text);
}

bool card_is(std::string_view text, std::string_view word) {
    return same_ignoring_case(first_field(text), word);
}

ReadDeck read_deck_text(std::string_view bytes, const std::string& name, const std::string& folder,
                        const LoadFile& load, std::vector<Problem>& problems, std::vector<Note>& notes) {
    // The values follow the order of Reader's members: an empty deck, an empty chain, then the
    // bytes of the top deck. `files` stays 0.
    Reader rd{load, problems, notes, {}, {}, bytes.size()};
    rd.deck.title.place = {name, 1};
    // Built as include() builds its keys, with no section, so a deck that includes itself is found
    // as a cycle. The name "decks/a.cir" with the folder "decks" gives "decks/a.cir".
    const std::string key = resolved(folder, std::filesystem::path(name).filename().string()) + '\n';
    rd.chain.push_back({key, name});
    // Remembered before reading, so that the note on the title can go in front of those the files
    // add.
    const auto title_note_at = notes.size();
    read_file(rd, bytes, name, folder, Role::top, "", {name, 0}, "");
    // Asked only after read_file(), since "+" lines may have added to the title.
    const std::string_view kind = title_looks_like(rd.deck.title.text);
    if (!kind.empty())
        notes.insert(notes.begin() + static_cast<std::ptrdiff_t>(title_note_at),
                     Note{rd.deck.title.place, "line 1 is the title: " + in_quotes(rd.deck.title.text) +
                                                   " is not read as " + std::string(kind)});
    return std::move(rd.deck);
}

ReadDeck read_deck_lines(const std::string& path, const LoadFile& load, std::vector<Problem>& problems,
                         std::vector<Note>& notes) {
    std::string error;
    const auto bytes = load(path, error);
    if (!bytes) {
        problems.push_back({{path, 0}, "", error});
        ReadDeck deck;
        deck.title.place = {path, 1};
        return deck;
    }
    return read_deck_text(*bytes, path, folder_of(path), load, problems, notes);
}

} // namespace zest::spice
