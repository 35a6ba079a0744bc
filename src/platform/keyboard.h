// The real keyboard: standard input read through a buffer of its own, so that
// a Ctrl-C that comes while the program waits for a line is noticed. The
// standard stream would wait on for the line; this one gives up the wait:
// the read then ends as at the end of input, and the reader asks
// interrupted() which of the two it was.
#pragma once

#include <streambuf>
#include <vector>

namespace zest {

class KeyboardBuffer : public std::streambuf {
  public:
    explicit KeyboardBuffer(int fd) : fd_(fd) {}

    // Ctrl-C: the characters that have come from a pipe since its last line
    // end, and not yet been read, are dropped, as a terminal drops the line
    // being typed; the lines ended before them are kept. What is in the pipe
    // at that moment is taken in first. A keyboard that is a file or a
    // terminal loses nothing here (a terminal drops the line itself).
    void drop_unended();

  protected:
    int_type underflow() override;

  private:
    int fd_;
    std::vector<char> buffer_ = std::vector<char>(4096);
};

} // namespace zest
