// Text files in the program's folder. A written file ends every line with
// CR LF. A line written with write_line goes to the operating system at once,
// in one write, so an interrupted session keeps every line recorded so far;
// lines added with add_line are gathered into a page and go together, in one
// write, at write_gathered, when the page is full, and when the file is
// closed. A write that fails part way is cut back to the end of the last
// whole line, so a file never ends in a torn line. A read file yields lines
// that end at CR, LF or CR LF.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zest {

// The longest input line the program takes. Every line the program writes,
// and any line a person types, is far shorter; the bound keeps a file or a
// keyboard with an endless line (a binary file) from exhausting memory. A
// longer line is read to its end and refused as a whole.
constexpr std::size_t max_line_length = std::size_t{1} << 24; // 16 MiB

// One line read: its text, or that it was longer than max_line_length (the
// text then holds nothing of it).
struct InputLine {
    std::string text;
    bool too_long = false;
};

class TextFile {
  public:
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile() { static_cast<void>(close()); }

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

    // Takes over the file that `other` holds, which is left closed; the one
    // held before must be closed already.
    void take(TextFile& other);

    bool is_open() const { return file_ != nullptr; }
    const std::string& name() const { return name_; }

    // Writes what is gathered, then text and CR LF in one write. False when
    // a write failed; the file then ends with the last line written whole.
    bool write_line(std::string_view text);
    // The same for several lines at once: all of them or none.
    bool write_lines(const std::vector<std::string>& lines);

    // Gathers text and CR LF behind the lines gathered before; a full page
    // (page_size) is written first. False when that write failed.
    bool add_line(std::string_view text);
    // Writes the gathered lines in one write. False when it failed; the file
    // then ends with the last of them that was written whole, and the rest
    // are dropped.
    bool write_gathered();
    static constexpr std::size_t page_size = 64 * 1024;

    // The next line without its line end; nullopt at the end of the file.
    // Sets read_failed() when the operating system reported an error.
    std::optional<InputLine> read_line();
    bool read_failed() const { return read_failed_; }
    // Lines read since the file was opened: the number of the last one.
    std::size_t lines_read() const { return lines_read_; }

    // Closes the file, writing out what it holds and has gathered. False
    // when that write or the close itself failed (a disk that reports a
    // delayed write error only at the close): the file may then lack lines.
    // True when the file was not open.
    [[nodiscard]] bool close();

  private:
    // text then end, in one write; the file cut back when it fails, to where
    // the write began or to the last line end written.
    enum class Cut { to_start, to_last_line };
    bool write_whole(std::string_view text, std::string_view end, Cut cut);

    std::FILE* file_ = nullptr;
    std::string name_;
    std::string page_; // gathered lines, each with its CR LF; room kept once made
    bool read_failed_ = false;
    long written_ = 0; // bytes of whole lines written
    std::size_t lines_read_ = 0;
};

// Whether a regular file of that name in `folder` exists and may be read.
// Nothing is opened: a FIFO or a device named here never blocks.
bool file_exists(const std::filesystem::path& folder, const std::string& name);

// Which file a name or an open stream is, as the system tells it without
// opening anything: its device and inode.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identity_of(const std::filesystem::path& folder, const std::string& name);
// The file behind an open descriptor (0 the standard input, 1 the output).
std::optional<FileIdentity> identity_of_descriptor(int fd);

// What a name in `folder` is: nothing, a regular file (also through a
// link), or something else (a folder, a device, a pipe).
enum class FileKind { missing, regular, other };
FileKind file_kind(const std::filesystem::path& folder, const std::string& name);

// The whole content of a regular file of at most max_line_length bytes;
// nullopt, with `error` saying why, for anything else.
std::optional<std::string> read_whole_file(const std::filesystem::path& path, std::string& error);

// Writes `text` to `path` whole or not at all: into a new file beside it,
// which is then renamed to the name. False, with `error` saying why and
// nothing left behind, when any step fails. With Existing::kept a file
// (or anything else) of that name is never replaced: the name is taken in
// the same step as the rename, and `exists` is set when it was there.
enum class Existing { replaced, kept };
bool replace_file(const std::filesystem::path& path, std::string_view text, std::string& error,
                  Existing existing = Existing::replaced, bool* exists = nullptr);

// Whether two names in `folder` are the same file, however each is named.
bool same_file(const std::filesystem::path& folder, const std::string& a, const std::string& b);

} // namespace zest
