#include "platform/keyboard.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <csignal>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace zest {

namespace {
// Waits until `fd` can be read. False when a Ctrl-C came first, also one
// that came just before the wait: Ctrl-C is held back from the test of its
// flag to the wait, which lets it in, so it can never slip in between.
bool wait_readable(int fd) {
    sigset_t hold;
    sigset_t before;
    sigemptyset(&hold);
    sigaddset(&hold, SIGINT);
    ::pthread_sigmask(SIG_BLOCK, &hold, &before);
    int error = 0;
    bool readable = false;
    for (;;) {
        if (sigint_seen()) break;
        pollfd p{fd, POLLIN, 0};
        if (::ppoll(&p, 1, nullptr, &before) >= 0) {
            readable = true;
            break;
        }
        if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (error != 0) throw std::system_error(error, std::generic_category());
    return readable;
}
} // namespace

KeyboardBuffer::int_type KeyboardBuffer::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    for (;;) {
        // A Ctrl-C ends this read.
        if (!wait_readable(fd_)) return traits_type::eof();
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

void KeyboardBuffer::drop_unended() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) return;
    std::vector<char> pending(gptr(), egptr());
    // What the pipe holds now, and no more: a writer that goes on writing
    // cannot keep this going.
    int available = 0;
    if (::ioctl(fd_, FIONREAD, &available) == 0 && available > 0) {
        const std::size_t had = pending.size();
        pending.resize(had + static_cast<std::size_t>(available));
        const ssize_t n = ::read(fd_, pending.data() + had, static_cast<std::size_t>(available));
        // A read that fails here is met again by the next one.
        pending.resize(had + static_cast<std::size_t>(n > 0 ? n : 0));
    }
    std::size_t kept = pending.size();
    while (kept > 0 && pending[kept - 1] != '\n' && pending[kept - 1] != '\r') --kept;
    pending.resize(kept);
    if (pending.size() > buffer_.size()) buffer_.resize(pending.size());
    std::copy(pending.begin(), pending.end(), buffer_.begin());
    setg(buffer_.data(), buffer_.data(), buffer_.data() + pending.size());
}

} // namespace zest
