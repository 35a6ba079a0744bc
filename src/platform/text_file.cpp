/*
 * Writes and reads line-based text files, and inspects, loads or replaces files by path. Single
 * lines, joined lines and gathered pages all pass through write_whole, which writes to the
 * descriptor beneath the stdio stream and keeps written_ as the offset that a failed write is cut
 * back to. Gathered lines go out before any later direct write and before the close, so lines keep
 * their order. Reading uses the stream's own buffer instead. replace_file works apart from the
 * class, on a temporary file that takes the final name once its content is synced.
 */
#include "platform/text_file.h"

#include <array>
#include <cerrno>
#include <system_error>
#include <utility>

#include <cstring>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace zest {

namespace {
// The error_code form does not throw; a path that is missing or cannot be examined counts as no
// folder, and fopen then decides.
bool is_folder(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}
} // namespace

bool TextFile::open(const std::filesystem::path& folder, const std::string& name, Mode mode) {
    static_cast<void>(close());
    const auto path = folder / name;
    // On Linux, fopen with "rb" succeeds on a folder and only the reads fail, so a folder is
    // turned away here.
    if (is_folder(path)) return false;
    file_ = std::fopen(path.c_str(), mode == Mode::write ? "wb" : "rb");
    if (!file_) return false;
    // Set only after a successful open and left alone by close, so name() can still name the file
    // in a message after it was closed.
    name_ = name;
    read_failed_ = false;
    written_ = 0;
    lines_read_ = 0;
    page_.clear();
    // The room of a page, made before any line is gathered: a sweep that
    // gathers its rows then allocates nothing.
    if (mode == Mode::write) page_.reserve(page_size);
    return true;
}

// After the swaps `other` holds the former state of this object, so closing it releases that
// stream and not the one taken over.
void TextFile::take(TextFile& other) {
    std::swap(file_, other.file_);
    std::swap(name_, other.name_);
    std::swap(page_, other.page_);
    std::swap(read_failed_, other.read_failed_);
    std::swap(written_, other.written_);
    std::swap(lines_read_, other.lines_read_);
    static_cast<void>(other.close()); // what this held, when it was still open
}

bool TextFile::write_line(std::string_view text) {
    return write_gathered() && write_whole(text, "\r\n", Cut::to_start);
}

bool TextFile::write_lines(const std::vector<std::string>& lines) {
    if (!write_gathered()) return false;
    // Joined into one string so that a failure at any line cuts back to before the first.
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return write_whole(text, {}, Cut::to_start);
}

bool TextFile::add_line(std::string_view text) {
    if (!file_) return false;
    // With 65530 bytes gathered, a 4-byte text fits exactly (65530 + 4 + 2 = 65536), while a
    // 5-byte text sends the page out first. An empty page takes a line of any length, so a line
    // longer than a page is still gathered whole.
    if (!page_.empty() && page_.size() + text.size() + 2 > page_size && !write_gathered())
        return false;
    page_.append(text);
    page_.append("\r\n");
    return true;
}

bool TextFile::write_gathered() {
    if (page_.empty()) return true;
    const bool written = write_whole(page_, {}, Cut::to_last_line);
    // Cleared on failure too, so lines that could not be written are not tried again; clear leaves
    // the reserved room in place.
    page_.clear();
    return written;
}

