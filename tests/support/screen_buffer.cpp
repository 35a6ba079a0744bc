/*
 * Text reaches the terminal through take(), which counts it, keeps it if asked and notes when the
 * room runs out. Buffered, characters gather in the put area until overflow() or sync() calls
 * hand_on(); unbuffered, they go straight to take().
 */
#include "support/screen_buffer.h"

#include <algorithm>
#include <cstring>

namespace zest::testing {

ScreenBuffer::ScreenBuffer(Keep keep, Buffering buffering, std::size_t room)
    : keep_(keep), buffered_(buffering == Buffering::buffered), room_(room) {
    // Without a put area every character reaches overflow() and every run of
    // characters xsputn(), which hand it on at once.
    if (buffered_) setp(buffer_.data(), buffer_.data() + buffer_.size());
}

std::size_t ScreenBuffer::take(const char* s, std::size_t n) {
    // shown_ never passes room_, so the subtraction cannot wrap. With room 10 and 8 shown, 5
    // characters give 2 taken and gone_ set.
    const std::size_t taken = std::min(n, room_ - shown_);
    if (keep_ == Keep::text) shown_text_.append(s, taken);
    shown_ += taken;
    if (taken < n) gone_ = true;
    return taken;
}

bool ScreenBuffer::hand_on() {
    const auto text = waiting();
    if (text.empty()) return true;
    const std::size_t taken = take(text.data(), text.size());
    const std::size_t left = text.size() - taken;
    // The ranges may overlap, hence memmove. setp() puts the write position back to the start, so
    // pbump() must step over the text that is left.
    std::memmove(buffer_.data(), buffer_.data() + taken, left);
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    pbump(static_cast<int>(left));
    return left == 0;
}

ScreenBuffer::int_type ScreenBuffer::overflow(int_type c) {
    if (!hand_on()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    if (!buffered_) return take(&ch, 1) == 1 ? c : traits_type::eof();
    *pptr() = ch;
    pbump(1);
    return c;
}

std::streamsize ScreenBuffer::xsputn(const char* s, std::streamsize n) {
    if (buffered_) return std::streambuf::xsputn(s, n);
    return static_cast<std::streamsize>(take(s, static_cast<std::size_t>(n)));
}

int ScreenBuffer::sync() {
    return hand_on() ? 0 : -1;
}

} // namespace zest::testing
