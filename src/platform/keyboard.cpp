#include "platform/keyboard.h"

#include <cerrno>
#include <system_error>

#include <poll.h>
#include <unistd.h>

#include "platform/platform.h"

namespace zest {

KeyboardBuffer::int_type KeyboardBuffer::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    for (;;) {
        // A wait in poll is cut short by a signal even where reads are
        // restarted; a Ctrl-C then ends this read.
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, -1) < 0) {
            if (errno != EINTR) throw std::system_error(errno, std::generic_category());
            if (sigint_seen()) return traits_type::eof();
            continue;
        }
        const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
        if (n < 0 && errno == EINTR) {
            if (sigint_seen()) return traits_type::eof();
            continue;
        }
        // A read that fails is not the end of the input: the stream that
        // meets this is marked bad, and the program ends by its failure rule.
        if (n < 0) throw std::system_error(errno, std::generic_category());
        if (n == 0) return traits_type::eof();
        setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
        return traits_type::to_int_type(*gptr());
    }
}

} // namespace zest
