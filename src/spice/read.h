// Reading a deck: the bytes of a deck and of the files it includes, as the
// logical lines of one deck (stages.h). Nothing here knows elements: the
// reader takes encodings, line ends, comments, continuations, .include,
// .lib sections, .end and .control, and leaves every card as text.
//
// What it takes, as ngspice reads a deck:
//  - UTF-8 with or without a byte-order mark; UTF-16 LE or BE with its
//    byte-order mark; 8-bit text (Latin-1 or Windows-1252, as LTspice writes
//    its µ as the byte 0xB5), which is any file that is not valid UTF-8. The
//    lines are UTF-8 whatever the file held. A NUL byte without a UTF-16
//    byte-order mark, or a control character other than tab, CR, LF and form
//    feed (read as a blank), makes the file "not a text deck"; a DOS
//    end-of-file mark (Ctrl-Z) at its very end is dropped.
//  - CR LF, CR and LF line ends, mixed.
//  - Line 1 of the top deck is its title, whatever it holds; an included
//    file has none.
//  - "*" begins a comment line (after blanks too); ";" and "//" begin a
//    comment anywhere in a line, "$" after a blank or tab (in a .control
//    block only "$" followed by a blank: "$name" is a variable there).
//    The comments of a deck zest-spice wrote ("* ZEST entry", "* ZEST
//    display:", "* ZEST sweep:") are kept as lines; all others are dropped.
//  - A line whose first character after blanks is "+" continues the line
//    before it, joined by a blank; comment and blank lines between them do
//    not break it. A continuation of the title is part of the title.
//  - .include FILE (.inc, .incl), the name quoted or not, and
//    .lib FILE SECTION: the file relative to the folder of the file that
//    names it, or absolute. .lib FILE SECTION takes the lines between
//    ".lib SECTION" and ".endl" in that file, where a .lib FILE SECTION
//    pulls in another section. A ".lib NAME" block met while reading a file
//    whole is skipped (with a note).
//  - .end is dropped wherever it stands: ngspice reads on past it (a note
//    says so when cards follow it in the top deck).
//  - .control ... .endc: kept as lines, the .control and .endc lines among
//    them, so that a later stage can tell the block's commands.
//  - Case is kept as written.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spice/stages.h"

namespace zest::spice {

// How the reader gets the bytes of a file; nullopt and a reason when it
// cannot.
using LoadFile = std::function<std::optional<std::string>(const std::string& path, std::string& error)>;

// The LoadFile of real files, read through the platform floor.
std::optional<std::string> load_deck_file(const std::string& path, std::string& error);

// The deck at `path` with its includes, as logical lines; its includes are
// relative to the folder of `path`. Problems and notes are appended.
ReadDeck read_deck_lines(const std::string& path, const LoadFile& load, std::vector<Problem>& problems,
                         std::vector<Note>& notes);

// The same for a deck already in memory: its name for the messages, and the
// folder its includes are relative to.
ReadDeck read_deck_text(std::string_view bytes, const std::string& name, const std::string& folder,
                        const LoadFile& load, std::vector<Problem>& problems, std::vector<Note>& notes);

// The bytes of a file as UTF-8 text (the rules above), or nullopt with
// `why` ("not a text deck (...)").
std::optional<std::string> deck_text_utf8(std::string_view bytes, std::string& why);

// Whether the first field of a line (up to a blank or tab) is `word`,
// in any case: card_is(".Include x.inc", ".include").
bool card_is(std::string_view text, std::string_view word);

// Files included inside one another at most (a chain through links that the
// names do not show as a cycle ends here), and the bytes read for a deck and
// all its includes at most (files included again and again, each many
// times, would otherwise grow without bound), and the files read for one deck
// at most (small files included twice at every level of a chain through links
// double the reading at each level, long before the bytes add up).
constexpr std::size_t max_include_depth = 64;
constexpr std::size_t max_files_read = 1000;
constexpr std::size_t max_deck_bytes = std::size_t{64} << 20; // 64 MiB

} // namespace zest::spice
