#include "platform/text_file.h"

#include <system_error>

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
    return true;
}

bool TextFile::write_line(std::string_view text) {
    if (!file_) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file_) == text.size() &&
                         std::fwrite("\r\n", 1, 2, file_) == 2;
    return std::fflush(file_) == 0 && written;
}

std::optional<std::string> TextFile::read_line() {
    if (!file_) return std::nullopt;
    std::string line;
    int c = std::getc(file_);
    if (c == EOF) {
        read_failed_ = std::ferror(file_) != 0;
        return std::nullopt;
    }
    while (c != EOF && c != '\r' && c != '\n') {
        if (line.size() < max_line_length) line += static_cast<char>(c);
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
    std::fclose(file_);
    file_ = nullptr;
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
