/*
 * Splits a card into fields in two passes: words() cuts at separators outside any grouping and
 * sets each bare "=" apart, then fields() joins names, "=" and values again and opens
 * parenthesised groups by calling itself on what is inside them. A group left open simply runs to
 * the end of the text.
 */
#include "spice/fields.h"

#include <algorithm>
#include <cctype>

namespace zest::spice {

namespace {

// The words of `text` split at separators outside any grouping, "=" not yet
// joined.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::string word;
    int parens = 0, braces = 0;
    bool quoted = false;
    const auto flush = [&] {
        if (!word.empty()) out.push_back(word);
        word.clear();
    };
    for (const char c : text) {
        // Taken before `c` changes any count, so it tells whether `c` itself stands inside a
        // group.
        const bool grouped = parens > 0 || braces > 0 || quoted;
        if (!grouped && (c == ' ' || c == '\t' || c == ',')) {
            flush();
            continue;
        }
        if (!grouped && c == '=') {
            // "=" is a word of its own, joined to its neighbours below.
            flush();
            out.emplace_back("=");
            continue;
        }
        word += c;
        // Inside quotes only the closing quote counts: the "(" of "'(a'" leaves `parens` at 0.
        if (quoted) {
            if (c == '\'') quoted = false;
        } else if (c == '\'') {
            quoted = true;
        } else if (c == '(') {
            ++parens;
        } else if (c == ')' && parens > 0) {
            --parens;
        } else if (c == '{') {
            ++braces;
        } else if (c == '}' && braces > 0) {
            --braces;
        }
    }
    flush();
    return out;
}

// Whether the parenthesis that opens `word` closes at its end.
bool wholly_parenthesised(const std::string& word) {
    if (word.size() < 2 || word.front() != '(' || word.back() != ')') return false;
    int depth = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] == '(') ++depth;
        // "(a)(b)" comes back to depth 0 at index 2, short of its end, so it is not opened.
        if (word[i] == ')' && --depth == 0) return i + 1 == word.size();
    }
    return false;
}

} // namespace

std::string lower_case(std::string_view text) {
    std::string s(text);
    // Through unsigned char, since std::tolower is undefined for a negative char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> fields(std::string_view text) {
    std::vector<std::string> out;
    bool join_next = false; // the last field ends in "=" and takes the next word
    for (std::string& w : words(text)) {
        if (w == "=") {
            // With no field before it the "=" starts one: "= 5" gives "=5".
            if (out.empty()) {
                out.emplace_back("=");
            } else {
                out.back() += '=';
            }
            join_next = true;
            continue;
        }
        // After "=" the group is a value and stays whole: "a = (1 2)" gives "a=(1 2)".
        if (wholly_parenthesised(w) && !join_next) {
            // Each call gets a text two characters shorter, so nested groups come to an end; "()"
            // gives no field.
            for (std::string& inner : fields(std::string_view(w).substr(1, w.size() - 2)))
                out.push_back(std::move(inner));
            continue;
        }
        if (join_next) {
            out.back() += w;
            join_next = false;
        } else {
            out.push_back(std::move(w));
        }
    }
    return out;
}

bool is_name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }

bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool is_identifier(std::string_view s) {
    return !s.empty() && is_name_start(s[0]) && std::all_of(s.begin(), s.end(), is_name_char);
}

} // namespace zest::spice
