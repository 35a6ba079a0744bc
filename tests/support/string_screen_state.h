// A program state for the unit tests of the screen writers: an empty
// keyboard, the screen in a string, no pause, the plot templates built.
#pragma once

#include <filesystem>
#include <sstream>

#include "platform/platform.h"
#include "session/settings.h"
#include "session/zest.h"

namespace zest::testing {

struct StringScreenState {
    std::istringstream kbd;
    std::ostringstream screen;
    Platform io{
        .keyboard = kbd, .screen = screen, .folder = std::filesystem::temp_directory_path()};
    Zest z{io};
    StringScreenState() { make_templates(z.settings); }
};

} // namespace zest::testing
