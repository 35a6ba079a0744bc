#include "spice_cli.h"

#include <functional>
#include <ostream>
#include <sstream>
#include <streambuf>

#include "platform/failure.h"
#include "platform/platform.h"
#include "platform/text_file.h"
#include "session/echo.h"
#include "shell/analyze.h"
#include "shell/main_loop.h"
#include "shell/menu.h"
#include "spice/command_file.h"
#include "spice/import.h"

namespace zest {

namespace {

// RefusalScreen::take cuts exactly two characters for these, so its offsets must change if this
// string's length does.
constexpr std::string_view bells = "\a\a";

// The replay's screen: keeps the lines zest ends with two bells (its
// refusals) or begins with them (the warning of a sweep), each with the
// command-file line being read when it came; everything else is dropped.
class RefusalScreen : public std::streambuf {
  public:
    struct Caught {
        std::size_t line;
        std::string text;
        bool warning_of_sweep;
    };
    // Called at the newline that completes a belled line, so it must be set before one can arrive.
    std::function<std::size_t()> line_now;
    std::vector<Caught> caught;

  protected:
    int_type overflow(int_type c) override {
        // An eof argument carries no character; not_eof still returns a success value, so the
        // stream does not go bad.
        if (!traits_type::eq_int_type(c, traits_type::eof())) take(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        for (std::streamsize i = 0; i < n; ++i) take(s[i]);
        return n;
    }

  private:
    // The unfinished line, kept between writes because one line may arrive in several pieces.
    std::string current_;
    void take(char c) {
        if (c != '\n') {
            current_ += c;
            return;
        }
        // This views current_, so the text is copied into caught before the clear below. Trailing
        // bells are tested first: a line with bells at both ends counts as a refusal, not as a
        // sweep warning.
        const std::string_view line = current_;
        if (line.ends_with(bells))
            caught.push_back({line_now(), std::string(line.substr(0, line.size() - 2)), false});
        else if (line.starts_with(bells))
            caught.push_back({line_now(), std::string(line.substr(2)), true});
        current_.clear();
    }
};

std::string file_name(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

} // namespace

ExportReading replay_command_file(const std::string& path) {
    ExportReading r;
    std::string error;
    const auto text = read_whole_file(path, error);
    if (!text) {
        r.refusal = spice::Refusal{0, "", error};
        return r;
    }
    const auto lines = spice::split_lines(*text);
    // The command of a line, as the messages name it.
    const auto letter_at = [&lines](std::size_t line) {
        if (line == 0 || line > lines.size() || lines[line - 1].empty()) return std::string("line");
        return std::string(1, lines[line - 1][0]);
    };

    std::istringstream keyboard; // nothing is typed
    RefusalScreen catcher;
    std::ostream screen(&catcher);
    std::ostringstream errors;
    Platform io{.keyboard = keyboard,
                .screen = screen,
                .pause = [](int) {},
                .folder = std::filesystem::path(),
                .errors = &errors};
    Zest z(io);
    std::size_t command_line = 0;
    std::size_t sweep_line = 0;
    catcher.line_now = [&z, &sweep_line] {
        return z.command_file.is_open() ? z.command_file.lines_read() : sweep_line;
    };
    z.element_entered = [&r, &command_line](const EnteredElement& e) {
        r.elements.push_back({e, command_line});
    };

    try {
        set_defaults(z);
        clear_circuit(z);
        catcher.caught.clear();
        if (!z.command_file.open_read({}, path)) {
            r.refusal = spice::Refusal{0, "", "cannot be read"};
            return r;
        }
        z.settings.command_file_name = path;
        z.settings.scripting = true;
        for (;;) {
            command_line = z.command_file.lines_read() + 1;
            const std::size_t caught_before = catcher.caught.size();
            try {
                log_step(z, [&z] { menu(z); });
            } catch (const CommandFileEnded&) {
                // A number zest cannot read ends the command file there: the
                // rest is never entered.
                if (catcher.caught.size() > caught_before) {
                    const auto& c = catcher.caught.back();
                    r.refusal = spice::Refusal{c.line, letter_at(command_line),
                                               c.text + "; zest ends the command file here"};
                    return r;
                }
                break;
            } catch (const KeyboardEnded&) {
                r.refusal = spice::Refusal{command_line, letter_at(command_line),
                                           "asks for a file name at the keyboard, which an export "
                                           "cannot answer"};
                return r;
            }
            for (std::size_t i = caught_before; i < catcher.caught.size(); ++i) {
                const auto& c = catcher.caught[i];
                r.warnings.push_back(path + ":" + std::to_string(c.line) + ": " +
                                     letter_at(command_line) + ": " + c.text);
            }
            if (z.action == action_restart) {
                r.refusal = spice::Refusal{command_line, letter_at(command_line),
                                           "CLEAR AND BEGIN empties the circuit and ends the "
                                           "command file"};
                return r;
            }
            if (z.action == action_stop) break;
            if (z.action == action_analyze) {
                r.analyze_line = command_line;
                break;
            }
        }
        catcher.caught.clear();

        // The analysis zest would run: its refusal of nodes outside the
        // circuit, its warning of a node that no element uses.
        sweep_line = r.analyze_line ? r.analyze_line : z.command_file.lines_read();
        static_cast<void>(z.command_file.close()); // read only
        z.settings.scripting = false;
        r.settings = z.settings;
        try {
            sweep(z);
        } catch (const KeyboardEnded&) {
            // The result-file prompt of the external dump: nothing to answer.
        }
        bool warned = false;
        for (const auto& c : catcher.caught) {
            if (!c.warning_of_sweep) {
                r.refusal = spice::Refusal{c.line, r.analyze_line ? "N" : "end", c.text};
                return r;
            }
            if (!warned)
                r.warnings.push_back(path + ":" + std::to_string(c.line) + ": N: " + c.text +
                                     " (a node no element uses, which the deck does not have: its "
                                     "rows are not zest's)");
            warned = true;
        }
    } catch (const IoFailure& failure) {
        r.refusal = spice::Refusal{0, "", failure.what()};
    }
    return r;
}

// Warnings are copied before the refusal is tested, so a refused export still carries them.
ExportResult export_deck(const std::string& path) {
    ExportResult result;
    ExportReading r = replay_command_file(path);
    result.warnings = r.warnings;
    if (r.refusal) {
        result.refusal = r.refusal;
        return result;
    }
    const std::string end_element = r.analyze_line ? "N" : "end";
    if (r.elements.empty()) {
        result.refusal =
            spice::Refusal{r.analyze_line, end_element, "the command file enters no element"};
        return result;
    }
    const auto frequencies = spice::sweep_frequencies(r.settings);
    if (frequencies.empty()) {
        result.refusal = spice::Refusal{r.analyze_line, end_element,
                                        "the sweep has no points: fmin is above fmax"};
        return result;
    }
    const spice::AcLine ac = spice::ac_line(r.settings, frequencies);
    // An inexact sweep does not stop the export; the deck is still written, with a warning.
    if (!ac.exact) result.warnings.push_back(path + ": " + ac.note);
    result.deck = spice::write_deck(file_name(path), r.elements, r.settings, ac);
    return result;
}

namespace {

constexpr std::string_view usage_text = "usage: zest-spice export FILE.scr [DECK.cir]\n"
                                        "       zest-spice import DECK.cir [FILE.scr] [--out NODE]\n";

// The first test sees through links but needs the files to exist, and an output often does not
// yet. The second compares spelling alone, so "x/../a.scr" matches "a.scr".
bool names_same_file(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec)) return true;
    return std::filesystem::path(a).lexically_normal() ==
           std::filesystem::path(b).lexically_normal();
}

// The output, and whether its name was derived from the input's: such a
// file never replaces one that exists (a hand-written deck beside the
// command file, say); only an output named on the command line does.
struct Output {
    std::string name;
    bool derived = false;
};

// The refusal of a derived name that exists, with the command that names
// it: `command` is the command line as given, up to where the output's name
// goes ("zest-spice import deck.cir").
int refuse_existing(const Output& output, const std::string& command, std::ostream& err) {
    err << "zest-spice: " << output.name << " exists and is not replaced unless it is named: " << command
        << ' ' << output.name << '\n';
    return 1;
}

bool exists(const std::string& name) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(name, ec));
}

