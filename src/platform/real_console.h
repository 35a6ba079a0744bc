// The real console of a process: standard input through the keyboard buffer
// (so that Ctrl-C can end a wait for a line), standard output, Ctrl-C, the
// files of the current folder, and a pause that really waits unless it is
// given another.
#pragma once

#include <functional>
#include <istream>

#include "platform/keyboard.h"
#include "platform/platform.h"

namespace zest {

class RealConsole {
  public:
    explicit RealConsole(std::function<void(int)> pause = sleep_ms);
    RealConsole(const RealConsole&) = delete;
    RealConsole& operator=(const RealConsole&) = delete;

    Platform& platform() { return io_; }

  private:
    KeyboardBuffer buffer_{0};
    std::istream keyboard_{&buffer_};
    Platform io_;
};

} // namespace zest
