// One whole session played in-process from a fuzzer input, with bounds that
// keep every session short. Shared by the libFuzzer target and by the test
// that replays the seed corpus, so both play an input the same way.
//
// An input is a keyboard transcript, then a NUL byte, then the text of a
// command file; without a NUL it is all keyboard and no command file exists.
// The command file is written into the session's folder as `command_file`,
// so "G", then that name, loads it.
//
// Bounds, none of which changes what the program does:
// - inputs above max_input bytes are not played;
// - the screen takes at most max_screen_bytes and then fails like a full disk;
// - a session may wait at most max_long_pauses times for a screen to be read
//   (the 3000 ms pauses: after VIEW, DUMP, every 24th row and the end of a
//   sweep); the next one makes the screen fail.
// A session that meets a bound ends through the program's own rule for a
// screen that can no longer be written (code 101). A sweep never writes more
// than 24 rows between two of those pauses, so a session computes at most
// 24 * (max_long_pauses + 1) points however its settings stretch a sweep.
//
// File names are typed at the keyboard only; there every "/" becomes "_", so
// no session reaches a file outside its folder.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/sweep_point.h"
#include "forms/format.h"
#include "platform/platform.h"
#include "session/input.h"
#include "session/zest.h"
#include "shell/main_loop.h"
#include "support/screen_buffer.h"

