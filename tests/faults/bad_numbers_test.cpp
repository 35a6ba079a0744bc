// Malformed numbers at every kind of number read, typed and replayed: a
// typed entry is refused whole, a typed answer is asked again, and a command
// file ends there; the session and its circuit go on, and the logfile holds
// only complete commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/session.h"

namespace zest::testing {
namespace {

enum class Kind { integer, real };

// One number read, reached by `lines`; the text BAD in the last line stands
// for the malformed number. The first `logged` lines are complete commands
// that stay in the logfile; an element entry is logged only whole, so none of
// its lines are.
struct Read {
    const char* what;
    Kind kind;
    std::vector<std::string> lines;
    std::size_t logged;
    bool entry() const { return lines.front() != "M"; }
};

const std::vector<Read>& reads() {
    static const std::vector<Read> all = {
        {"first node of a resistor", Kind::integer, {"R", "BAD 2 100"}, 0},
        {"fourth node of a transformer", Kind::integer, {"T", "1 2 3 BAD 1e-3 2 0.9"}, 0},
        {"third node of a FET", Kind::integer, {"J", "1 0", "BAD 5e-3"}, 0},
        {"value of a resistor", Kind::real, {"R", "1 2 BAD"}, 0},
        {"value of a capacitor on its own line", Kind::real, {"C", "1 0", "BAD"}, 0},
        {"third value of an op-amp", Kind::real, {"A", "1 0 2 0 1e5 75 BAD"}, 0},
        {"second value of a stub", Kind::real, {"S", "1 0 50 BAD"}, 0},
        {"input node answer", Kind::integer, {"M", "in", "BAD"}, 1},
        {"output node answer", Kind::integer, {"M", "out", "BAD"}, 1},
        {"width answer", Kind::integer, {"M", "wid", "BAD"}, 1},
        {"fmax answer", Kind::real, {"M", "fmax", "BAD"}, 1},
        {"fmin answer", Kind::real, {"M", "fmin", "BAD"}, 1},
        {"fstp answer", Kind::real, {"M", "fstp", "BAD"}, 1},
        {"ymax answer", Kind::real, {"M", "ymax", "BAD"}, 1},
        {"ymin answer after a good one",
         Kind::real,
         {"M", "ymin", "-1.0000000000E+01", "ymin", "BAD"},
         3},
    };
    return all;
}

// Malformed at any number read.
// A scale does not make a number of what is not one ("4k7", "1k-"); the
// micro sign is taken only as UTF-8 writes it, not as the byte 0xb5 alone.
const std::vector<std::string> malformed_anywhere = {
    "inf", "-inf", "nan", "NaN", "0x10", "1,5", "--1", "+-1", "+", "-", "abc", "1.2.3",
    "1..2", "1-", "\xff", "1\xb5", "\xef\xbc\x91", "4k7", "1k-", "1k.5", "k", "meg",
};
// Malformed only as an integer: a node number or a count has no scale.
const std::vector<std::string> malformed_integer = {
    "1.5", "2.", "1e3", "32768", "-32769", "70000", "99999999999999999999", "1k", "2meg", "1e",
};
// Malformed only as a real.
const std::vector<std::string> malformed_real = {
    "1e999", "-1e999", "1.8e308", ".", "e5", "1e+", "1e3.5", "0x1p3", "1e308k", "1e-999",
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

std::vector<std::string> first(const std::vector<std::string>& lines, std::size_t n) {
    return {lines.begin(), lines.begin() + std::ptrdiff_t(n)};
}

void expect_nothing_entered(const SessionResult& r) {
    EXPECT_EQ(r.status, 0);
    const Circuit& c = r.state->circuit;
    EXPECT_EQ(c.gmat, NodeMatrix{});
    EXPECT_EQ(c.cmat, NodeMatrix{});
    EXPECT_EQ(c.lmat, NodeMatrix{});
    EXPECT_EQ(c.nextline, 1);
    EXPECT_EQ(r.state->settings.highnode, 1);
}

// What is left after the refusal of a typed answer: the same question again,
// answered with 5, then the dialogue closed.
std::string logged_answer(Kind kind) { return kind == Kind::integer ? "5" : " 5.0000000000E+00"; }

TEST(BadNumbers, typed_entry_is_refused_whole_and_a_typed_answer_asked_again) {
    for (const Read& read : reads()) {
        for (const std::string& form : forms_for(read.kind)) {
            SCOPED_TRACE(std::string(read.what) + ": " + form);
            const auto lines = with_form(read.lines, form);
            const std::string after = read.entry() ? "M\nnone\nP\n" : "5\nnone\nP\n";
            const auto r = run_session("F\nlog.scr\n" + joined(lines, "\n") + after);
            expect_nothing_entered(r);
            auto logged = first(lines, read.logged);
            if (read.entry()) {
                EXPECT_NE(r.screen.find("invalid number " + form + ", entry ignored\a\a\nENTER ELEMENT"),
                          std::string::npos);
                logged.insert(logged.end(), {"M", "none", "P"});
            } else {
                const std::string refusal = "invalid number " + form + "\a\a\n";
                const auto at = r.screen.find(refusal);
                ASSERT_NE(at, std::string::npos);
                // The same question again, before the menu comes back.
                const auto line_start = r.screen.rfind('\n', at) + 1;
                std::string question = r.screen.substr(line_start, at - line_start);
                const std::string_view parameter_prompt = "parameter to change ? NONE to exit  >>";
                if (question.starts_with(parameter_prompt)) question.erase(0, parameter_prompt.size());
                EXPECT_NE(r.screen.find(refusal + question, at), std::string::npos) << question;
                logged.insert(logged.end(), {lines[lines.size() - 2], logged_answer(read.kind), "none", "P"});
            }
            EXPECT_EQ(file_lines(r.file("log.scr")), logged);
        }
    }
}

TEST(BadNumbers, replayed_end_the_command_file_and_the_keyboard_goes_on) {
    for (const Read& read : reads()) {
        for (const std::string& form : forms_for(read.kind)) {
            SCOPED_TRACE(std::string(read.what) + ": " + form);
            const auto lines = with_form(read.lines, form);
            const auto r = run_session("F\nlog.scr\nG\nbad.scr\nM\nnone\nP\n",
                                       {{"bad.scr", joined(lines, "\r\n") + "R\r\n1 0 50\r\nP\r\n"}});
            expect_nothing_entered(r);
            EXPECT_NE(r.screen.find("invalid number " + form + "\a\a\nend of command file\n"),
                      std::string::npos);
            std::vector<std::string> logged;
            const auto before = first(lines, read.logged);
            logged.insert(logged.end(), before.begin(), before.end());
            // A dialogue left unfinished is closed, so the logfile replays.
            if (!read.entry()) logged.push_back("none");
            logged.insert(logged.end(), {"M", "none", "P"});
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
