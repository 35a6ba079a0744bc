#include "platform/text_file.h"

#include <array>
#include <cerrno>
#include <system_error>

#include <sys/uio.h>
#include <unistd.h>

namespace zest {

namespace {
bool is_folder(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}
} // namespace

bool TextFile::open(const std::filesystem::path& folder, const std::string& name, Mode mode) {
    close();
    const auto path = folder / name;
    if (is_folder(path)) return false;
    file_ = std::fopen(path.c_str(), mode == Mode::write ? "wb" : "rb");
    if (!file_) return false;
    name_ = name;
    read_failed_ = false;
    written_ = 0;
    page_.clear();
    // The room of a page, made before any line is gathered: a sweep that
    // gathers its rows then allocates nothing.
    if (mode == Mode::write) page_.reserve(page_size);
    return true;
}

bool TextFile::write_line(std::string_view text) {
    return write_gathered() && write_whole(text, "\r\n", Cut::to_start);
}

bool TextFile::write_lines(const std::vector<std::string>& lines) {
    if (!write_gathered()) return false;
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return write_whole(text, {}, Cut::to_start);
}

bool TextFile::add_line(std::string_view text) {
    if (!file_) return false;
    if (!page_.empty() && page_.size() + text.size() + 2 > page_size && !write_gathered())
        return false;
    page_.append(text);
    page_.append("\r\n");
    return true;
}

bool TextFile::write_gathered() {
    if (page_.empty()) return true;
    const bool written = write_whole(page_, {}, Cut::to_last_line);
    page_.clear();
    return written;
}

bool TextFile::write_whole(std::string_view text, std::string_view end, Cut cut) {
    if (!file_) return false;
    // Straight to the operating system in one call, so nothing of a line
    // waits in a buffer; a short write is continued, a failed one cut back.
    const int fd = ::fileno(file_);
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
                const std::size_t last_end = text.substr(0, done).rfind('\n');
                kept = last_end == std::string_view::npos ? 0 : last_end + 1;
            }
            const long whole = written_ + static_cast<long>(kept);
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
        if (next != '\n' && next != EOF) std::ungetc(next, file_);
    }
    if (c == EOF && std::ferror(file_)) read_failed_ = true;
    return line;
}

void TextFile::close() {
    if (!file_) return;
    static_cast<void>(write_gathered()); // a failure has cut the file back to a whole line
    std::fclose(file_);
    file_ = nullptr;
}

FileKind file_kind(const std::filesystem::path& folder, const std::string& name) {
    std::error_code ec;
    const auto status = std::filesystem::status(folder / name, ec);
    if (!std::filesystem::exists(status)) return FileKind::missing;
    return std::filesystem::is_regular_file(status) ? FileKind::regular : FileKind::other;
}

bool same_file(const std::filesystem::path& folder, const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(folder / a, folder / b, ec);
}

bool file_exists(const std::filesystem::path& folder, const std::string& name) {
    const auto path = folder / name;
    if (is_folder(path)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

} // namespace zest
