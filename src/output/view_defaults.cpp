#include "output/view_defaults.h"

#include "forms/format.h"
#include "platform/console.h"

namespace zest {

std::vector<std::string> view_defaults_lines(const Settings& s) {
    std::vector<std::string> lines;
    lines.emplace_back("THESE ARE THE CURRENT DEFAULT VALUES FOR THE OUTPUT");
    lines.emplace_back("TO CHANGE ANY VALUE, ENTER THE HIGHLIGHTED PORTION");
    lines.emplace_back();
    lines.emplace_back();
    lines.push_back("IN node     = " + format_int(s.innode, 2) +
                    "   OUT node = " + format_int(s.outnode, 4));
    // The common node is always 0 and is part of the label.
    lines.push_back("common node =  0   highnode = " + format_int(s.highnode, 4));
    lines.emplace_back();
    lines.push_back("FMIN   = " + format_sci(s.fmin, 8) + " FMAX = " + format_sci(s.fmax, 8));
    // The log label has no blank after "=", the lin label has one.
    if (s.fsca)
        lines.push_back("FSCAle is log with FSTP =" + format_sci(s.fstp, 8) + " steps per decade");
    else
        lines.push_back("FSCAle is lin with FSTP = " + format_sci(s.fstp, 8) + " Hz");

    if (!s.disp) {
        lines.emplace_back("DISPlay type is printfil ");
    } else if (s.ysca) {
        // Width 6 still gives an 8-character number.
        lines.push_back("DISPlay type is plotfil   YSCAle is log YMAX = " + format_sci(s.ymax, 6) +
                        " DB  YMIN = " + format_sci(s.ymin, 6) + " DB");
        lines.push_back("WIDth = " + format_int(s.width, 5));
    } else {
        lines.push_back("DISPlay type is plotfil  YSCAle is lin YMAX = " + format_sci(s.ymax, 8) +
                        " V/V  YMIN = " + format_sci(s.ymin, 8) + " V/V");
        lines.push_back("WIDth = " + format_int(s.width, 5));
    }

    const std::string logfile = s.logging ? "  logfile generation is enabled to " + s.logfile_name
                                          : std::string("  logfile generation is disabled");
    if (s.ext) {
        lines.push_back("EXTernal file dump is enabled" +
                        (s.disp ? s.plotfile_name : s.printfile_name));
        lines.push_back(logfile);
    } else {
        lines.push_back("EXTernal file dump is disabled" + logfile);
    }
    return lines;
}

void view_defaults(Zest& z) {
    const std::vector<std::string> lines = view_defaults_lines(z.settings);
    clear_screen(z.io);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        write_line(z.io, lines[i]);
        // No later line shows fdel, so the lines built before the rule are
        // the lines of the screen.
        if (i == view_scale_line) apply_fdel_rule(z.settings);
    }
}

} // namespace zest
