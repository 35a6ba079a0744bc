#include "shell/menu.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "circuit/active.h"
#include "circuit/lines.h"
#include "circuit/passive.h"
#include "circuit/transformer.h"
#include "output/dump.h"
#include "output/view_defaults.h"
#include "platform/console.h"
#include "session/echo.h"
#include "session/input.h"
#include "shell/modify.h"
#include "shell/script.h"

namespace zest {

namespace {

constexpr std::array<std::string_view, 17> menu_text{
    "ENTER ELEMENT TYPE OR COMMAND USING  CODE AS SHOWN ",
    "",
    " R  RESISTOR              V  VIEW DEFAULTS         ",
    " C  CAPACITOR             M  MODIFY DEFAULTS       ",
    " L  INDUCTOR              G  GET SCRIPT FILE       ",
    " Q  BIPOLAR TRANSISTOR    F  FORM SCRIPT FILE      ",
    " J  JFET                  N  ANALYZE               ",
    " A  OP-AMP                X  TO EXTERNAL FILE      ",
    " T  TRANSFORMER           D  DISPLAY MATRICES      ",
    " X  TRANSMISSION LINE     B  CLEAR AND BEGIN       ",
    " S  SHORTED STUB                                   ",
    " O  OPEN STUB             P  STOP                  ",
    "",
    " node 0 is the common node. no node numbers may be skipped.",
    " however, nodes may be entered in any order",
    "",
    " ENTER >> ",
};

// How a command's letter reaches the logfile.
enum class Logged : std::uint8_t {
    at_once,    // as it is read, before the command runs
    when_whole, // once the command is whole: an element's letter with its entry
                // line, F's as the last line of the logfile it closes
    never,      // G: the lines the command file gives are logged as they are read
};

struct Command {
    char letter; // upper case
    void (*run)(Zest&);
    bool screen_pause; // 3000 ms then 100 ms afterwards, to read the screen
    Logged logged;
    bool entry = false; // an element: its numbers may follow the letter on its line
};

// Letter to operation. The letter X enters a transmission line; the external
// file dump is switched by MODIFY's ext.
constexpr std::array<Command, 18> commands{{
    {'A', enter_opamp, false, Logged::when_whole, true},
    {'B', restart_command, false, Logged::at_once},
    {'C', enter_capacitor, false, Logged::when_whole, true},
    {'D', dump_circuit, true, Logged::at_once},
    {'F', open_logfile, false, Logged::when_whole},
    {'G', get_script, false, Logged::never},
    {'J', enter_fet, false, Logged::when_whole, true},
    {'L', enter_inductor, false, Logged::when_whole, true},
    {'M', modify_defaults, false, Logged::at_once},
    {'N', analyze_command, false, Logged::at_once},
    {'O', enter_open_stub, false, Logged::when_whole, true},
    {'P', stop_command, false, Logged::at_once},
    {'Q', enter_bipolar, false, Logged::when_whole, true},
    {'R', enter_resistor, false, Logged::when_whole, true},
    {'S', enter_shorted_stub, false, Logged::when_whole, true},
    {'T', enter_transformer, false, Logged::when_whole, true},
    {'V', view_defaults, true, Logged::at_once},
    {'X', enter_line, false, Logged::when_whole, true},
}};

const Command* command_for(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const Command& command : commands)
        if (command.letter == c) return &command;
    return nullptr;
}

void show_menu(Zest& z) {
    for (std::size_t i = 0; i + 1 < menu_text.size(); ++i) write_line(z.io, menu_text[i]);
    write_text(z.io, menu_text.back());
}

// The first word of a line: the characters above code 32 after any below.
std::string_view first_word(std::string_view line) {
    std::size_t start = 0;
    while (start < line.size() && static_cast<unsigned char>(line[start]) <= 32) ++start;
    std::size_t end = start;
    while (end < line.size() && static_cast<unsigned char>(line[end]) > 32) ++end;
    return line.substr(start, end - start);
}

} // namespace

void menu(Zest& z) {
    z.action = action_none;
    if (!z.settings.scripting) show_menu(z);
    const std::string line = read_word(z, max_line_length, Source::current);
    if (z.settings.scripting) wait_or_interrupt(z.io, 100);
    // A command is one letter. A word is an answer typed one prompt too late,
    // or a line from elsewhere: it runs nothing, and nothing of it is logged.
    if (const std::string_view word = first_word(line); word.size() > 1) {
        write_refusal(z.io, "INVALID INPUT " + std::string(word.substr(0, echoline_capacity)));
        return;
    }
    // The first character of the line; an empty line is the command CR. It
    // is recorded as an empty line so that a replay meets the same single
    // command.
    const char c = line.empty() ? '\r' : line.front();
    set_echoline(z, line.empty() ? std::string() : std::string(1, c));
    z.command = z.echoline;

    const Command* command = command_for(c);
    const Logged logged = command ? command->logged : Logged::at_once;
    // A replay of G would ask the keyboard for the name and read no further
    // in the logfile: what the G reads is logged instead.
    if (logged == Logged::never) discard_log(z);
    if (logged == Logged::at_once) commit_log(z);
    if (!command) {
        write_refusal(z.io, "INVALID INPUT " + std::string(1, c));
        return;
    }
    // "R 1 2 1000": the entry reads the rest of the line first, as if it
    // came on the next one; a rest that is no number is refused as a typo.
    // The logfile holds the letter and the entry line, each on its own.
    if (command->entry) read_numbers_from(z, line.substr(1));
    command->run(z);
    if (command->screen_pause) {
        wait_or_interrupt(z.io, 3000);
        wait_or_interrupt(z.io, 100);
    }
}

void stop_command(Zest& z) {
    write_line(z.io, "STOP ");
    write_line(z.io, "exiting the program");
    z.action = action_stop;
}

void analyze_command(Zest& z) {
    write_line(z.io, "ANALYZE ");
    z.action = action_analyze;
}

void restart_command(Zest& z) {
    write_line(z.io, "CLEAR and RESTART ");
    z.action = action_restart;
}

} // namespace zest
