// The program as a user runs it, less its waits: the console, Ctrl-C and the
// files of the real program, with a pause that returns at once, so that the
// time of a whole session is the time of its work. compare-ngspice
// --sessions times it beside ngspice. The keys come from standard input.
//
//   zest_session_driver < KEYS
#include "platform/real_console.h"
#include "shell/main_loop.h"

int main() {
    zest::RealConsole console([](int) {});
    return zest::run_zest(console.platform());
}
