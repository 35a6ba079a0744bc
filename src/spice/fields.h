// The fields of a card, as SPICE splits a line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zest::spice {

// The fields of `text`: split at blanks, tabs and commas outside parentheses,
// braces and single quotes. "a = b", "a= b" and "a =b" are the one field
// "a=b". A field that is wholly in parentheses is opened into the fields
// within ("(3 0)" gives "3" and "0"), as SPICE reads a node pair; a
// parenthesis after a name stays in its field ("v(2, 0)", "sin(0 1 1k)").
// An expression in braces or quotes stays whole, blanks and all ("{a + b}",
// "r='2 * a'").
std::vector<std::string> fields(std::string_view text);

// A name in lower case, as SPICE compares names (ASCII letters only).
std::string lower_case(std::string_view text);

// The characters of a name (of a parameter, a function or a node): a letter
// or "_" first, then letters, digits and "_".
bool is_name_start(char c);
bool is_name_char(char c);
// Whether the whole text is such a name.
bool is_identifier(std::string_view s);

} // namespace zest::spice
