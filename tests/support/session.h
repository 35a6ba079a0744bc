// Plays a whole session in-process: the keyboard is a typed transcript, the
// screen a string behind a buffer, the pauses are recorded instead of waited
// (with what the screen showed at each), and files live in a fresh temporary
// folder.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "session/zest.h"
#include "support/screen_buffer.h"

namespace zest::testing {

// A fresh folder, removed with everything in it when the last owner goes.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// What the screen held when the program paused: all it had written, and how
// much of that a flush had put on the screen.
struct ScreenAtPause {
    std::size_t written = 0;
    std::size_t shown = 0;
};

struct SessionResult {
    int status = -1;
    std::string screen; // all that was written to it, shown or not
    std::vector<int> pauses;
    std::vector<ScreenAtPause> screen_at_pauses; // one for each of `pauses`
    std::string errors; // what went to the error stream
    std::shared_ptr<TempFolder> folder;
    std::unique_ptr<std::istringstream> keyboard;
    std::unique_ptr<ScreenBuffer> screen_buffer;  // the program's buffer and the screen behind it
    std::unique_ptr<std::ostream> program_screen; // what the program writes to
    std::unique_ptr<std::ostringstream> errors_stream;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Zest> state; // what the session left

    // Content of a file in the session's folder; empty when there is none.
    std::string file(const std::string& name) const;
    bool has_file(const std::string& name) const;
    // The screen after its last occurrence of `marker` (all of it when absent).
    std::string screen_after(std::string_view marker) const;
};

// Files to put into the folder before the session starts.
using FileMap = std::map<std::string, std::string>;

// What the program has done when it looks for a Ctrl-C: the pauses so far
// and all it has written to the screen.
struct Moment {
    const std::vector<int>& pauses;
    std::string_view screen;
};

// Ctrl-C: asked whenever the program looks for one (before every line it
// reads, after each row of a sweep, after each pause) while none is raised;
// true raises it. A raised Ctrl-C stays raised until the program has dealt
// with it, as on the real console.
using InterruptHook = std::function<bool(const Moment&)>;

// Ctrl-C once, the first time `when` holds.
InterruptHook ctrl_c_once(std::function<bool(const Moment&)> when);

// Ctrl-C once at each of `moments`, in turn: when the screen ends with the
// text given.
InterruptHook ctrl_c_when_screen_ends_with(std::vector<std::string> moments);

SessionResult run_session(std::string_view keyboard, const FileMap& files = {},
                          InterruptHook interrupt = {});
// The same in a folder that a test already holds (for files across sessions).
SessionResult run_session_in(std::shared_ptr<TempFolder> folder, std::string_view keyboard,
                             InterruptHook interrupt = {});
// A session whose screen goes away once `screen_room` characters have been
// shown on it.
SessionResult run_session_losing_screen(std::string_view keyboard, std::size_t screen_room);

// Lines of a text split at "\n" (screen) or "\r\n" (files).
std::vector<std::string> screen_lines(const std::string& text);
std::vector<std::string> file_lines(const std::string& text);

// The rows of the first print table on the screen at or after `from`: the
// lines after its heading up to the menu that follows; none when there is no
// table there.
std::vector<std::string> table_rows(const std::string& screen, std::size_t from = 0);

// Text lines joined with CR LF after each, as the program writes files.
std::string crlf(std::initializer_list<std::string_view> lines);

// The startup texts that every session shows before its first menu.
constexpr std::string_view startup_message = "logfile generation is off\a\a";

} // namespace zest::testing
