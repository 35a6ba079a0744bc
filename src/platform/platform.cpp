#include "platform/platform.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include <unistd.h>

namespace zest {

namespace {
// Set by the handler, which is installed while the program watches for it.
volatile std::sig_atomic_t sigint_flag = 0;
// What Ctrl-C meant before (the default, or ignored when the program was
// started so), given back when the watch ends.
struct sigaction sigint_before {};
bool watching = false;

extern "C" void on_sigint(int) { sigint_flag = 1; }
} // namespace

void fail_writes_past_size_limit() { std::signal(SIGXFSZ, SIG_IGN); }

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

void sleep_ms(int ms) {
    timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (::nanosleep(&left, &left) == -1 && errno == EINTR)
        if (sigint_flag) return;
}

void watch_sigint(bool on) {
    if (!on) {
        if (watching) ::sigaction(SIGINT, &sigint_before, nullptr);
        watching = false;
        return;
    }
    sigint_flag = 0;
    if (watching) return;
    watching = true;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_sigint;
    // Reads and writes go on where they were; only a pause, or a wait for
    // the keyboard, is cut short.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &sigint_before);
}

bool sigint_seen() { return sigint_flag != 0; }

} // namespace zest