bool TextFile::write_whole(std::string_view text, std::string_view end, Cut cut) {
    if (!file_) return false;
    // Straight to the operating system in one call, so nothing of a line
    // waits in a buffer; a short write is continued, a failed one cut back.
    const int fd = ::fileno(file_);
    // iovec has no const form; writev only reads from these buffers, so the casts change nothing.
    std::array<iovec, 2> parts{iovec{const_cast<char*>(text.data()), text.size()},
                               iovec{const_cast<char*>(end.data()), end.size()}};
    const std::size_t size = text.size() + end.size();
    std::size_t done = 0;
    while (done < size) {
        // The parts from `done` on.
        std::size_t skip = done;
        std::array<iovec, 2> left{};
        int count = 0;
        for (const iovec& part : parts) {
            // With a 10-byte text, a 2-byte end and 11 bytes done, the text is passed over, skip
            // becomes 1 and only the last byte of the end is left. An empty part is passed over as
            // well. Since done < size, at least one part remains for writev.
            if (skip >= part.iov_len) {
                skip -= part.iov_len;
                continue;
            }
            left[static_cast<std::size_t>(count++)] =
                iovec{static_cast<char*>(part.iov_base) + skip, part.iov_len - skip};
            skip = 0;
        }
        const ssize_t n = ::writev(fd, left.data(), count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Cut back to where this write began, or, for the lines of a
            // page, to the end of the last of them that went out whole.
            std::size_t kept = 0;
            if (cut == Cut::to_last_line) {
                // If "ab\r\ncd\r\n" stops after 6 bytes, the last '\n' is at 3, so 4 bytes are
                // kept and "cd" is cut off.
                const std::size_t last_end = text.substr(0, done).rfind('\n');
                kept = last_end == std::string_view::npos ? 0 : last_end + 1;
            }
            const long whole = written_ + static_cast<long>(kept);
            // ftruncate leaves the file offset where it was; without the seek, the next write
            // would start past the new end and leave a gap of zero bytes.
            if (::ftruncate(fd, whole) == 0) ::lseek(fd, whole, SEEK_SET);
            written_ = whole;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    written_ += static_cast<long>(size);
    return true;
}

std::optional<InputLine> TextFile::read_line() {
    if (!file_) return std::nullopt;
    InputLine line;
    int c = std::getc(file_);
    if (c == EOF) {
        // getc returns EOF both for the end and for an error; ferror tells them apart.
        read_failed_ = std::ferror(file_) != 0;
        return std::nullopt;
    }
    while (c != EOF && c != '\r' && c != '\n') {
        if (line.text.size() < max_line_length)
            line.text += static_cast<char>(c);
        else if (!line.too_long) {
            line.too_long = true;
            line.text = std::string(); // frees it
        }
        c = std::getc(file_);
    }
    if (c == '\r') {
        const int next = std::getc(file_);
        // A lone CR ends the line, so the character after it belongs to the next one: "a\rb" gives
        // "a", then "b".
        if (next != '\n' && next != EOF) std::ungetc(next, file_);
    }
    // Characters read before the error are still returned as a line, so a caller must check
    // read_failed() even when it got one.
    if (c == EOF && std::ferror(file_)) read_failed_ = true;
    ++lines_read_;
    return line;
}

bool TextFile::close() {
    if (!file_) return true;
    // Must come before fclose, because write_whole needs the open stream. The stream is gone after
    // fclose even when that fails, so file_ is cleared either way.
    const bool written = write_gathered(); // a failure has cut the file back to a whole line
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return written && closed;
}

FileKind file_kind(const std::filesystem::path& folder, const std::string& name) {
    std::error_code ec;
    const auto status = std::filesystem::status(folder / name, ec);
    // status follows links, so a link whose target is gone counts as missing.
    if (!std::filesystem::exists(status)) return FileKind::missing;
    return std::filesystem::is_regular_file(status) ? FileKind::regular : FileKind::other;
}

std::optional<std::string> read_whole_file(const std::filesystem::path& path, std::string& error) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) {
        error = "no such file";
        return std::nullopt;
    }
    // A device or a pipe may never end.
    if (!std::filesystem::is_regular_file(status)) {
        error = "not a regular file";
        return std::nullopt;
    }
    // On an error file_size returns the largest possible value, so a file whose size cannot be had
    // is refused here too.
    if (std::filesystem::file_size(path, ec) > max_line_length) {
        error = "longer than 16 MiB";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A stream that did not open also yields an empty text; is_open separates that from an empty
    // file.
    if (in.bad() || !in.is_open()) {
        error = "cannot be read";
        return std::nullopt;
    }
    return text;
}

namespace {
// Gives the file `from` the name `to`, unless something has that name.
bool rename_new(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
    // Other errors, EEXIST among them, stay in errno for replace_file to examine.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system that cannot rename so: a second name, which is never
    // given over an existing one, then the first removed.
    if (::link(from, to) != 0) return false;
    ::unlink(from);
    return true;
}
} // namespace

bool replace_file(const std::filesystem::path& path, std::string_view text, std::string& error,
                  Existing existing, bool* exists) {
    if (exists) *exists = false;
    // The temporary file sits in the target's folder because rename cannot cross file systems.
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // The permissions a file created by name would have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // mkstemp creates the file for its owner alone. With a mask of 022 this gives 0644.
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    // Synced before the rename, so that the name does not come to stand for content that has not
    // reached the disk.
    if (ok) ok = ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok) {
        if (existing == Existing::replaced) {
            ok = ::rename(temporary.c_str(), path.c_str()) == 0;
        } else {
            ok = rename_new(temporary.c_str(), path.c_str());
            if (!ok && errno == EEXIST && exists) *exists = true;
        }
    }
    if (!ok) {
        // The message is taken before unlink, which may overwrite errno.
        error = std::strerror(errno);
        ::unlink(temporary.c_str());
    }
    return ok;
}

bool same_file(const std::filesystem::path& folder, const std::string& a, const std::string& b) {
    std::error_code ec;
    // Compares the files themselves, so two hard links match; an error, such as both names
    // missing, gives false.
    return std::filesystem::equivalent(folder / a, folder / b, ec);
}

bool file_exists(const std::filesystem::path& folder, const std::string& name) {
    const auto path = folder / name;
    return file_kind(folder, name) == FileKind::regular && ::access(path.c_str(), R_OK) == 0;
}

namespace {
FileIdentity identity(const struct stat& st) {
    // An inode number is unique only within its device, so both are needed.
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}
} // namespace

std::optional<FileIdentity> identity_of(const std::filesystem::path& folder, const std::string& name) {
    struct stat st {};
    // stat follows links, so a link has the identity of its target and can be matched with what
    // fstat gives for an open descriptor.
    if (::stat((folder / name).c_str(), &st) != 0) return std::nullopt;
    return identity(st);
}

std::optional<FileIdentity> identity_of_descriptor(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return identity(st);
}

} // namespace zest
