// The program's screen for in-process sessions, the benchmarks and the
// fuzzer: a stream buffer that hands what the program writes on to a
// terminal, which keeps it as text or drops it, and which may go away after
// so many characters, as a closed pipe or a full disk does.
//
// Buffered, written text waits in a small buffer until a flush, or a full
// buffer, hands it on, as the program's screen does in front of a terminal:
// a test then sees what was on the screen at any moment (at a pause, say)
// apart from what was only written. Unbuffered, every write is handed on at
// once.
#pragma once

#include <array>
#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace zest::testing {

class ScreenBuffer : public std::streambuf {
  public:
    enum class Keep { text, nothing };
    enum class Buffering { buffered, unbuffered };
    static constexpr std::size_t unlimited = std::string::npos;

    // After `room` characters the terminal goes away: it takes what still
    // fits of a hand-over, and that hand-over and every later one fail.
    explicit ScreenBuffer(Keep keep, Buffering buffering = Buffering::buffered,
                          std::size_t room = unlimited);

    // What the terminal took, when it keeps text.
    const std::string& shown_text() const { return shown_text_; }
    // Characters the terminal took so far.
    std::size_t shown() const { return shown_; }
    // Characters written and not yet handed on.
    std::string_view waiting() const {
        return {pbase(), static_cast<std::size_t>(pptr() - pbase())};
    }
    // Whether the terminal has gone away: a hand-over did not fit its room.
    bool gone() const { return gone_; }

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

  private:
    // The terminal takes what fits of `n` characters; how many it took.
    std::size_t take(const char* s, std::size_t n);
    // Hands the waiting text on; what did not fit stays waiting. False when
    // some did not fit.
    bool hand_on();

    Keep keep_;
    bool buffered_;
    std::size_t room_;
    std::size_t shown_ = 0;
    bool gone_ = false;
    std::string shown_text_;
    // Small, so that a long screen also reaches the terminal through a full
    // buffer now and then, not only through flushes.
    std::array<char, 256> buffer_{};
};

} // namespace zest::testing
