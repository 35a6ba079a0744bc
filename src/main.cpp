// ZEST: small-signal frequency-response analyser for linear circuits.
#include "platform/real_console.h"
#include "shell/main_loop.h"

int main() {
    zest::RealConsole console;
    return zest::run_zest(console.platform());
}
