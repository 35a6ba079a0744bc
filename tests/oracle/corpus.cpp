/*
 * Takes one SPICE deck through the built importer, replays the resulting command file in zest and
 * holds the printed rows against an ngspice run of the same deck. check_deck drives the path:
 * expected_of reads the deck's own node comment, rows_of_printfile parses the replay's table, and
 * ngspice_deck writes a deck that makes ngspice compute three points for each row. The stages run
 * in a fixed order because each needs what the one before left, and a stage that fails records a
 * fault and returns early. Row i is compared with points 3i to 3i+2, so the point count must be
 * exactly three times the row count. markdown_table turns the results into the report and relies
 * on each fault starting with the deck's name and ": ".
 */
#include "oracle/corpus.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <regex>
#include <sstream>

#include "oracle/oracle.h"
#include "support/session.h"
#include "support/text.h"

namespace zest::oracle::corpus {

namespace {

using testing::exact_text;
using testing::read_file;

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes from 0x80 up become where char is signed.
std::string lower_case(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Drops one trailing carriage return, so CRLF and LF files give the same lines. A final newline
// adds no empty line: "a" and "a\n" both give one line, and empty text gives none. refusal_reason
// judges line numbers by this count.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A blank line gives an empty word, which ngspice_deck tests for. Lower case lets ".AC" match the
// list in left_out.
std::string first_word(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    return lower_case(word);
}

// The lead byte carries the length and the top bits, each following byte six more bits: 0xB5
// becomes 0xC2 0xB5.
void append_utf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// ngspice reads UTF-8 (and the 8-bit micro sign) but not UTF-16; a deck
// saved as UTF-16 is given to it as UTF-8, as an engineer would convert it.
std::string as_utf8(const std::string& bytes) {
    // Unsigned, so that bytes from 0x80 up compare with the marks and shift into a unit without
    // sign extension.
    const auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
        return bytes.substr(3);
    if (bytes.size() < 2) return bytes;
    const bool little = byte(0) == 0xFF && byte(1) == 0xFE;
    const bool big = byte(0) == 0xFE && byte(1) == 0xFF;
    // Only a byte-order mark tells UTF-16; text without one is returned byte for byte.
    if (!little && !big) return bytes;
    std::string out;
    // Starts past the two-byte mark; an odd byte left at the end is dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        unsigned unit = little ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1);
        // A surrogate pair makes one code: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600. The extra step of two passes over the second half of the pair.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const unsigned low =
                little ? byte(i + 2) | byte(i + 3) << 8 : byte(i + 2) << 8 | byte(i + 3);
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        append_utf8(out, unit);
    }
    return out;
}

// Cards of a deck that ask ngspice for an analysis or an output: the import
// takes the sweep and the output from them and runs no analysis of its own.
// Also LTspice's .backanno, which only its schematic editor reads (ngspice 39
// stops at it), as an engineer would delete it before running ngspice.
bool left_out(const std::string& word) {
    static const std::vector<std::string> cards = {
        ".backanno", ".ac",    ".tran", ".op",   ".dc",   ".noise",   ".tf",
        ".sens",     ".disto", ".pz",   ".four", ".meas", ".measure", ".print",
        ".plot",     ".probe", ".save", ".sp",   ".pss",  ".width"};
    // Whole words are compared, so ".options" is kept although ".op" is in the list. The word must
    // already be lower case, as first_word returns it.
    return std::find(cards.begin(), cards.end(), word) != cards.end();
}

// The length of the UTF-8 sequence at `at` of `text`, 0 when none starts there.
std::size_t utf8_length(const std::string& text, std::size_t at) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The shifted patterns are 110, 1110 and 11110 in binary, leads of two, three and four bytes.
    // A continuation byte (10xxxxxx) fits none of them and gives 0.
    const std::size_t n = lead < 0x80         ? 1
                          : (lead >> 5) == 6  ? 2
                          : (lead >> 4) == 14 ? 3
                          : (lead >> 3) == 30 ? 4
                                              : 0;
    // A sequence cut short by the end of the text counts as none; this also keeps the loop below
    // within the text.
    if (n == 0 || at + n > text.size()) return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    return n;
}

// Text for the table: what is not UTF-8, and control characters, as \xNN.
std::string printable(const std::string& text) {
    std::string out;
    // The step is set in the body: one byte after an escape, so that the scan picks up again at
    // the very next byte, or a whole sequence when it is copied.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8_length(text, i);
        if (n == 0 || (static_cast<unsigned char>(text[i]) < 0x20 && text[i] != '\t')) {
            // Room for the backslash, the x, two hex digits and the terminating null.
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(text[i]));
            out += code;
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

// Two significant digits, not two decimals: 0.01234 gives 0.012.
std::string short_number(Real x) {
    std::ostringstream s;
    s.precision(2);
    s << x;
    return s.str();
}

// Lines of the replay's screen that end in two bells: the start-up message,
// and any refusal of a line of the command file.
std::size_t bell_lines(const std::string& screen) {
    return testing::count_of(screen, "\a\a\n");
}

} // namespace

// Decoding comes first so that the comment is also found in a UTF-16 deck. The first matching line
// wins. When there is no --out part, group 4 is unmatched and converts to an empty string, which
// check_deck reads as no option.
std::optional<Expected> expected_of(const std::string& deck_text) {
    static const std::regex form(R"(^\*\s*corpus:\s*in\s+(\S+)\s+out\s+(\S+)(\s+--out\s+(\S+))?)",
                                 std::regex::icase);
    for (const auto& line : lines_of(as_utf8(deck_text))) {
        std::smatch m;
        if (std::regex_search(line, m, form)) return Expected{m[1], m[2], m[4]};
    }
    return std::nullopt;
}

// The last digit's weight comes from the decimals and the exponent together: "1.25E+03" has two
// decimals and exponent 3, so half is 0.5 * 10^(3-2) = 5 and the value stands for 1245 to 1255.
// "42" has neither, and half is 0.5.
Shown shown_of(const std::string& field) {
    Shown s;
    s.value = std::strtod(field.c_str(), nullptr);
    const auto e = field.find_first_of("Ee");
    const std::string mantissa = field.substr(0, e);
    const auto point = mantissa.find('.');
    const int decimals =
        point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    const int exponent = e == std::string::npos ? 0 : std::atoi(field.c_str() + e + 1);
    s.half = 0.5 * std::pow(10.0, exponent - decimals);
    return s;
}

std::vector<Row> rows_of_printfile(const std::string& text) {
    std::vector<Row> rows;
    for (const auto& line : lines_of(text)) {
        if (line.find("FREQUENCY") != std::string::npos) continue;
        std::istringstream in(line);
        std::vector<std::string> fields;
        for (std::string f; in >> f;) fields.push_back(f);
        // Blank lines and single words are not rows.
        if (fields.size() < 2) continue;
        Row r;
        r.f = shown_of(fields[0]);
        r.gain = shown_of(fields[1]);
        // A row with fewer than five fields keeps has_phase false, and check_deck then compares
        // its gain alone. The field at index 2 is not used.
        if (fields.size() >= 5) {
            r.has_phase = true;
            r.phase = shown_of(fields[3]);
            r.delay = shown_of(fields[4]);
        }
        rows.push_back(r);
    }
    return rows;
}

// Copies the deck card by card, minus what would start other runs or outputs, then adds a control
// block with one sweep per row. The order of rows is the order of the points in the data file, on
// which check_deck's pairing rests.
std::string ngspice_deck(const std::string& deck_text, const std::vector<Row>& rows,
                         const std::string& in, const std::string& out,
                         const std::string& data_file) {
    const auto lines = lines_of(as_utf8(deck_text));
    std::string deck;
    bool in_control = false;
    bool dropping = false; // the card whose continuation lines follow is left out
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (i == 0) { // the title, whatever it looks like
            deck += line + '\n';
            continue;
        }
        const std::string word = first_word(line);
        // Everything up to .endc goes, comments included. The test comes before the others so that
        // script lines are not taken for cards.
        if (in_control) {
            if (word == ".endc") in_control = false;
            continue;
        }
        if (word == ".control") {
            in_control = true;
            continue;
        }
        // ngspice 39 reads on past .end: only the card itself goes.
        if (word == ".end") continue;
        // A continuation belongs to the last card, across comments and blank
        // lines.
        if (word.empty() || word[0] == '*' || word[0] == '+') {
            // These lines leave the dropping flag as it is: after a dropped .print, a comment and
            // then a "+" line both go too.
            if (!dropping) deck += line + '\n';
            continue;
        }
        dropping = left_out(word);
        if (!dropping) deck += line + '\n';
    }
    // The settings make wrdata write the scale once per line, add to the file instead of replacing
    // it, and print enough digits for the comparison. Without appendwrite only the last row's
    // points would remain.
    deck += ".control\nset wr_singlescale\nset appendwrite\noption numdgt=16\n";
    for (const Row& r : rows) {
        // Three linear points put the row's frequency in the middle: 1.25E+03 gives 1245, 1250 and
        // 1255 Hz.
        deck += "ac lin 3 " + exact_text(r.f.value - r.f.half) + ' ' +
                exact_text(r.f.value + r.f.half) + '\n';
        // Quoted, so that a name such as KiCad's Net-_R1-Pad2_ is not an
        // expression.
        deck += "wrdata " + data_file + " \"v(" + out + ")\" \"v(" + in + ")\"\n";
        // Discards the finished sweep, so that vectors do not pile up from row to row.
        deck += "destroy all\n";
    }
    // Leaves ngspice with status 0, which check_deck requires.
    deck += "quit 0\n.endc\n.end\n";
    return deck;
}

