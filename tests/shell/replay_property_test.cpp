// Random sessions of every element kind, values typed with up to 17 digits
// or with SPICE's scales, elements and their numbers on one line or on two,
// slips and refusals, a G of a second file and F given after some entries:
// each logfile, replayed in a fresh session, leaves the circuit, the settings
// and the analysis of the session that wrote it, bit for bit, and the
// replay's own logfile is the logfile it replayed, byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "../../fuzz/fuzz_session.h"
#include "support/session.h"

namespace zest::testing {
namespace {

class SessionMaker {
  public:
    explicit SessionMaker(unsigned seed) : rng_(seed) {}

    // A keyboard and a command file "a", as the fuzzer takes them, and the
    // number of keyboard lines before F.
    struct Made {
        std::string input;
        std::size_t lines_before_log = 0;
    };

    Made make() {
        lines_.clear();
        for (int n = below(4); n > 0; --n) element(lines_);
        const std::size_t before_log = lines_.size();
        for (int n = 1 + below(4); n > 0; --n) {
            switch (below(6)) {
            case 0: modify(lines_); break;
            case 1: lines_.insert(lines_.end(), {"G", fuzzing::command_file}); break;
            case 2: lines_.push_back(below(2) ? "V" : "D"); break;
            default: element(lines_); break;
            }
        }
        if (below(3) == 0) modify(lines_);
        lines_.push_back("N");
        lines_.push_back("P");
        std::vector<std::string> file;
        for (int n = below(4); n > 0; --n) element(file);
        if (below(2)) modify(file);
        std::string input;
        for (const auto& line : lines_) input += line + "\n";
        input += '\0';
        for (const auto& line : file) input += line + "\r\n";
        return {input, before_log};
    }

  private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    std::string node() {
        if (below(40) == 0) return below(2) ? "21" : "-1"; // refused
        return std::to_string(below(6));
    }

    // A value as a user types it: short, pasted with 17 digits, with one of
    // SPICE's scales and perhaps a unit ("4.7k", "100nF"), or a typo.
    std::string value(double low, double high) {
        const double v =
            std::exp(std::uniform_real_distribution<double>(std::log(low), std::log(high))(rng_));
        char text[40];
        switch (below(5)) {
        case 0: std::snprintf(text, sizeof text, "%.3g", v); break;
        case 1: std::snprintf(text, sizeof text, "%.12g", v); break;
        case 2: return scaled(v);
        default: std::snprintf(text, sizeof text, "%.17g", v); break;
        }
        if (below(60) == 0) return std::string(text) + "k7"; // a typo: a digit after the scale
        return text;
    }

    // The value with the largest scale not above it, as "4.7k" or "10uF".
    std::string scaled(double v) {
        static constexpr struct {
            const char* name;
            double size;
        } scales[] = {{"f", 1e-15}, {"P", 1e-12}, {"n", 1e-9}, {"u", 1e-6}, {"m", 1e-3},
                      {"", 1},      {"K", 1e3},   {"meg", 1e6}, {"g", 1e9}};
        std::size_t k = 0;
        while (k + 1 < std::size(scales) && scales[k + 1].size <= v) ++k;
        char text[40];
        std::snprintf(text, sizeof text, below(2) ? "%.3g%s" : "%.6g%s", v / scales[k].size,
                      scales[k].name);
        return std::string(text) + (scales[k].name[0] != '\0' && below(3) == 0 ? "Ohm" : "");
    }

    // An element: its letter on a line and its numbers on the next, or
    // both on one line ("R 1 2 4.7k").
    void element(std::vector<std::string>& out) {
        std::vector<std::string> entry;
        element_lines(entry);
        if (below(3) == 0)
            out.push_back(entry[0] + " " + entry[1]);
        else
            out.insert(out.end(), entry.begin(), entry.end());
    }

    void element_lines(std::vector<std::string>& out) {
        auto nodes = [&](int count) {
            std::string s;
            for (int k = 0; k < count; ++k) s += node() + " ";
            return s;
        };
        switch (below(10)) {
        case 0: out.insert(out.end(), {"R", nodes(2) + value(1, 1e6)}); break;
        case 1: out.insert(out.end(), {"c", nodes(2) + value(1e-12, 1e-3)}); break;
        case 2: out.insert(out.end(), {"L", nodes(2) + value(1e-9, 1)}); break;
        case 3:
            out.insert(out.end(), {"T", nodes(4) + value(1e-6, 1) + " " + value(0.1, 10) + " " +
                                            value(0.01, 0.99)});
            break;
        case 4:
            out.insert(out.end(), {"A", nodes(4) + value(10, 1e6) + " " + value(1, 1e3) + " " +
                                            value(1, 1e5)});
            break;
        case 5: out.insert(out.end(), {"Q", nodes(3) + value(10, 500) + " " + value(1, 100)}); break;
        case 6: out.insert(out.end(), {"J", nodes(3) + value(1e-4, 1e-1)}); break;
        case 7:
            out.insert(out.end(), {"X", nodes(4) + value(10, 200) + " " + value(1e4, 1e8)});
            break;
        case 8: out.insert(out.end(), {"S", nodes(2) + value(10, 200) + " " + value(1e4, 1e8)}); break;
        default: out.insert(out.end(), {"o", nodes(2) + value(10, 200) + " " + value(1e4, 1e8)}); break;
        }
    }

    // A MODIFY dialogue of a few turns; its sweeps stay short.
    void modify(std::vector<std::string>& out) {
        out.push_back("M");
        for (int n = 1 + below(4); n > 0; --n) {
            switch (below(10)) {
            case 0: out.insert(out.end(), {"in", node()}); break;
            case 1: out.insert(out.end(), {"out", std::to_string(below(8))}); break;
            case 2: out.insert(out.end(), {"fmin", value(1, 1e4)}); break;
            case 3: out.insert(out.end(), {"fmax", value(1e3, 1e6)}); break;
            case 4: out.insert(out.end(), {"fstp", value(1, 8)}); break;
            case 5: out.insert(out.end(), {"disp", below(2) ? "prn" : "plt"}); break;
            case 6: out.insert(out.end(), {"ysca", below(2) ? "lin" : "db"}); break;
            case 7: out.insert(out.end(), {"ymax", value(1, 100)}); break;
            case 8: out.insert(out.end(), {"ymin", "-" + value(1, 100)}); break;
            default: out.insert(out.end(), {"width", std::to_string(40 + below(100))}); break;
            }
        }
        out.push_back("none");
    }

    std::mt19937 rng_;
    std::vector<std::string> lines_;
};

TEST(ReplayProperty, random_sessions_replay_from_their_logfiles_bit_for_bit) {
    TempFolder folder;
    SessionMaker maker(20261220);
    int compared = 0;
    for (int k = 0; k < 3000; ++k) {
        const auto made = maker.make();
        bool both_logged = false;
        const std::string differs = fuzzing::replay_difference(made.input, folder.path(),
                                                               made.lines_before_log, &both_logged);
        ASSERT_EQ(differs, "") << "session " << k << ":\n" << made.input;
        compared += both_logged ? 1 : 0;
    }
    // Every session ends with its N, so each has a logfile to compare.
    EXPECT_EQ(compared, 3000);
}

} // namespace
} // namespace zest::testing
