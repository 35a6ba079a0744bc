// MODIFY DEFAULTS (menu letter M): changes the settings one keyword at a
// time until NONE. Keywords are found by their position in one fixed text,
// so any leading part of a keyword that does not occur earlier selects it.
#pragma once

#include <string>
#include <string_view>

#include "session/zest.h"

namespace zest {

constexpr std::string_view parameter_keywords =
    "in/out/com/fmax/fmin/fsca/fstp/fdel/disp/ysca/ymax/ymin/width/none/ext";
constexpr std::string_view value_keywords = "lin/log/plt/prn/db";

// The word's letters and digits, letters in lower case.
std::string keyword_of(std::string_view word);
// 1-based position of text in list, 0 when absent; empty text is at 1.
constexpr int position(std::string_view text, std::string_view list) {
    const auto at = list.find(text);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

void modify_defaults(Zest& z);

} // namespace zest
