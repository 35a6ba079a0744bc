// Plays a whole session in-process: the keyboard is a typed transcript, the
// screen a string, the pauses are recorded instead of waited, and files live
// in a fresh temporary folder.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "shell/zest.h"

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

struct SessionResult {
    int status = -1;
    std::string screen;
    std::vector<int> pauses;
    std::shared_ptr<TempFolder> folder;
    std::unique_ptr<std::istringstream> keyboard;
    std::unique_ptr<std::ostringstream> screen_stream;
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

// Ctrl-C: asked whenever the program looks for one (after each row of a
// sweep and after each of its pauses), with the pauses so far; true raises it.
using InterruptHook = std::function<bool(const std::vector<int>& pauses)>;

SessionResult run_session(std::string_view keyboard, const FileMap& files = {},
                          InterruptHook interrupt = {});
// The same in a folder that a test already holds (for files across sessions).
SessionResult run_session_in(std::shared_ptr<TempFolder> folder, std::string_view keyboard,
                             InterruptHook interrupt = {});

// Lines of a text split at "\n" (screen) or "\r\n" (files).
std::vector<std::string> screen_lines(const std::string& text);
std::vector<std::string> file_lines(const std::string& text);

// Text lines joined with CR LF after each, as the program writes files.
std::string crlf(std::initializer_list<std::string_view> lines);

// The startup texts that every session shows before its first menu.
constexpr std::string_view startup_message = "logfile generation is off\a\a";

} // namespace zest::testing
