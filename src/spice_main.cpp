// zest-spice: ZEST command files to ngspice decks and SPICE netlists to
// ZEST command files.
#include <iostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "spice_cli.h"

int main(int argc, char** argv) {
    // An output past the file-size limit is refused, and the half-written
    // file beside it removed, instead of the program being killed with it.
    zest::fail_writes_past_size_limit();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = zest::run_zest_spice(args, std::cout, std::cerr);
    std::cout.flush();
    return std::cout ? status : 1;
}
