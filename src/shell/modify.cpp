#include "shell/modify.h"

#include "output/format.h"
#include "output/view_defaults.h"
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

std::int16_t ask_int(Zest& z) {
    const std::int16_t value = read_int(z);
    skip_line(z);
    return value;
}

Real ask_real(Zest& z) {
    const Real value = read_real(z);
    skip_line(z);
    set_echoline(z, format_sci(value, 17));
    return value;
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

void modify_defaults(Zest& z) {
    Settings& s = z.settings;
    for (bool done = false; !done;) {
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

        switch (position(key, parameter_keywords)) {
        case kw_in:
            write_line(z.io, "enter new input node number");
            s.innode = static_cast<NodeNumber>(ask_int(z));
            set_echoline(z, format_int(s.innode, 0));
            break;
        case kw_out:
            write_line(z.io, "enter new output node number");
            s.outnode = static_cast<NodeNumber>(ask_int(z));
            set_echoline(z, format_int(s.outnode, 0));
            break;
        case kw_com:
            write_line(z.io, "common node number can not be changed");
            break;
        case kw_fmax:
            write_line(z.io, "enter new stop frequency in hertz");
            s.fmax = ask_real(z);
            break;
        case kw_fmin:
            write_line(z.io, "enter new start frequency in hertz");
            s.fmin = ask_real(z);
            if (s.fmin < 1e-6) s.fmin = 1e-6;
            break;
        case kw_fsca:
            s.fsca = ask_choice(z, "enter desired frequency scale  lin/log", val_log, val_lin);
            break;
        case kw_fstp: {
            write_line(z.io, s.fsca ? "enter desired frequency points per decade"
                                    : "enter desired frequency spacing in Hz.");
            const Real v = ask_real(z);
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
            write_text(z.io, "enter new maximum gain ");
            write_line(z.io, gain_unit(s));
            const Real v = ask_real(z);
            if (v > s.ymin)
                s.ymax = v;
            else
                write_line(z.io, refusal("invalid entry, YMAX not changed"));
            break;
        }
        case kw_ymin: {
            write_text(z.io, "enter new minimum gain ");
            write_line(z.io, gain_unit(s));
            const Real v = ask_real(z);
            if (v < s.ymax)
                s.ymin = v;
            else
                write_line(z.io, refusal("invalid entry, YMIN not changed"));
            break;
        }
        case kw_width:
            write_text(z.io, "enter display width in columns ");
            apply_width(s, ask_int(z));
            set_echoline(z, format_int(s.width, 0));
            break;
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
}

} // namespace zest
