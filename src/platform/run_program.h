// Running another program: its argument vector handed to the system as it
// stands (no shell ever reads it), in a folder of our choosing, with nothing
// on its standard input, its standard output and error captured apart (so
// that a line of one is never cut by a line of the other), and a time limit
// after which it is killed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zest {

struct ProgramRun {
    bool started = false;   // false: the program could not be run (`error` says why)
    bool timed_out = false; // killed at the time limit
    int status = -1;        // exit status; -1 when it ended by a signal
    std::string output;     // its standard output
    std::string errors;     // its standard error
    std::string error;      // why it could not be run or finish
};

// Runs argv[0], looked up on PATH when it holds no '/', with the arguments
// argv[1...], in `folder`, for at most `timeout_ms` milliseconds.
ProgramRun run_program(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                       int timeout_ms);

// Whether `name` is a program that run_program would find on PATH.
bool program_on_path(const std::string& name);

// A fresh folder under the system's temporary folder, removed with all it
// holds when the record goes.
class TemporaryFolder {
  public:
    TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder();
    // Empty when no folder could be made.
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

} // namespace zest
