// zest-spice's command line run in-process: its status and what it wrote.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "spice_cli.h"

namespace zest::testing {

struct Cli {
    int status;
    std::string out;
    std::string err;
};

inline Cli cli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = run_zest_spice(args, out, err);
    return {status, out.str(), err.str()};
}

} // namespace zest::testing
