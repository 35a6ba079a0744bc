// Malformed numbers at every kind of number read, typed and replayed: the
// session ends with code 106 and the line naming the text, and every file is
// closed with every line recorded before the failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/session.h"

namespace zest::testing {
namespace {

enum class Kind { integer, real };

// One number read, reached by `lines`; the text BAD in the last line stands
// for the malformed number. `logged` lines come before the failed read and
// are in the logfile.
struct Read {
    const char* what;
    Kind kind;
    std::vector<std::string> lines;
    std::size_t logged;
};

const std::vector<Read>& reads() {
    static const std::vector<Read> all = {
        {"first node of a resistor", Kind::integer, {"R", "BAD 2 100"}, 1},
        {"fourth node of a transformer", Kind::integer, {"T", "1 2 3 BAD 1e-3 2 0.9"}, 1},
        {"third node of a FET", Kind::integer, {"J", "1 0", "BAD 5e-3"}, 1},
        {"value of a resistor", Kind::real, {"R", "1 2 BAD"}, 1},
        {"value of a capacitor on its own line", Kind::real, {"C", "1 0", "BAD"}, 1},
        {"third value of an op-amp", Kind::real, {"A", "1 0 2 0 1e5 75 BAD"}, 1},
        {"second value of a stub", Kind::real, {"S", "1 0 50 BAD"}, 1},
        {"input node answer", Kind::integer, {"M", "in", "BAD"}, 2},
        {"output node answer", Kind::integer, {"M", "out", "BAD"}, 2},
        {"width answer", Kind::integer, {"M", "wid", "BAD"}, 2},
        {"fmax answer", Kind::real, {"M", "fmax", "BAD"}, 2},
        {"fmin answer", Kind::real, {"M", "fmin", "BAD"}, 2},
        {"fstp answer", Kind::real, {"M", "fstp", "BAD"}, 2},
        {"ymax answer", Kind::real, {"M", "ymax", "BAD"}, 2},
        {"ymin answer after a good one",
         Kind::real,
         {"M", "ymin", "-1.0000000000E+01", "ymin", "BAD"},
         4},
    };
    return all;
}

// Malformed at any number read.
const std::vector<std::string> malformed_anywhere = {
    "1k", "inf", "-inf", "nan",   "NaN", "0x10", "1,5",   "--1",          "+-1",
    "+",  "-",   "abc",  "1.2.3", "1-",  "\xff", "1\xb5", "\xef\xbc\x91",
};
// Malformed only as an integer.
const std::vector<std::string> malformed_integer = {
    "1.5", "2.", "1e3", "32768", "-32769", "70000", "99999999999999999999",
};
// Malformed only as a real.
const std::vector<std::string> malformed_real = {
    "1e999", "-1e999", "1.8e308", ".", "1e", "e5", "1e+", "1e3.5", "0x1p3",
};

std::vector<std::string> forms_for(Kind kind) {
    std::vector<std::string> forms = malformed_anywhere;
    const auto& extra = kind == Kind::integer ? malformed_integer : malformed_real;
    forms.insert(forms.end(), extra.begin(), extra.end());
    return forms;
}

std::vector<std::string> with_form(std::vector<std::string> lines, const std::string& form) {
    std::string& last = lines.back();
    last.replace(last.find("BAD"), 3, form);
    return lines;
}

std::string joined(const std::vector<std::string>& lines, std::string_view end) {
    std::string text;
    for (const auto& line : lines) text += line + std::string(end);
    return text;
}

void expect_failure_106(const SessionResult& r, const std::string& form) {
    EXPECT_EQ(r.status, 106);
    const auto lines = screen_lines(r.screen);
    ASSERT_FALSE(lines.empty());
    // The width prompt has no line end, so the failure may follow it on its line.
    const std::string failure = "invalid number " + form + " (code 106)";
    const std::string& last = lines.back();
    EXPECT_TRUE(last.size() >= failure.size() &&
                last.compare(last.size() - failure.size(), failure.size(), failure) == 0)
        << last;
    const Zest& z = *r.state;
    EXPECT_FALSE(z.logfile.is_open());
    EXPECT_FALSE(z.command_file.is_open());
    EXPECT_FALSE(z.printfile.is_open());
    EXPECT_FALSE(z.plotfile.is_open());
}

TEST(BadNumbers, typed_at_any_number_read_end_with_106_and_a_complete_logfile) {
    for (const Read& read : reads()) {
        for (const std::string& form : forms_for(read.kind)) {
            SCOPED_TRACE(std::string(read.what) + ": " + form);
            const auto lines = with_form(read.lines, form);
            const auto r = run_session("F\nlog.scr\n" + joined(lines, "\n") + "M\nnone\nP\n");
            expect_failure_106(r, form);
            const std::vector<std::string> logged(lines.begin(),
                                                  lines.begin() + std::ptrdiff_t(read.logged));
            EXPECT_EQ(file_lines(r.file("log.scr")), logged);
        }
    }
}

TEST(BadNumbers, replayed_at_any_number_read_end_with_106_and_a_complete_logfile) {
    for (const Read& read : reads()) {
        for (const std::string& form : forms_for(read.kind)) {
            SCOPED_TRACE(std::string(read.what) + ": " + form);
            const auto lines = with_form(read.lines, form);
            const auto r = run_session("F\nlog.scr\nG\nbad.scr\nM\nnone\nP\n",
                                       {{"bad.scr", joined(lines, "\r\n") + "P\r\n"}});
            expect_failure_106(r, form);
            std::vector<std::string> logged{"G"};
            logged.insert(logged.end(), lines.begin(), lines.begin() + std::ptrdiff_t(read.logged));
            EXPECT_EQ(file_lines(r.file("log.scr")), logged);
        }
    }
}

TEST(BadNumbers, well_formed_edges_are_taken) {
    // The forms next to the malformed ones: sign, bare point, exponent forms
    // and the ends of the 16-bit range.
    for (const char* width : {"32767", "-32768", "+80", "-0", "007"}) {
        SCOPED_TRACE(width);
        const auto r = run_session(std::string("M\nwidth\n") + width + "\nnone\nP\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.state->settings.width, std::stoi(width));
    }
    for (const char* fmax : {".5", "2.", "+1e3", "4.7E+03", "1E-3", "-0", "1e308", "4.9e-324"}) {
        SCOPED_TRACE(fmax);
        const auto r = run_session(std::string("M\nfmax\n") + fmax + "\nnone\nP\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.state->settings.fmax, std::strtod(fmax, nullptr));
    }
}

} // namespace
} // namespace zest::testing
