#include "shell/arguments.h"

#include <ostream>
#include <string>

#include "platform/failure.h"

namespace zest {

namespace {

constexpr std::string_view usage_text =
    "usage: zest [--help | --version]\n"
    "\n"
    "zest analyses the frequency response of a linear circuit at a text console.\n"
    "It takes no files on the command line: build the circuit from its menu, or\n"
    "load a command file with G once it has started.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The manual: man zest (doc/zest.1 in the source tree).\n";
// Its first line, after a refused argument.
constexpr std::string_view usage_line = usage_text.substr(0, usage_text.find('\n') + 1);

} // namespace

std::optional<int> answer_arguments(std::span<const std::string_view> args,
                                    std::string_view version, std::ostream& out, std::ostream& err) {
    if (args.empty()) return std::nullopt;
    const bool known = args[0] == "--help" || args[0] == "--version";
    if (args.size() == 1 && known) {
        if (args[0] == "--help")
            out << usage_text;
        else
            out << "zest " << version << '\n';
        out.flush();
        // The answer is the whole point of the run: one that cannot be
        // written is a failed write to the screen, said as the session says it.
        if (out) return 0;
        err << "zest: " << screen_write_failed << " (code " << code_write_failed << ")\n";
        return code_write_failed;
    }
    if (known)
        err << "zest: too many arguments\n";
    else if (args[0].starts_with('-'))
        err << "zest: unknown option " << args[0] << '\n';
    else
        err << "zest: " << args[0] << ": no file is taken on the command line (G loads a command file)\n";
    err << usage_line;
    return 2;
}

} // namespace zest
