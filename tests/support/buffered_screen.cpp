/*
 * Collects written characters in a put area and passes them to the terminal when the area fills or
 * a flush comes; overflow() and sync() both rely on hand_on() for that.
 */
#include "support/buffered_screen.h"

namespace zest::testing {

BufferedScreen::BufferedScreen(std::ostream& terminal, std::size_t room)
    : terminal_(terminal), room_(room) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool BufferedScreen::hand_on() {
    const auto text = waiting();
    if (text.empty()) return true;
    // All or nothing: with room 10 and 8 shown, 3 waiting characters are refused and stay waiting.
    if (text.size() > room_ - shown_) return false;
    terminal_.write(text.data(), static_cast<std::streamsize>(text.size()));
    shown_ += text.size();
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
}

BufferedScreen::int_type BufferedScreen::overflow(int_type c) {
    if (!hand_on()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int BufferedScreen::sync() { return hand_on() ? 0 : -1; }

} // namespace zest::testing
