#include "shell/modify.h"

#include <array>

#include "circuit/store.h"
#include "forms/format.h"
#include "output/view_defaults.h"
#include "platform/console.h"
#include "platform/failure.h"
#include "session/echo.h"
#include "session/input.h"
#include "session/settings.h"

namespace zest {

std::string keyword_of(std::string_view word) {
    std::string result;
    for (char ch : word) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        if ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z')) result += ch;
    }
    return result;
}

namespace {

// The position of a whole keyword of the list: it must stand there between
// slashes, or the table below would name a keyword the list does not hold.
constexpr int keyword_position(std::string_view keyword, std::string_view list) {
    const int at = position(keyword, list);
    const auto end = static_cast<std::size_t>(at - 1) + keyword.size();
    if (at == 0 || (at > 1 && list[static_cast<std::size_t>(at - 2)] != '/') ||
        (end < list.size() && list[end] != '/'))
        throw "not a keyword of the list";
    return at;
}

std::string word_from_current(Zest& z) { return read_word(z, word_capacity, Source::current); }

// Asks until the answer is one of the two values; every attempt is echoed.
bool ask_choice(Zest& z, std::string_view prompt, std::string_view when_true,
                std::string_view when_false) {
    for (;;) {
        write_line(z.io, prompt);
        const std::string answer = word_from_current(z);
        set_echoline(z, answer);
        const int q = position(keyword_of(answer), value_keywords);
        if (q == position(when_true, value_keywords)) return true;
        if (q == position(when_false, value_keywords)) return false;
    }
}

// A number answer: the prompt, then the number. A malformed number typed at
// the keyboard is refused and the same question asked again, so that only a
// well-formed answer is echoed and logged.
template <typename Number, typename Prompt>
Number ask_number(Zest& z, Prompt prompt, Number (*read)(Zest&)) {
    for (;;) {
        prompt();
        try {
            const Number value = read(z);
            skip_line(z);
            return value;
        } catch (const RefusedNumber& bad) {
            skip_line(z);
            write_refusal(z.io, bad.message);
        }
    }
}

std::int16_t ask_int(Zest& z, std::string_view prompt) {
    const std::int16_t value = ask_number(z, [&] { write_line(z.io, prompt); }, read_int);
    set_echoline(z, format_int(value, 0));
    return value;
}

template <typename Prompt> Real ask_real_after(Zest& z, Prompt prompt) {
    const Real value = ask_number(z, prompt, read_real);
    set_echoline(z, format_logged(value));
    return value;
}

Real ask_real(Zest& z, std::string_view prompt) {
    return ask_real_after(z, [&] { write_line(z.io, prompt); });
}

// "enter new maximum gain " or "minimum", then the unit of the scale.
Real ask_gain(Zest& z, std::string_view which) {
    return ask_real_after(z, [&] {
        write_text(z.io, "enter new " + std::string(which) + " gain ");
        write_line(z.io, z.settings.ysca ? "in decibels" : "in volts per volt");
    });
}

// A value is stored when it passes its test; otherwise the refusal names it.
void store_if(Zest& z, bool passes, Real value, Real& field, std::string_view name) {
    if (passes)
        field = value;
    else
        write_refusal(z.io, "invalid entry, " + std::string(name) + " not changed");
}

// A node of the analysis: echoed as read, stored only when it can be a node
// of a circuit.
void ask_node(Zest& z, std::string_view prompt, std::string_view name, NodeNumber& node) {
    const std::int16_t value = ask_int(z, prompt);
    if (value < 1 || value > max_node)
        write_refusal(z.io, "invalid entry, " + std::string(name) + " not changed");
    else
        node = static_cast<NodeNumber>(value);
}

// The answer of each keyword; true ends the dialogue.
bool change_in(Zest& z) {
    ask_node(z, "enter new input node number", "IN", z.settings.innode);
    return false;
}
bool change_out(Zest& z) {
    ask_node(z, "enter new output node number", "OUT", z.settings.outnode);
    return false;
}
bool refuse_common(Zest& z) {
    write_line(z.io, "common node number can not be changed");
    return false;
}
bool change_fmax(Zest& z) {
    z.settings.fmax = ask_real(z, "enter new stop frequency in hertz");
    return false;
}
bool change_fmin(Zest& z) {
    Settings& s = z.settings;
    s.fmin = ask_real(z, "enter new start frequency in hertz");
    if (s.fmin < 1e-6) s.fmin = 1e-6;
    return false;
}
bool change_fsca(Zest& z) {
    z.settings.fsca = ask_choice(z, "enter desired frequency scale  lin/log", "log", "lin");
    return false;
}
bool change_fstp(Zest& z) {
    Settings& s = z.settings;
    const Real v = ask_real(z, s.fsca ? "enter desired frequency points per decade"
                                      : "enter desired frequency spacing in Hz.");
    store_if(z, !(v < 1e-6), v, s.fstp, "FSTP");
    return false;
}
bool change_disp(Zest& z) {
    z.settings.disp = ask_choice(z, "enter new destination for output  >>prn/plt", "plt", "prn");
    return false;
}
bool change_ysca(Zest& z) {
    z.settings.ysca = ask_choice(z, "enter desired gain display  >>lin/db", "db", "lin");
    return false;
}
bool change_ymax(Zest& z) {
    Settings& s = z.settings;
    const Real v = ask_gain(z, "maximum");
    store_if(z, v > s.ymin, v, s.ymax, "YMAX");
    return false;
}
bool change_ymin(Zest& z) {
    Settings& s = z.settings;
    const Real v = ask_gain(z, "minimum");
    store_if(z, v < s.ymax, v, s.ymin, "YMIN");
    return false;
}
bool change_width(Zest& z) {
    const std::int16_t width = ask_number(
        z, [&z] { write_text(z.io, "enter display width in columns "); }, read_int);
    apply_width(z.settings, width);
    set_echoline(z, format_int(z.settings.width, 0));
    return false;
}
bool finish(Zest&) { return true; }
bool toggle_ext(Zest& z) {
    z.settings.ext = !z.settings.ext;
    return false;
}

struct Parameter {
    std::string_view keyword;
    bool (*change)(Zest&);
};

// Keyword to answer. fdel is a keyword of the list that is derived, not
// changed: it is refused as any other word is.
constexpr std::array<Parameter, 14> parameters{{
    {"in", change_in},
    {"out", change_out},
    {"com", refuse_common},
    {"fmax", change_fmax},
    {"fmin", change_fmin},
    {"fsca", change_fsca},
    {"fstp", change_fstp},
    {"disp", change_disp},
    {"ysca", change_ysca},
    {"ymax", change_ymax},
    {"ymin", change_ymin},
    {"width", change_width},
    {"none", finish},
    {"ext", toggle_ext},
}};

// Each keyword's place in the list, worked out and checked as the program
// is compiled.
constexpr std::array<int, parameters.size()> parameter_positions = [] {
    std::array<int, parameters.size()> at{};
    for (std::size_t i = 0; i < parameters.size(); ++i)
        at[i] = keyword_position(parameters[i].keyword, parameter_keywords);
    return at;
}();
static_assert(keyword_position("fdel", parameter_keywords) > 0);
static_assert(keyword_position("lin", value_keywords) == 1 &&
              keyword_position("db", value_keywords) == 17);

// The parameter word of a turn: from the keyboard after the settings
// screen; from a command file with no screen, but fdel derived at the same
// point, so a replay sweeps with the steps its session had.
std::string read_parameter_word(Zest& z) {
    if (!z.settings.scripting) {
        view_defaults(z);
        write_text(z.io, "parameter to change ? NONE to exit  >>");
        return word_from_current(z);
    }
    apply_fdel_rule(z.settings);
    std::string word = word_from_current(z);
    wait_or_interrupt(z.io, 100);
    return word;
}

// One turn: a parameter word and its answer. True when it ends the dialogue.
bool modify_turn(Zest& z) {
    const std::string word = read_parameter_word(z);
    set_echoline(z, word);
    const std::string key = keyword_of(word);
    const int at = position(key, parameter_keywords);
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameter_positions[i] == at) return parameters[i].change(z);
    write_refusal(z.io, "invalid input" + key);
    return false;
}

} // namespace

void modify_defaults(Zest& z) {
    // Each turn, its word and the answer that ends it, is logged whole. A
    // dialogue cut short by the end of its input is closed in the logfile,
    // so that a replay leaves it where the session did.
    try {
        for (bool done = false; !done;) log_step(z, [&] { done = modify_turn(z); });
    } catch (const CommandFileEnded&) {
        log_step(z, [&z] { log_line(z, "none"); });
        throw;
    } catch (const KeyboardEnded&) {
        log_step(z, [&z] { log_line(z, "none"); });
        throw;
    } catch (const Interrupted&) {
        // Ctrl-C ends the dialogue as "none" would: the turns before it stay.
        log_step(z, [&z] { log_line(z, "none"); });
        throw;
    }
}

} // namespace zest
