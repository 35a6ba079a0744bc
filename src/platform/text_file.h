// Text files in the program's folder. A written file ends every line with
// CR LF and hands each line to the operating system at once, so an interrupted
// session keeps every line recorded so far. A read file yields lines that end
// at CR, LF or CR LF.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zest {

// The most of one input line that is kept; the rest of a longer line is read
// and dropped. Every line the program writes, and any line a person types, is
// far shorter; the bound only keeps a file or a keyboard with an endless
// line (a device, a binary file) from exhausting memory.
constexpr std::size_t max_line_length = std::size_t{1} << 24; // 16 MiB

class TextFile {
  public:
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile() { close(); }

    enum class Mode { write, read };
    // Opens the file `name` in `folder`, closing the one held before: for
    // writing it is created empty, replacing an old one; for reading it must
    // exist. False when it cannot be opened or is a folder.
    bool open(const std::filesystem::path& folder, const std::string& name, Mode mode);
    bool create(const std::filesystem::path& folder, const std::string& name) {
        return open(folder, name, Mode::write);
    }
    bool open_read(const std::filesystem::path& folder, const std::string& name) {
        return open(folder, name, Mode::read);
    }

    bool is_open() const { return file_ != nullptr; }
    const std::string& name() const { return name_; }

    // Writes text and CR LF and flushes. False when the write failed.
    bool write_line(std::string_view text);

    // The next line without its line end, at most max_line_length of it;
    // nullopt at the end of the file.
    // Sets read_failed() when the operating system reported an error.
    std::optional<std::string> read_line();
    bool read_failed() const { return read_failed_; }

    // Closes the file, writing out what it holds. No-op when not open.
    void close();

  private:
    std::FILE* file_ = nullptr;
    std::string name_;
    bool read_failed_ = false;
};

// Whether a file of that name in `folder` can be opened for reading.
bool file_exists(const std::filesystem::path& folder, const std::string& name);

} // namespace zest
