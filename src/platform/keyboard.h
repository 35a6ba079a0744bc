// The real keyboard: standard input read through a buffer of its own, so that
// a Ctrl-C that comes while the program waits for a line is noticed. The
// standard stream would wait on for the line; this one gives up the wait:
// the read then ends as at the end of input, and the reader asks
// interrupted() which of the two it was.
#pragma once

#include <array>
#include <streambuf>

namespace zest {

class KeyboardBuffer : public std::streambuf {
  public:
    explicit KeyboardBuffer(int fd) : fd_(fd) {}

  protected:
    int_type underflow() override;

  private:
    int fd_;
    std::array<char, 4096> buffer_{};
};

} // namespace zest
