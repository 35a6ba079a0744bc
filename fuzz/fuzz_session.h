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
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "shell/main_loop.h"
#include "shell/zest.h"

namespace zest::fuzzing {

constexpr std::size_t max_input = 4096;
constexpr std::size_t max_screen_bytes = std::size_t{4} << 20;
constexpr int max_long_pauses = 16;
constexpr int long_pause_ms = 3000;
constexpr const char* command_file = "a";

// A screen that takes at most `limit` bytes and then refuses more; it keeps
// the text only when asked to.
class BoundedScreen : public std::streambuf {
  public:
    BoundedScreen(std::size_t limit, bool keep) : left_(limit), keep_(keep) {}
    const std::string& text() const { return text_; }
    bool full() const { return full_; }

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        const std::size_t taken = std::min(left_, static_cast<std::size_t>(n));
        if (keep_) text_.append(s, taken);
        left_ -= taken;
        if (taken < static_cast<std::size_t>(n)) full_ = true;
        return static_cast<std::streamsize>(taken);
    }

  private:
    std::size_t left_;
    bool keep_;
    std::string text_;
    bool full_ = false;
};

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

// Plays one input in `folder`, which is emptied first, so that every input
// meets the same files whatever ran before it.
inline Outcome play(std::string_view input, const std::filesystem::path& folder,
                    bool keep_screen = true) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(entry.path());
    if (const auto nul = input.find('\0'); nul != std::string_view::npos) {
        std::ofstream out(folder / command_file, std::ios::binary);
        const std::string_view text = input.substr(nul + 1);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }

    std::istringstream keyboard(keyboard_of(input));
    BoundedScreen screen_buffer(max_screen_bytes, keep_screen);
    std::ostream screen(&screen_buffer);
    int long_pauses = 0;
    bool paused_out = false;
    Platform io{keyboard,
                screen,
                false,
                [&](int ms) {
                    if (ms >= long_pause_ms && ++long_pauses > max_long_pauses) {
                        paused_out = true;
                        screen.setstate(std::ios::badbit);
                    }
                },
                folder,
                nullptr};
    Outcome outcome;
    outcome.state = std::make_unique<Zest>(io);
    outcome.status = run_zest(*outcome.state);
    outcome.cut = paused_out || screen_buffer.full();
    outcome.screen = screen_buffer.text();
    return outcome;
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
