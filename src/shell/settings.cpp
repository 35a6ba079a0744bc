#include "shell/settings.h"

#include <cmath>

namespace zest {

void make_templates(Settings& s) {
    s.gridline = "|";
    s.dotline = "|";
    s.tick = s.plotwidth / 10;
    // A negative tick draws as 0: the strip is "|" and ten "+".
    const int fill = s.tick > 0 ? s.tick - 1 : 0;
    for (int g = 0; g < 10; ++g) {
        s.gridline.append(static_cast<std::size_t>(fill), '-');
        s.dotline.append(static_cast<std::size_t>(fill), '.');
        s.gridline += '+';
        s.dotline += '+';
    }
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