namespace zest::fuzzing {

constexpr std::size_t max_input = 4096;
constexpr std::size_t max_screen_bytes = std::size_t{4} << 20;
constexpr int max_long_pauses = 16;
constexpr int long_pause_ms = 3000;
constexpr const char* command_file = "a";

struct Outcome {
    int status = -1;
    bool cut = false;            // a bound ended the session
    std::string screen;          // when kept
    std::unique_ptr<Zest> state; // what the session left; its platform is gone
};

// The keyboard part: every "/" becomes "_", so that no file name typed in a
// session reaches outside its folder.
inline std::string keyboard_of(std::string_view input) {
    std::string keyboard(input.substr(0, input.find('\0')));
    std::replace(keyboard.begin(), keyboard.end(), '/', '_');
    return keyboard;
}

// Empties `folder`, so that every input meets the same files whatever ran
// before it, and writes the command file of the input when it has one.
inline void prepare_folder(std::string_view input, const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(entry.path());
    if (const auto nul = input.find('\0'); nul != std::string_view::npos) {
        std::ofstream out(folder / command_file, std::ios::binary);
        const std::string_view text = input.substr(nul + 1);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
}

// Plays a keyboard in `folder` as it stands; `logging_ended`, when given, is
// told each time a logfile is closed, with whether a bound had cut the
// session by then.
inline Outcome play_keyboard(const std::string& keyboard_text, const std::filesystem::path& folder,
                             bool keep_screen,
                             std::function<void(const Zest&, bool cut)> logging_ended = {}) {
    std::istringstream keyboard(keyboard_text);
    // Unbuffered: the screen takes every write as it comes, so what it keeps
    // is all the session wrote up to the bound.
    using testing::ScreenBuffer;
    ScreenBuffer screen_buffer(keep_screen ? ScreenBuffer::Keep::text : ScreenBuffer::Keep::nothing,
                               ScreenBuffer::Buffering::unbuffered, max_screen_bytes);
    std::ostream screen(&screen_buffer);
    int long_pauses = 0;
    bool paused_out = false;
    Platform io{.keyboard = keyboard,
                .screen = screen,
                .pause =
                    [&](int ms) {
                        if (ms >= long_pause_ms && ++long_pauses > max_long_pauses) {
                            paused_out = true;
                            screen.setstate(std::ios::badbit);
                        }
                    },
                .folder = folder};
    Outcome outcome;
    outcome.state = std::make_unique<Zest>(io);
    if (logging_ended)
        outcome.state->logging_ended = [&](const Zest& z) {
            logging_ended(z, paused_out || screen_buffer.gone());
        };
    outcome.status = run_zest(*outcome.state);
    outcome.state->logging_ended = nullptr;
    outcome.cut = paused_out || screen_buffer.gone();
    outcome.screen = screen_buffer.shown_text();
    return outcome;
}

// Plays one input in `folder`, which is emptied first.
inline Outcome play(std::string_view input, const std::filesystem::path& folder,
                    bool keep_screen = true) {
    prepare_folder(input, folder);
    return play_keyboard(keyboard_of(input), folder, keep_screen);
}

// What a logfile records of a session: the circuit and the settings of the
// analysis when logging ended, the logfile itself, and a few points of the
// analysis those give.
struct Recorded {
    bool taken = false;
    bool cut = false; // a bound had cut the session before logging ended
    Circuit circuit;
    Settings settings;
    std::string logfile;
    std::vector<Cofactors> points;
};

// The cofactors at fmin and three points above it, when the analysis nodes
// are in the circuit (else N analyses nothing).
inline std::vector<Cofactors> points_of(Circuit circuit, const Settings& s) {
    std::vector<Cofactors> points;
    if (s.innode < 1 || s.outnode < 1 || s.innode > s.highnode || s.outnode > s.highnode)
        return points;
    SweepWork work;
    Real f = s.fmin;
    for (int i = 0; i < 4 && std::isfinite(f) && f > 0; ++i, f *= 10)
        points.push_back(sweep_point(circuit, nodes_of(s), work, two_pi * f));
    return points;
}

inline void record_first(Recorded& r, const Zest& z, bool cut, const std::filesystem::path& folder) {
    if (r.taken) return;
    r.taken = true;
    r.cut = cut;
    r.circuit = z.circuit;
    r.settings = z.settings;
    std::ifstream in(folder / z.logfile.name(), std::ios::binary);
    r.logfile.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    r.points = points_of(z.circuit, z.settings);
}

inline bool same_bits(Real a, Real b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Empty when the two records agree bit for bit; else what differs.
inline std::string difference(const Recorded& a, const Recorded& b) {
    const Circuit& x = a.circuit;
    const Circuit& y = b.circuit;
    for (int i = 0; i < node_slots; ++i)
        for (int j = 0; j < node_slots; ++j) {
            const auto ui = static_cast<std::size_t>(i), uj = static_cast<std::size_t>(j);
            if (!same_bits(x.gmat[ui][uj], y.gmat[ui][uj]) || !same_bits(x.cmat[ui][uj], y.cmat[ui][uj]) ||
                !same_bits(x.lmat[ui][uj], y.lmat[ui][uj]))
                return "matrices differ at " + std::to_string(i) + "," + std::to_string(j);
        }
    if (x.nextline != y.nextline) return "line count differs";
    // The records in use; those past them hold what earlier entries left
    // before a restart, which nothing reads.
    for (std::size_t k = 1; k < static_cast<std::size_t>(x.nextline) && k < x.linetab.size(); ++k) {
        const LineRecord& p = x.linetab[k];
        const LineRecord& q = y.linetab[k];
        // A stub's output nodes are what its slot held before: after a
        // restart, those of a line entered before it, which no logfile begun
        // after the restart can enter again. The analysis never reads them.
        const bool outputs_used = p.type == line_trans;
        if (p.type != q.type || p.sig_in != q.sig_in || p.shld_in != q.shld_in ||
            (outputs_used && (p.sig_out != q.sig_out || p.shld_out != q.shld_out)) ||
            !same_bits(p.qw_freq, q.qw_freq) || !same_bits(p.admittance, q.admittance))
            return "line record " + std::to_string(k) + " differs";
    }
    const Settings& s = a.settings;
    const Settings& t = b.settings;
    if (s.innode != t.innode || s.outnode != t.outnode || s.highnode != t.highnode)
        return "nodes differ";
    if (!same_bits(s.fmin, t.fmin) || !same_bits(s.fmax, t.fmax) || !same_bits(s.fstp, t.fstp) ||
        !same_bits(s.fdel, t.fdel) || !same_bits(s.ymax, t.ymax) || !same_bits(s.ymin, t.ymin))
        return "real settings differ";
    if (s.fsca != t.fsca || s.disp != t.disp || s.ysca != t.ysca || s.ext != t.ext ||
        s.width != t.width || s.plotwidth != t.plotwidth || s.tick != t.tick ||
        s.gridline != t.gridline || s.dotline != t.dotline)
        return "display settings differ";
    if (a.points.size() != b.points.size()) return "analysed points differ";
    for (std::size_t k = 0; k < a.points.size(); ++k) {
        const Cofactors& p = a.points[k];
        const Cofactors& q = b.points[k];
        if (!same_bits(p.nr, q.nr) || !same_bits(p.ni, q.ni) || !same_bits(p.dr, q.dr) ||
            !same_bits(p.di, q.di) || p.singular != q.singular)
            return "point " + std::to_string(k) + " of the analysis differs";
    }
    // What the replay logs is what it replayed: a replay of a replay is the
    // same session again. A logfile ended by the F that switched to another
    // is the one exception: its replay meets that F, which asks the keyboard
    // for a name, and logs no F of its own.
    const std::string_view log = a.logfile;
    const std::size_t last = log.size() < 3 ? 0 : log.rfind('\n', log.size() - 3) + 1;
    const std::string_view last_line = log.substr(last);
    const bool ends_at_f = last_line == "F\r\n" || last_line == "f\r\n";
    if (!ends_at_f && a.logfile != b.logfile) return "the replay's logfile is not the logfile it replayed";
    return {};
}

// The keyboard of an input with "F", `name` typed after its first `lines`
// lines (all of them when it has fewer): logging then begins part way
// through the session, as a user may begin it.
inline std::string keyboard_logged_from(std::string_view input, std::size_t lines,
                                        std::string_view name) {
    const std::string keyboard = keyboard_of(input);
    std::size_t at = 0;
    for (std::size_t k = 0; k < lines && at < keyboard.size(); ++k) {
        const auto end = keyboard.find('\n', at);
        at = end == std::string::npos ? keyboard.size() : end + 1;
    }
    std::string head = keyboard.substr(0, at);
    if (!head.empty() && head.back() != '\n') head += '\n';
    return head + "F\n" + std::string(name) + "\n" + keyboard.substr(at);
}

// The record-and-replay check. The session of `input` runs with a logfile
// formed after its first `lines` keyboard lines; its first logfile is then
// replayed in a fresh session (which logs too, so that both are compared
// where their logging ends), and the circuit, the settings and the analysis
// must be the same, bit for bit, and the two logfiles byte for byte. A logfile formed part way through begins
// with the session so far; a G is not logged, the lines it read are, so the
// replay needs no answer at the keyboard: it is given none, and a replay that
// asked for one would end there, short of its session. Empty when all agrees
// or when a bound cut a session before its logging ended.
inline std::string replay_difference(std::string_view input, const std::filesystem::path& folder,
                                     std::size_t lines = 0, bool* compared = nullptr) {
    constexpr const char* log_name = "rec.scr";
    prepare_folder(input, folder);
    Recorded typed;
    play_keyboard(keyboard_logged_from(input, lines, log_name), folder, false,
                  [&](const Zest& z, bool cut) { record_first(typed, z, cut, folder); });
    if (!typed.taken || typed.cut) return {};

    prepare_folder({}, folder);
    {
        std::ofstream out(folder / log_name, std::ios::binary);
        out << typed.logfile;
    }
    Recorded replayed;
    play_keyboard(std::string("F\nreplay.scr\nG\n") + log_name + "\n", folder, false,
                  [&](const Zest& z, bool cut) { record_first(replayed, z, cut, folder); });
    if (!replayed.taken || replayed.cut) return {};
    if (compared) *compared = true;
    return difference(typed, replayed);
}

// What must hold after any session, whatever its input: an exit status the
// program can give in-process, every file closed, and a node count that the
// matrices can hold. Empty when all holds, else what failed.
inline std::string broken_invariant(const Outcome& o) {
    const bool status_ok = o.status == 0 || (o.status == 101 && o.cut);
    if (!status_ok) return "exit status " + std::to_string(o.status);
    const Zest& z = *o.state;
    if (z.logfile.is_open() || z.printfile.is_open() || z.plotfile.is_open() ||
        z.command_file.is_open())
        return "a file was left open";
    if (z.settings.logging || z.settings.scripting) return "logging or command-file input left on";
    if (z.settings.highnode < 1 || z.settings.highnode > 20) return "highnode out of 1..20";
    if (z.circuit.nextline < 1 || z.circuit.nextline > 21) return "nextline out of 1..21";
    return {};
}

} // namespace zest::fuzzing
