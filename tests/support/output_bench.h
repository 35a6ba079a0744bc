// A program state for the unit tests of the screen writers: an empty
// keyboard, the screen in a string, no pause, the plot templates built.
#pragma once

#include <filesystem>
#include <sstream>

#include "platform/platform.h"
#include "session/settings.h"
#include "session/zest.h"

namespace zest::testing {

struct OutputBench {
    std::istringstream kbd;
    std::ostringstream screen;
    Platform io{kbd, screen, false, {}, std::filesystem::temp_directory_path()};
    Zest z{io};
    OutputBench() { make_templates(z.settings); }
};

} // namespace zest::testing
