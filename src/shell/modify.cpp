#include "shell/modify.h"

#include "circuit/store.h"
#include "output/format.h"
#include "output/view_defaults.h"
#include "platform/failure.h"
#include "platform/console.h"
#include "shell/echo.h"
#include "shell/input.h"
#include "shell/settings.h"

namespace zest {

namespace {

constexpr std::size_t word_capacity = 4;

enum Keyword {
    kw_in = 1, kw_out = 4, kw_com = 8, kw_fmax = 12, kw_fmin = 17, kw_fsca = 22, kw_fstp = 27,
    kw_disp = 37, kw_ysca = 42, kw_ymax = 47, kw_ymin = 52, kw_width = 57, kw_none = 63, kw_ext = 68
};
enum Value { val_lin = 1, val_log = 5, val_plt = 9, val_prn = 13, val_db = 17 };

std::string refusal(std::string_view text) { return std::string(text) + std::string(two_bells); }

std::string word_from_current(Zest& z) { return read_word(z, word_capacity, Source::current); }

// Asks until the answer is one of the two values; every attempt is echoed.
bool ask_choice(Zest& z, std::string_view prompt, int when_true, int when_false) {
    for (;;) {
        write_line(z.io, prompt);
        const std::string answer = word_from_current(z);
        set_echoline(z, answer);
        const int q = position(keyword_of(answer), value_keywords);
        if (q == when_true) return true;
        if (q == when_false) return false;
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
            write_line(z.io, refusal(bad.message));
        }
    }
}

template <typename Prompt> std::int16_t ask_int(Zest& z, Prompt prompt) {
    const std::int16_t value = ask_number(z, prompt, read_int);
    set_echoline(z, format_int(value, 0));
    return value;
}

template <typename Prompt> Real ask_real(Zest& z, Prompt prompt) {
    const Real value = ask_number(z, prompt, read_real);
    set_echoline(z, format_logged(value));
    return value;
}

// A node of the analysis: echoed as read, stored only when it can be a node
// of a circuit.
void ask_node(Zest& z, std::string_view prompt, std::string_view name, NodeNumber& node) {
    const std::int16_t value = ask_int(z, [&] { write_line(z.io, prompt); });
    if (value < 1 || value > max_node)
        write_line(z.io, refusal("invalid entry, " + std::string(name) + " not changed"));
    else
        node = static_cast<NodeNumber>(value);
}

// A dialogue cut short by the end of its input is closed in the logfile, so
// that a replay leaves it where the session did.
void close_logged_dialogue(Zest& z) {
    discard_log(z);
    if (!z.settings.logging) return;
    z.log_pending.push_back("none");
    commit_log(z);
}

std::string_view gain_unit(const Settings& s) { return s.ysca ? "in decibels" : "in volts per volt"; }

} // namespace

std::string keyword_of(std::string_view word) {
    std::string result;
    for (char ch : word) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        if ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z')) result += ch;
    }
    return result;
}

int position(std::string_view text, std::string_view list) {
    const auto at = list.find(text);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

namespace {

// One turn: a parameter word and its answer.
void modify_turn(Zest& z, bool& done) {
    Settings& s = z.settings;
    std::string word;
    if (!s.scripting) {
        view_defaults(z);
        write_text(z.io, "parameter to change ? NONE to exit  >>");
        word = word_from_current(z);
    } else {
        // No screen from a command file, but fdel is derived at the same
        // point, so a replay sweeps with the steps its session had.
        apply_fdel_rule(s);
        word = word_from_current(z);
        wait_ms(z.io, 100);
    }
    set_echoline(z, word);
    const std::string key = keyword_of(word);
    const auto line_prompt = [&z](std::string_view text) { return [&z, text] { write_line(z.io, text); }; };
    // "enter new maximum gain " or "minimum", then the unit of the scale.
    const auto gain_prompt = [&z, &s](std::string_view which) {
        return [&z, &s, which] {
            write_text(z.io, "enter new " + std::string(which) + " gain ");
            write_line(z.io, gain_unit(s));
        };
    };

    switch (position(key, parameter_keywords)) {
    case kw_in:
        ask_node(z, "enter new input node number", "IN", s.innode);
        break;
    case kw_out:
        ask_node(z, "enter new output node number", "OUT", s.outnode);
        break;
    case kw_com:
        write_line(z.io, "common node number can not be changed");
        break;
    case kw_fmax:
        s.fmax = ask_real(z, line_prompt("enter new stop frequency in hertz"));
        break;
    case kw_fmin:
        s.fmin = ask_real(z, line_prompt("enter new start frequency in hertz"));
        if (s.fmin < 1e-6) s.fmin = 1e-6;
        break;
    case kw_fsca:
        s.fsca = ask_choice(z, "enter desired frequency scale  lin/log", val_log, val_lin);
        break;
    case kw_fstp: {
        const Real v = ask_real(z, line_prompt(s.fsca ? "enter desired frequency points per decade"
                                                      : "enter desired frequency spacing in Hz."));
        if (v < 1e-6)
            write_line(z.io, refusal("invalid entry, FSTP not changed"));
        else
            s.fstp = v;
        break;
    }
    case kw_disp:
        s.disp = ask_choice(z, "enter new destination for output  >>prn/plt", val_plt, val_prn);
        break;
    case kw_ysca:
        s.ysca = ask_choice(z, "enter desired gain display  >>lin/db", val_db, val_lin);
        break;
    case kw_ymax: {
        const Real v = ask_real(z, gain_prompt("maximum"));
        if (v > s.ymin)
            s.ymax = v;
        else
            write_line(z.io, refusal("invalid entry, YMAX not changed"));
        break;
    }
    case kw_ymin: {
        const Real v = ask_real(z, gain_prompt("minimum"));
        if (v < s.ymax)
            s.ymin = v;
        else
            write_line(z.io, refusal("invalid entry, YMIN not changed"));
        break;
    }
    case kw_width: {
        const std::int16_t width =
            ask_number(z, [&z] { write_text(z.io, "enter display width in columns "); }, read_int);
        apply_width(s, width);
        set_echoline(z, format_int(s.width, 0));
        break;
    }
    case kw_none:
        done = true;
        break;
    case kw_ext:
        s.ext = !s.ext;
        break;
    default:
        write_line(z.io, refusal("invalid input" + key));
        break;
    }
}

} // namespace

void modify_defaults(Zest& z) {
    try {
        // Each turn, its word and the answer that ends it, is logged whole.
        for (bool done = false; !done;) {
            modify_turn(z, done);
            commit_log(z);
        }
    } catch (const CommandFileEnded&) {
        close_logged_dialogue(z);
        throw;
    } catch (const KeyboardEnded&) {
        close_logged_dialogue(z);
        throw;
    }
}

} // namespace zest
