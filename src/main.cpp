// ZEST: small-signal frequency-response analyser for linear circuits.
#include <iostream>
#include <string_view>
#include <vector>

#include "platform/real_console.h"
#include "shell/arguments.h"
#include "shell/main_loop.h"

// Lets the command line settle the run with an exit status; without one, runs the session on a
// console.
int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    // The test is for presence, not value, so a status of 0 also returns here.
    if (const auto status = zest::answer_arguments(args, ZEST_VERSION, std::cout, std::cerr)) return *status;
    zest::RealConsole console;
    return zest::run_zest(console.platform());
}