// Accepts "amp.cir:12: reason" and "amp.cir: reason". The file must exist under the folder and the
// line number must lie within it, so a message that merely looks like a refusal does not pass.
std::optional<std::string> refusal_reason(const std::string& line,
                                          const std::filesystem::path& folder) {
    static const std::regex form(R"(^([^:]+):(\d*): (.+)$)");
    static const std::regex whole(R"(^([^:]+): (.+)$)");
    std::smatch m;
    std::string file, number, reason;
    if (std::regex_match(line, m, form)) {
        file = m[1], number = m[2], reason = m[3];
    } else if (std::regex_match(line, m, whole)) {
        file = m[1], reason = m[2];
    } else {
        return std::nullopt;
    }
    // The file as the deck names it, or as an included file names it from
    // its own folder.
    std::error_code ec;
    auto path = folder / file;
    // Tries the folder itself, then each directory below it, and stops at the first place that
    // holds the file. The error-code overloads end the walk on a failure instead of throwing. If
    // nothing is found, path keeps the last candidate and the test after the loop rejects it.
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end;
         !std::filesystem::is_regular_file(path, ec) && it != end; it.increment(ec))
        if (it->is_directory(ec)) path = it->path() / file;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    if (!number.empty()) {
        const auto n = std::stoul(number);
        // Lines count from 1, so both 0 and a number past the last line are turned down.
        if (n == 0 || n > lines_of(read_file(path)).size()) return std::nullopt;
    }
    return reason;
}

