#include "session/settings.h"

#include <cmath>
#include <string>
#include <utility>

namespace zest {

void make_templates(Settings& s) {
    s.tick = s.plotwidth / 10;
    // A negative tick draws as 0: the strip is "|" and ten "+".
    const std::size_t fill = s.tick > 0 ? static_cast<std::size_t>(s.tick - 1) : 0;
    std::string grid(1, '|');
    std::string dots(1, '|');
    for (int g = 0; g < 10; ++g) {
        grid.append(fill, '-');
        dots.append(fill, '.');
        grid += '+';
        dots += '+';
    }
    s.gridline = std::move(grid);
    s.dotline = std::move(dots);
}

void apply_fdel_rule(Settings& s) {
    if (s.fsca)
        s.fdel = std::exp(std::log(Real(10)) * (1 / s.fstp));
    else
        s.fdel = s.fstp;
}

void apply_width(Settings& s, std::int16_t width) {
    s.width = width;
    // Integer division truncates toward zero, as the width rule wants.
    s.plotwidth = ((width - 15) / 20) * 20;
    make_templates(s);
}

} // namespace zest