int write_output(const Output& output, const std::string& text, const std::string& command,
                 std::ostream& err) {
    std::string error;
    bool existed = false;
    if (!replace_file(output.name, text, error,
                      output.derived ? Existing::kept : Existing::replaced, &existed)) {
        if (existed) return refuse_existing(output, command, err);
        err << output.name << ": cannot be written: " << error << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int run_zest_spice(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << usage_text;
        return 0;
    }
    const bool exporting = !args.empty() && args[0] == "export";
    const bool importing = !args.empty() && args[0] == "import";
    // The files named, and an import's --out NODE (anywhere after the command).
    std::vector<std::string> files;
    spice::TranslateOptions options;
    bool usage_error = !exporting && !importing;
    for (std::size_t i = 1; i < args.size() && !usage_error; ++i) {
        if (importing && args[i] == "--out" && i + 1 < args.size() && !options.out_node)
            options.out_node = args[++i];
        else if (importing && args[i].starts_with("--out=") && !options.out_node)
            options.out_node = args[i].substr(6);
        else if (args[i].starts_with("--"))
            usage_error = true; // an option not known, or --out without its node
        else
            files.push_back(args[i]);
    }
    if (usage_error || files.empty() || files.size() > 2 ||
        (options.out_node && options.out_node->empty())) {
        err << usage_text;
        return 2;
    }
    const std::string& input = files[0];
    const Output output =
        files.size() == 2
            ? Output{files[1], false}
            : Output{std::filesystem::path(input).replace_extension(exporting ? ".cir" : ".scr").string(),
                     true};
    if (names_same_file(input, output.name)) {
        err << "zest-spice: " << output.name << " is the input file; name another output\n"
            << usage_text;
        return 2;
    }
    // The command that names the output, for the refusal of a derived name.
    const std::string command = "zest-spice " + args[0] + ' ' + input +
                                (options.out_node ? " --out " + *options.out_node : std::string());
    // Told before any work; the write itself never replaces it either. An
    // input that cannot be found is told first: that is the slip to mend.
    std::error_code ec;
    if (output.derived && exists(output.name) && std::filesystem::exists(input, ec))
        return refuse_existing(output, command, err);

    if (exporting) {
        const ExportResult r = export_deck(input);
        for (const auto& w : r.warnings) err << w << '\n';
        if (r.refusal) {
            err << spice::refusal_text(input, *r.refusal) << '\n';
            return 1;
        }
        if (write_output(output, r.deck, command, err) != 0) return 1;
        out << output.name << ": the circuit of " << input << " as an ngspice deck\n";
        return 0;
    }

    spice::ImportResult r = spice::import_deck_file(input, spice::load_deck_file, options);
    if (!r.deck) {
        // The problems, then what was assumed (such as the title line that
        // looks like an element), which may explain one of them.
        for (const auto& p : r.problems) err << spice::problem_text(p) << '\n';
        for (const auto& n : r.notes) err << spice::note_text(n) << '\n';
        return 1;
    }
    spice::ImportedDeck& d = *r.deck;
    d.notes = {d.in_choice, d.out_choice};
    for (const auto& n : r.notes) d.notes.push_back(spice::note_text(n));
    for (const auto& line : d.notes) err << line << '\n';
    if (write_output(output, spice::command_file_text(d, file_name(input)), command, err) != 0) return 1;
    out << output.name << ": " << d.entries.size() << " entries on " << d.nodes.size() << " nodes from "
        << input << ", for G\n";
    if (file_name(output.name).size() > name_capacity)
        err << "zest-spice: note: G takes names of at most 12 characters; rename "
            << file_name(output.name) << " to load it\n";
    return 0;
}

} // namespace zest