// A refusal returns with came_in false; every later failure returns with came_in true and a fault,
// leaving the remaining fields at their defaults.
DeckResult check_deck(const std::filesystem::path& corpus_copy, const std::string& file_name,
                      const std::filesystem::path& work) {
    DeckResult r;
    const std::filesystem::path deck_path = corpus_copy / file_name;
    r.name = file_name;
    // Named by the stem alone, so decks that share a stem need different work folders.
    const std::filesystem::path dir = work / deck_path.stem();
    std::filesystem::create_directories(dir);
    const std::filesystem::path scr = dir / "deck.scr";
    const std::string deck_text = read_file(deck_path);
    const auto expected = expected_of(deck_text);
    // The list begins with the program's own name, as argv does. The deck is named relative to
    // corpus_copy, the same folder from which refusal_reason looks files up.
    std::vector<std::string> args = {"zest-spice", "import", file_name, scr.string()};
    if (expected && !expected->out_option.empty()) {
        args.push_back("--out");
        args.push_back(expected->out_option);
    }
    const int status = run_in(corpus_copy, ZEST_SPICE_BINARY, args, (dir / "import.out").string(),
                              (dir / "import.err").string());
    const std::string said = read_file(dir / "import.out");
    const std::string errors = read_file(dir / "import.err");
    // markdown_table cuts this prefix off by its length, so both must change together.
    const auto fault = [&r](const std::string& what) { r.faults.push_back(r.name + ": " + what); };
    // Whatever the deck's encoding, what zest-spice says is UTF-8 text.
    for (const auto& line : lines_of(errors))
        if (printable(line) != line) {
            // printable leaves plain UTF-8 text unchanged, so any difference shows a bad byte or a
            // control character. One such line is enough, and the check goes on.
            fault("says a line that is not UTF-8 text: " + printable(line));
            break;
        }

    if (status == 1) {
        for (const auto& line : lines_of(errors)) {
            if (const auto reason = refusal_reason(line, corpus_copy)) {
                // The whole line is kept, not just the reason, so that the table shows the file
                // and line too.
                r.refusal = line;
                break;
            }
        }
        if (r.refusal.empty()) fault("refused without a FILE:LINE: or FILE: line:\n" + errors);
        return r;
    }
    if (status != 0) {
        fault("zest-spice import ended with status " + std::to_string(status) + ":\n" + errors);
        return r;
    }
    r.came_in = true;
    const std::string commands = read_file(scr);
    {
        std::smatch m;
        static const std::regex counts(R"((\d+) entries on (\d+) nodes)");
        // When the counts are not found, both strings stay empty and no fault is raised.
        if (std::regex_search(said, m, counts)) r.entries = m[1], r.nodes = m[2];
    }
    // The input and output the import chose: on standard error, or after the
    // command file's last command.
    std::string in_name, out_name;
    // Standard error comes first and the first match is kept, so it wins over the command file.
    // The newline between them keeps the last message from running into the first command.
    for (const auto& line : lines_of(errors + "\n" + commands)) {
        static const std::regex in_form(R"(^in: node \d+ \((.*)\), driven by )");
        static const std::regex out_form(R"(^out: node \d+ \((.*)\), printed on )");
        std::smatch m;
        if (in_name.empty() && std::regex_search(line, m, in_form)) in_name = m[1];
        if (out_name.empty() && std::regex_search(line, m, out_form)) out_name = m[1];
    }
    // The deck's own comment, when present, settles both names.
    r.in = expected ? expected->in : in_name;
    r.out = expected ? expected->out : out_name;
    if (r.in.empty() || r.out.empty()) {
        fault("came in, but neither the deck nor the import names its input and output");
        return r;
    }

    const auto session = testing::run_session(
        "G\ndeck.scr\nM\ndisp\nprn\next\nnone\nN\nrows.plt\nP\n", {{"deck.scr", commands}});
    // The start-up message accounts for the one expected bell line; a second means that zest
    // refused a command. Skipped nodes are searched for separately.
    if (session.status != 0 || session.screen.find("node skipped") != std::string::npos ||
        bell_lines(session.screen) != 1) {
        // What zest said of it, bells left out, the start-up message too.
        std::string complaints;
        for (auto line : lines_of(session.screen)) {
            if (line == testing::startup_message) continue;
            if (line.find("\a\a") == std::string::npos &&
                line.find("node skipped") == std::string::npos)
                continue;
            std::erase(line, '\a');
            complaints += line + '\n';
        }
        fault("its command file does not replay cleanly in zest (status " +
              std::to_string(session.status) + "): " + complaints + commands);
        return r;
    }
    const auto rows = rows_of_printfile(session.file("rows.plt"));
    // Without this, an empty table would pass with nothing compared.
    if (rows.empty()) {
        fault("the replay wrote no rows");
        return r;
    }

    // The wrapper appends to this file, so points left by an earlier run in the same work folder
    // would upset the count below.
    const std::string data = (dir / "ngspice.data").string();
    // Written beside the deck and run from there, so that relative includes still resolve:
    // "amp.cir" gives ".amp.ngspice.cir".
    const std::string wrapper_name = "." + deck_path.stem().string() + ".ngspice.cir";
    const std::filesystem::path deck_folder = deck_path.parent_path();
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // ngspice opens it.
        std::ofstream(deck_folder / wrapper_name, std::ios::binary)
            << ngspice_deck(deck_text, rows, r.in, r.out, data);
    }
    const std::string program = ngspice_program();
    if (program.empty()) {
        fault("ngspice is missing: install it (apt-get install ngspice)");
        return r;
    }
    const int ngspice_status = run_in(deck_folder, program, {"ngspice", "-b", wrapper_name},
                                      (dir / "ngspice.log").string());
    const auto points = points_of_data(read_file(data));
    // With any other count the index 3 * i would pair rows with the wrong points or run past the
    // end.
    if (ngspice_status != 0 || points.size() != 3 * rows.size()) {
        fault("ngspice gave " + std::to_string(points.size()) + " points for " +
              std::to_string(rows.size()) + " rows (status " + std::to_string(ngspice_status) +
              "):\n" + read_file(dir / "ngspice.log"));
        return r;
    }

    // The first few rows outside the tolerances are told one by one.
    int rows_off = 0;
    const auto row_fault = [&](const std::string& what) {
        if (++rows_off <= 3) fault(what);
    };
    // The loudest point sets the scale below which a gain counts as nothing.
    Real loudest = 0;
    for (const auto& p : points) loudest = std::max(loudest, p.gain);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const Point* q = &points[3 * i];
        const Point& mid = q[1];
        if (line_floor_acts(session.state->circuit, row.f.value)) {
            ++r.at_line_floor;
            continue;
        }
        // Guards the pairing: if the middle point is not at the row's frequency, rows and points
        // are out of step and later comparisons would mean nothing, hence the break.
        if (std::fabs(mid.f - row.f.value) > 1e-12 * row.f.value) {
            fault("ngspice ran " + exact_text(mid.f) + " Hz for the row at " +
                  exact_text(row.f.value) + " Hz");
            break;
        }
        ++r.compared;
        const std::string at = " at " + exact_text(row.f.value) + " Hz: ";
        // The printed frequency is rounded, so the true one may lie anywhere between the outer
        // points; a gain within their range is no error.
        const Real lo = std::min({q[0].gain, q[1].gain, q[2].gain});
        const Real hi = std::max({q[0].gain, q[1].gain, q[2].gain});
        const Real g = row.gain.value;
        if (g == 0) {
            // A printed zero agrees when ngspice is also negligible beside its loudest point. A
            // relative error or a phase has no meaning here, so the row ends.
            if (hi > 1e-12 * loudest)
                row_fault("gain" + at + "0 against ngspice " + exact_text(mid.gain));
            continue;
        }
        // The distance outside the range, 0 inside it: with lo 0.99 and hi 1.01, a gain of 1.02 is
        // off by 0.01. The allowance is the relative tolerance plus the rounding of the printed
        // gain.
        const Real off = g < lo ? lo - g : g > hi ? g - hi : 0;
        // Measured from the middle point alone, so this figure can be above zero for a row that
        // counts as exact.
        r.worst_gain = std::max(r.worst_gain, std::fabs(g - mid.gain) / mid.gain);
        if (off > gain_tolerance * hi + row.gain.half)
            row_fault("gain" + at + exact_text(g) + " against ngspice " + exact_text(mid.gain));
        // Where ngspice's output is nothing beside its loudest point, its
        // phase is rounding; the gain has been checked.
        if (!row.has_phase || mid.gain <= 1e-12 * loudest) continue;
        const Real f = row.f.value;
        // A delay of 2.50E-04 s at 1.00E+03 Hz is 0.00025 * 360 * 1000 = 90 degrees.
        const Real phase = row.delay.value * 360 * f;
        // Rounding of both factors adds up. For that example the delay's half of 5e-7 s gives 0.18
        // degrees and the frequency's half of 5 Hz gives 90 * 5 / 1000 = 0.45, together 0.63.
        const Real shown = row.delay.half * 360 * f + std::fabs(phase) * row.f.half / f;
        // How far a phase lies outside the span of the three points. Differences of both signs
        // mean it lies between them, giving 0; differences of 1, 2 and 3 degrees give 1.
        const auto distance = [q](Real to) {
            Real least = 180, most = -180;
            for (int k = 0; k < 3; ++k) {
                const Real d = phase_difference(q[k].phase, to);
                least = std::min(least, d);
                most = std::max(most, d);
            }
            return least <= 0 && most >= 0 ? 0.0 : std::min(std::fabs(least), std::fabs(most));
        };
        r.worst_phase = std::max(r.worst_phase, std::fabs(phase_difference(mid.phase, phase)));
        // The phase from the delay and the phase column are each checked, with the rounding that
        // belongs to each.
        if (distance(phase) > phase_tolerance + shown ||
            distance(row.phase.value) > phase_tolerance + row.phase.half)
            row_fault("phase" + at + exact_text(row.phase.value) + " (delay " +
                      exact_text(row.delay.value) + " s) against ngspice " + exact_text(mid.phase));
    }
    if (rows_off > 3) fault(std::to_string(rows_off - 3) + " more rows outside the tolerances");
    return r;
}

