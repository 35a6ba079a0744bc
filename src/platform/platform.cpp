#include "platform/platform.h"

#include <chrono>
#include <thread>

#include <unistd.h>

namespace zest {

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace zest
