// The program's screen as a buffered stream in front of a terminal: written
// text waits in a buffer until a flush, or a full buffer, hands it on to the
// terminal, so a test sees what was on the screen at any moment (at a pause,
// say) apart from what was only written.
#pragma once

#include <array>
#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace zest::testing {

class BufferedScreen : public std::streambuf {
  public:
    // Hands text on to `terminal`. After `room` characters the terminal goes
    // away: every later hand-over fails, as a closed pipe or terminal does.
    explicit BufferedScreen(std::ostream& terminal, std::size_t room = std::string::npos);

    // Characters handed on to the terminal so far.
    std::size_t shown() const { return shown_; }
    // Characters written and not yet handed on.
    std::string_view waiting() const {
        return {pbase(), static_cast<std::size_t>(pptr() - pbase())};
    }

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    bool hand_on();

    std::ostream& terminal_;
    std::size_t room_;
    std::size_t shown_ = 0;
    // Small, so that a long screen also reaches the terminal through a full
    // buffer now and then, not only through flushes.
    std::array<char, 256> buffer_{};
};

} // namespace zest::testing
