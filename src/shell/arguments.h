// The command line of zest. The program takes no files and no settings on
// it: --help and --version answer and end the run, and anything else is a
// usage error. With no argument the session starts.
#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string_view>

namespace zest {

// The exit status when the arguments (without the program's name) end the
// run: 0 after the usage text or `version` on `out`, 2 after a usage error
// on `err`, 101 when the answer cannot be written. Nullopt for no argument:
// the session is to start.
std::optional<int> answer_arguments(std::span<const std::string_view> args,
                                    std::string_view version, std::ostream& out, std::ostream& err);

} // namespace zest