std::vector<std::string> known_faults(const std::string& text) {
    std::vector<std::string> names;
    for (const auto& line : lines_of(text)) {
        std::istringstream in(line);
        std::string name;
        // Only the first word counts, so a remark may follow the name. A successful read is never
        // empty, which makes name[0] valid.
        if (in >> name && name[0] != '#') names.push_back(name);
    }
    return names;
}

std::string markdown_table(const std::vector<DeckResult>& results) {
    std::size_t in = 0, agree = 0;
    for (const auto& r : results) {
        if (!r.came_in) continue;
        ++in;
        if (r.faults.empty()) ++agree;
    }
    std::ostringstream t;
    t << results.size() << " decks: " << in << " come in, " << agree
      << " of them agree with ngspice; " << results.size() - in << " are refused.\n\n";
    t << "| Deck | Comes in | Nodes | Entries | Against ngspice (worst gain, phase) or the first "
         "refusal |\n";
    t << "|---|---|---|---|---|\n";
    // An unescaped bar would end the table cell early; printable runs first, so its escapes are in
    // place before bars are marked.
    const auto cell = [](const std::string& text) {
        std::string out;
        for (const char c : printable(text)) {
            if (c == '|') out += '\\';
            out += c;
        }
        return out;
    };
    for (const auto& r : results) {
        t << "| `" << r.name << "` | ";
        if (r.came_in) {
            t << "yes | " << r.nodes << " | " << r.entries << " | ";
            if (r.faults.empty()) {
                t << "agrees: " << r.compared << " rows, " << short_number(r.worst_gain) << ", "
                  << short_number(r.worst_phase) << "°";
                if (r.at_line_floor) t << " (" << r.at_line_floor << " at a line floor)";
            } else {
                // Skips the name and ": ", nine characters for "amp.cir", and keeps only the
                // fault's first line, since logs and command files may follow it.
                const std::string first = r.faults.front().substr(r.name.size() + 2);
                t << "**" << (r.known ? "known fault" : "fault")
                  << "**: " << cell(first.substr(0, first.find('\n')));
            }
        } else {
            t << "no | | | ";
            // A fault goes before the refusal, as a deck can have both when it is refused properly
            // but with a line that is not clean text. Line breaks in the fault show as \x0A.
            if (!r.faults.empty())
                t << "**" << (r.known ? "known fault" : "fault")
                  << "**: " << cell(r.faults.front().substr(r.name.size() + 2));
            else
                t << cell(r.refusal);
        }
        t << " |\n";
    }
    return t.str();
}

} // namespace zest::oracle::corpus
