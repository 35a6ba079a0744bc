#include "shell/menu.h"

#include <array>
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

struct Command {
    char letter; // upper case
    void (*run)(Zest&);
    bool screen_pause; // 3000 ms then 100 ms afterwards, to read the screen
    // An element entry logs its letter together with its entry line, once
    // the numbers are read; every other letter is logged as it is read.
    bool entry;
};

// Letter to operation. The letter X enters a transmission line; the external
// file dump is switched by MODIFY's ext.
constexpr std::array<Command, 18> commands{{
    {'A', enter_opamp, false, true},
    {'B', restart_command, false, false},
    {'C', enter_capacitor, false, true},
    {'D', dump_circuit, true, false},
    {'F', open_logfile, false, false},
    {'G', get_script, false, false},
    {'J', enter_fet, false, true},
    {'L', enter_inductor, false, true},
    {'M', modify_defaults, false, false},
    {'N', analyze_command, false, false},
    {'O', enter_open_stub, false, true},
    {'P', stop_command, false, false},
    {'Q', enter_bipolar, false, true},
    {'R', enter_resistor, false, true},
    {'S', enter_shorted_stub, false, true},
    {'T', enter_transformer, false, true},
    {'V', view_defaults, true, false},
    {'X', enter_line, false, true},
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

} // namespace

void menu(Zest& z) {
    z.action = action_none;
    if (!z.settings.scripting) show_menu(z);
    const char c = read_char(z, Source::current);
    // An empty line is the command CR; it is recorded as an empty line so that
    // a replay meets the same single command.
    set_echoline(z, c == '\r' ? std::string() : std::string(1, c));
    if (z.settings.scripting) wait_ms(z.io, 100);

    const Command* command = command_for(c);
    if (!command || !command->entry) commit_log(z);
    if (!command) {
        write_refusal(z.io, "INVALID INPUT " + std::string(1, c));
        return;
    }
    command->run(z);
    if (command->screen_pause) {
        wait_ms(z.io, 3000);
        wait_ms(z.io, 100);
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
