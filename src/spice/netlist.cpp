#include "spice/netlist.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <span>

#include "circuit/entry.h"
#include "forms/format.h"
#include "forms/value.h"
#include "session/input.h"
#include "session/settings.h"
#include "spice/deck.h"

namespace zest::spice {

namespace {

constexpr int max_nodes = 20;
constexpr int max_lines = 20;

// The op-amp that stands for a voltage-controlled voltage source: the least
// output resistance the entry takes (at which it has no pole whatever its
// break frequency) and a break frequency far above any sweep.
constexpr Real vcvs_r_out = 1e-6;
constexpr Real vcvs_break_freq = 1e30;

constexpr std::string_view element_letters = "R, C, L, K, T, E, G and one AC voltage source";

std::string lower(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string upper(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool is_ground(std::string_view name) {
    return name == "0" || lower(name) == "gnd";
}

// A refusal, thrown inside the reader and caught at its top.
struct Refused {
    Refusal r;
};
[[noreturn]] void refuse(std::size_t line, std::string element, std::string reason) {
    throw Refused{{line, std::move(element), std::move(reason)}};
}

// One card: an element or control line with its continuations.
struct Card {
    std::size_t line = 0;
    std::string text; // as written, continuations joined by a blank
    std::vector<std::string> tokens;
    std::string name() const { return tokens.empty() ? std::string() : upper(tokens[0]); }
    // The name as the deck writes it, for messages.
    const std::string& label() const { return tokens[0]; }
};

std::string trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

// Fields split at blanks, tabs and commas outside parentheses; "a = b" is
// the one field "a=b".
std::vector<std::string> fields(std::string_view text) {
    std::vector<std::string> out;
    std::string field;
    int depth = 0;
    const auto flush = [&] {
        if (!field.empty()) out.push_back(field);
        field.clear();
    };
    for (const char c : text) {
        if (c == '(') ++depth;
        if (c == ')' && depth > 0) --depth;
        if ((c == ' ' || c == '\t' || (c == ',' && depth == 0)) && depth == 0) {
            flush();
        } else if (c == '=') {
            if (field.empty() && !out.empty()) {
                field = out.back();
                out.pop_back();
            }
            field += c;
        } else {
            field += c;
        }
    }
    flush();
    // A field that ends in "=" takes the next one.
    std::vector<std::string> joined;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (!out[i].empty() && out[i].back() == '=' && i + 1 < out.size()) {
            joined.push_back(out[i] + out[i + 1]);
            ++i;
        } else {
            joined.push_back(out[i]);
        }
    }
    return joined;
}

// The text before an inline comment (";", or "$" after a blank).
std::string without_inline_comment(std::string_view line) {
    std::size_t cut = line.find(';');
    for (std::size_t i = 1; i < line.size() && i < cut; ++i)
        if (line[i] == '$' && (line[i - 1] == ' ' || line[i - 1] == '\t')) cut = i;
    return trim(line.substr(0, std::min(cut, line.size())));
}

// What a ZEST comment of a deck that zest-spice wrote says.
struct EntryComment {
    EnteredElement element;
    int k = 0;
};

int node_count_of(char kind) {
    switch (kind) {
    case 'R':
    case 'C':
    case 'L':
    case 'S':
    case 'O':
        return 2;
    case 'Q':
    case 'J':
        return 3;
    case 'T':
    case 'A':
    case 'X':
        return 4;
    default:
        return 0;
    }
}

int value_count_of(char kind) {
    switch (kind) {
    case 'R':
    case 'C':
    case 'L':
    case 'J':
        return 1;
    case 'Q':
    case 'X':
    case 'S':
    case 'O':
        return 2;
    case 'T':
    case 'A':
        return 3;
    default:
        return 0;
    }
}

std::optional<Real> plain_number(std::string_view text) {
    return parse_real(text);
}

std::optional<EntryComment> parse_entry_comment(std::string_view line) {
    if (!line.starts_with(entry_comment_start)) return std::nullopt;
    const auto words = fields(line.substr(entry_comment_start.size()));
    if (words.size() < 2 || words[0].empty() || words[0].back() != ':') return std::nullopt;
    EntryComment c;
    const auto k = parse_int(std::string_view(words[0]).substr(0, words[0].size() - 1));
    if (!k || words[1].size() != 1) return std::nullopt;
    c.k = *k;
    EnteredElement& e = c.element;
    e.kind = words[1][0];
    e.node_count = node_count_of(e.kind);
    e.value_count = value_count_of(e.kind);
    if (e.node_count == 0) return std::nullopt;
    const auto needed = static_cast<std::size_t>(2 + e.node_count + e.value_count);
    if (words.size() < needed) return std::nullopt;
    for (int i = 0; i < e.node_count; ++i) {
        const auto n = parse_int(words[static_cast<std::size_t>(2 + i)]);
        if (!n || *n < 0 || *n > max_node) return std::nullopt;
        e.nodes[static_cast<std::size_t>(i)] = static_cast<NodeNumber>(*n);
    }
    for (int i = 0; i < e.value_count; ++i) {
        const auto v = plain_number(words[static_cast<std::size_t>(2 + e.node_count + i)]);
        if (!v) return std::nullopt;
        e.values[static_cast<std::size_t>(i)] = *v;
    }
    return c;
}

// Keyword and value pairs of a settings comment.
std::vector<std::pair<std::string, std::string>> setting_pairs(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    const auto words = fields(text);
    for (std::size_t i = 0; i + 1 < words.size(); i += 2)
        pairs.emplace_back(words[i], words[i + 1]);
    return pairs;
}

// An element on its way to an entry: node names until they are numbered.
struct Planned {
    char kind = 0;
    std::vector<std::string> nodes;
    std::vector<Real> values;
    std::string comment;
};

struct Reader {
    std::vector<Card> cards;
    std::map<std::size_t, EntryComment> comments_before; // card index -> comment
    std::optional<std::string> display;
    std::optional<std::string> sweep;
    std::size_t control_from = 0, control_to = 0;
    std::size_t end_line = 0;

    std::vector<std::string> names;         // order of appearance
    std::map<std::string, int> appearances; // element cards that name each node
    std::vector<Planned> planned;
    int lines_planned = 0;

    std::optional<std::string> in_node;
    std::size_t in_line = 0;
    std::string in_element;
    std::optional<std::string> out_node;
    std::size_t out_line = 0;
    std::optional<Settings> sweep_settings; // from .ac or the sweep comment
    bool step_never_derived = false;
    std::vector<std::string> notes;
};

void gather(Reader& rd, std::string_view text) {
    const auto lines = split_lines(text);
    bool in_control = false;
    for (std::size_t i = 1; i < lines.size(); ++i) { // line 1 is the title
        const std::size_t number = i + 1;
        const std::string line = trim(lines[i]);
        if (in_control) {
            if (lower(line).starts_with(".endc")) {
                in_control = false;
                rd.control_to = number;
            }
            continue;
        }
        if (line.empty()) continue;
        if (line[0] == '*') {
            if (auto c = parse_entry_comment(line)) rd.comments_before[rd.cards.size()] = *c;
            if (line.starts_with(display_comment_start))
                rd.display = line.substr(display_comment_start.size());
            if (line.starts_with(sweep_comment_start))
                rd.sweep = line.substr(sweep_comment_start.size());
            continue;
        }
        const std::string body = without_inline_comment(line);
        if (body.empty()) continue;
        if (body[0] == '+') {
            if (rd.cards.empty())
                refuse(number, "+", "a continuation line with no line before it to continue");
            Card& last = rd.cards.back();
            last.text += ' ' + trim(body.substr(1));
            last.tokens = fields(last.text);
            continue;
        }
        const auto tokens = fields(body);
        if (tokens.empty()) continue; // nothing but separators
        const std::string word = lower(tokens[0]);
        if (word == ".end") {
            rd.end_line = number;
            break;
        }
        if (word == ".control") {
            in_control = true;
            rd.control_from = number;
            continue;
        }
        rd.cards.push_back({number, body, tokens});
    }
}

Real value_of(const Card& c, std::size_t field, const char* what) {
    if (field >= c.tokens.size())
        refuse(c.line, c.label(),
               "the line ends before its " + std::string(what) + " (it has " +
                   std::to_string(c.tokens.size() - 1) + " fields after the name)");
    const std::string& text = c.tokens[field];
    const auto v = spice_value(text);
    if (!v)
        refuse(c.line, c.label(),
               text + " is not a value: a number, then at most a scale (f p n u m k meg g t) and "
                      "unit letters");
    return *v;
}

void need_fields(const Card& c, std::size_t count, const char* what) {
    if (c.tokens.size() < count + 1)
        refuse(c.line, c.label(),
               "the line ends after " + std::to_string(c.tokens.size() - 1) + " of its " +
                   std::to_string(count) + " fields (" + what + ")");
}

void no_more_fields(const Card& c, std::size_t used,
                    std::initializer_list<std::string_view> harmless) {
    for (std::size_t i = used; i < c.tokens.size(); ++i) {
        const std::string key = lower(c.tokens[i].substr(0, c.tokens[i].find('=')));
        if (std::find(harmless.begin(), harmless.end(), key) != harmless.end()) continue;
        refuse(c.line, c.label(), c.tokens[i] + " has no place in the ZEST entry");
    }
}

// Numbers a node the first time an element names it.
void number_node(Reader& rd, const Card& c, const std::string& name) {
    if (is_ground(name)) return;
    if (std::find(rd.names.begin(), rd.names.end(), name) != rd.names.end()) return;
    if (static_cast<int>(rd.names.size()) == max_nodes)
        refuse(c.line, c.label(),
               "node " + name + " would be the 21st node; ZEST numbers 20 besides the ground");
    rd.names.push_back(name);
}

std::string line_note(const Card& c) {
    return c.label() + " (deck line " + std::to_string(c.line) + ")";
}

void plan(Reader& rd, const Card& c, char kind, std::vector<std::string> nodes,
          std::vector<Real> values, std::string comment) {
    if (kind == 'X' || kind == 'S' || kind == 'O') {
        if (rd.lines_planned == max_lines)
            refuse(c.line, c.label(), "ZEST's line table holds 20 lines and stubs");
        ++rd.lines_planned;
    }
    for (const auto& n : nodes) number_node(rd, c, n);
    rd.planned.push_back({kind, std::move(nodes), std::move(values), std::move(comment)});
}

bool dangling(const Reader& rd, const std::string& node) {
    if (is_ground(node)) return false;
    const auto at = rd.appearances.find(node);
    return at == rd.appearances.end() || at->second <= 1;
}

void read_line_card(Reader& rd, const Card& c) {
    need_fields(c, 4, "four nodes");
    std::optional<Real> z0, td, freq, nl;
    for (std::size_t i = 5; i < c.tokens.size(); ++i) {
        const std::string& t = c.tokens[i];
        const auto eq = t.find('=');
        const std::string key = lower(t.substr(0, eq));
        if (eq == std::string::npos)
            refuse(c.line, c.label(),
                   t + " is not a parameter of a lossless line (Z0=, TD=, F=, NL=)");
        Card value_card = c;
        value_card.tokens = {c.tokens[0], t.substr(eq + 1)};
        const Real v = value_of(value_card, 1, "value");
        if (key == "z0")
            z0 = v;
        else if (key == "td")
            td = v;
        else if (key == "f")
            freq = v;
        else if (key == "nl")
            nl = v;
        else
            refuse(c.line, c.label(),
                   t + " has no place in ZEST's lossless line (it takes Z0 and TD, or F and NL)");
    }
    if (!z0 || !(*z0 > 0)) refuse(c.line, c.label(), "a line needs a Z0 above 0");
    if (td && freq) refuse(c.line, c.label(), "give the line's TD or its F, not both");
    Real qw = 0;
    if (td) {
        if (!(*td > 0)) refuse(c.line, c.label(), "a line needs a TD above 0");
        qw = 1 / (4 * *td);
    } else if (freq) {
        const Real length = nl ? *nl : 0.25;
        if (!(*freq > 0) || !(length > 0))
            refuse(c.line, c.label(), "a line needs an F and an NL above 0");
        qw = *freq / (4 * length);
    } else {
        refuse(c.line, c.label(), "a line needs its delay: TD, or F (and NL)");
    }
    const std::string& a = c.tokens[1];
    const std::string& b = c.tokens[2];
    const std::string& d = c.tokens[3];
    const std::string& e = c.tokens[4];
    const std::string values =
        " Z0 " + deck_number(*z0) + ", a quarter wave at " + deck_number(qw) + " Hz";
    // A port shorted, or open (a conductor that no other element touches),
    // leaves a stub at the other port.
    if (d == e)
        plan(rd, c, 'S', {a, b}, {*z0, qw}, line_note(c) + ": far end shorted," + values);
    else if (dangling(rd, d) || dangling(rd, e))
        plan(rd, c, 'O', {a, b}, {*z0, qw}, line_note(c) + ": far end open," + values);
    else if (a == b)
        plan(rd, c, 'S', {d, e}, {*z0, qw}, line_note(c) + ": near end shorted," + values);
    else if (dangling(rd, a) || dangling(rd, b))
        plan(rd, c, 'O', {d, e}, {*z0, qw}, line_note(c) + ": near end open," + values);
    else
        plan(rd, c, 'X', {a, b, d, e}, {*z0, qw}, line_note(c) + ":" + values);
}

// A voltage-controlled current source as a FET: its output and its control
// must share a node, the FET's source.
void read_vccs(Reader& rd, const Card& c) {
    need_fields(c, 5, "two output nodes, two control nodes and a transconductance");
    if (c.tokens.size() > 6 || lower(c.tokens[5]).find('(') != std::string::npos)
        refuse(c.line, c.label(), "only a linear source (four nodes and a value) has a ZEST entry");
    const std::string& a = c.tokens[1]; // current leaves a ...
    const std::string& b = c.tokens[2]; // ... through the source into b
    const std::string& p = c.tokens[3];
    const std::string& m = c.tokens[4];
    const Real g = value_of(c, 5, "transconductance");
    std::string gate, source, drain;
    Real gm = g;
    if (b == m) {
        drain = a, source = b, gate = p;
    } else if (a == m) {
        drain = b, source = a, gate = p, gm = -g;
    } else if (b == p) {
        drain = a, source = b, gate = m, gm = -g;
    } else if (a == p) {
        drain = b, source = a, gate = m;
    } else {
        refuse(c.line, c.label(),
               "its output and its control share no node; ZEST's FET is a source whose control "
               "and output share the source node");
    }
    plan(rd, c, 'J', {gate, source, drain}, {gm},
         line_note(c) + ": a FET, gate " + gate + ", source " + source + ", drain " + drain);
}

void read_vcvs(Reader& rd, const Card& c) {
    need_fields(c, 5, "two output nodes, two control nodes and a gain");
    if (c.tokens.size() > 6 || lower(c.tokens[5]).find('(') != std::string::npos)
        refuse(c.line, c.label(), "only a linear source (four nodes and a value) has a ZEST entry");
    const Real gain = value_of(c, 5, "gain");
    plan(rd, c, 'A', {c.tokens[3], c.tokens[4], c.tokens[1], c.tokens[2]},
         {gain, vcvs_r_out, vcvs_break_freq},
         line_note(c) + ": an op-amp with the least output resistance (1e-6 ohm), no pole");
}

void read_source(Reader& rd, const Card& c) {
    need_fields(c, 2, "two nodes");
    std::optional<Real> magnitude;
    for (std::size_t i = 3; i < c.tokens.size(); ++i) {
        const std::string t = lower(c.tokens[i]);
        if (t == "ac") {
            magnitude = 1;
            if (i + 1 < c.tokens.size())
                if (const auto v = spice_value(c.tokens[i + 1])) magnitude = *v;
        } else if (t.starts_with("ac=")) {
            magnitude = value_of(Card{c.line, c.text, {c.tokens[0], c.tokens[i].substr(3)}}, 1,
                                 "AC magnitude");
        }
    }
    if (!magnitude || *magnitude == 0)
        refuse(c.line, c.label(),
               "a voltage source without an AC value is a short at AC, which ZEST cannot enter; "
               "its input is the one AC source");
    if (rd.in_node)
        refuse(c.line, c.label(),
               "a second AC source; ZEST's input is one node (" + rd.in_element + " drives it)");
    const std::string& a = c.tokens[1];
    const std::string& b = c.tokens[2];
    if (!is_ground(a) && !is_ground(b))
        refuse(c.line, c.label(),
               "the source lies between nodes " + a + " and " + b +
                   ", neither of them the ground; ZEST's input is a node driven against the "
                   "ground (0 or gnd)");
    if (is_ground(a) && is_ground(b))
        refuse(c.line, c.label(), "both nodes of the source are the ground");
    const std::string node = is_ground(a) ? b : a;
    number_node(rd, c, node);
    rd.in_node = node;
    rd.in_line = c.line;
    rd.in_element = c.label();
}

void read_print(Reader& rd, const Card& c) {
    if (rd.out_node) return;
    for (std::size_t i = 1; i < c.tokens.size(); ++i) {
        const std::string t = lower(c.tokens[i]);
        const auto open = t.find('(');
        if (open == std::string::npos || t.back() != ')') continue;
        const std::string fn = t.substr(0, open);
        if (fn != "v" && fn != "vm" && fn != "vdb" && fn != "vp" && fn != "vr" && fn != "vi" &&
            fn != "vph")
            continue;
        const std::string inside = c.tokens[i].substr(open + 1, c.tokens[i].size() - open - 2);
        const auto parts = fields(inside);
        if (parts.size() != 1)
            refuse(c.line, c.tokens[0],
                   c.tokens[i] +
                       " is a voltage between two nodes; ZEST's output is a node against the "
                       "ground");
        if (is_ground(parts[0]))
            refuse(c.line, c.tokens[0], c.tokens[i] + " is the ground, which is no output");
        rd.out_node = parts[0];
        rd.out_line = c.line;
        return;
    }
}

void read_ac(Reader& rd, const Card& c) {
    need_fields(c, 4, "the scale, the points and the two frequencies");
    const std::string scale = lower(c.tokens[1]);
    const Real points = value_of(c, 2, "number of points");
    const Real f1 = value_of(c, 3, "start frequency");
    const Real f2 = value_of(c, 4, "stop frequency");
    if (!(points >= 1) || points != std::floor(points))
        refuse(c.line, c.tokens[0], "the number of points must be a whole number, 1 or more");
    if (!(f1 > 0) || !(f2 >= f1))
        refuse(c.line, c.tokens[0], "the sweep must run from a frequency above 0 upwards");
    Settings s;
    s.fmin = f1;
    s.fmax = f2;
    if (scale == "dec") {
        s.fsca = true;
        s.fstp = points;
    } else if (scale == "oct") {
        s.fsca = true;
        s.fstp = points / std::log10(2.0);
    } else if (scale == "lin") {
        s.fsca = false;
        s.fstp = points > 1 ? (f2 - f1) / (points - 1) : 1;
    } else {
        refuse(c.line, c.tokens[0], c.tokens[1] + " is no sweep scale (dec, oct or lin)");
    }
    rd.sweep_settings = s;
}

// The sweep comment of a deck that zest-spice wrote, when the .ac line below
// it is still the one written for it.
std::optional<Settings> commented_sweep(const Reader& rd, const Card& ac, bool& never_derived) {
    if (!rd.sweep) return std::nullopt;
    Settings s;
    std::optional<Real> fdel;
    for (const auto& [key, value] : setting_pairs(*rd.sweep)) {
        const auto v = plain_number(value);
        if (key == "fsca")
            s.fsca = value == "log";
        else if (key == "fstp" && v)
            s.fstp = *v;
        else if (key == "fmin" && v)
            s.fmin = *v;
        else if (key == "fmax" && v)
            s.fmax = *v;
        else if (key == "fdel" && v)
            fdel = *v;
        else
            return std::nullopt;
    }
    if (fdel)
        s.fdel = *fdel;
    else
        apply_fdel_rule(s);
    const auto fs = sweep_frequencies(s);
    if (fs.empty() || ac_line(s, fs).line != ac.text) return std::nullopt;
    never_derived = fdel.has_value();
    return s;
}

// The element lines written for the entry of a comment, when they follow it
// unchanged: the entry is then taken as it stands.
std::size_t take_commented_entry(Reader& rd, std::size_t i) {
    const auto at = rd.comments_before.find(i);
    if (at == rd.comments_before.end()) return 0;
    const EntryComment& ec = at->second;
    const auto lines = element_lines(ec.element, ec.k);
    if (lines.empty() || i + lines.size() > rd.cards.size()) return 0;
    for (std::size_t j = 0; j < lines.size(); ++j)
        if (rd.cards[i + j].text != lines[j]) return 0;
    const EnteredElement& e = ec.element;
    std::vector<std::string> nodes;
    for (int n = 0; n < e.node_count; ++n)
        nodes.push_back(std::to_string(e.nodes[static_cast<std::size_t>(n)]));
    std::vector<Real> values(e.values.begin(), e.values.begin() + e.value_count);
    plan(rd, rd.cards[i], e.kind, nodes, values,
         "ZEST entry " + std::to_string(ec.k) + " (deck line " + std::to_string(rd.cards[i].line) +
             ")");
    return lines.size();
}

void count_appearances(Reader& rd) {
    for (const Card& c : rd.cards) {
        const char kind = c.name().empty() ? 0 : c.name()[0];
        std::size_t nodes = 0;
        if (kind == 'R' || kind == 'C' || kind == 'L' || kind == 'V' || kind == 'I' || kind == 'D')
            nodes = 2;
        else if (kind == 'T' || kind == 'G' || kind == 'E')
            nodes = 4;
        std::set<std::string> seen;
        for (std::size_t i = 1; i <= nodes && i < c.tokens.size(); ++i)
            if (seen.insert(c.tokens[i]).second) ++rd.appearances[c.tokens[i]];
    }
}

bool touches_ground(const Reader& rd) {
    for (const auto& [name, count] : rd.appearances)
        if (is_ground(name)) return true;
    return false;
}

void refuse_model(const Card& c, char kind) {
    switch (kind) {
    case 'Q':
        refuse(c.line, c.label(),
               "a transistor model needs an operating point; enter its beta and r_e as a ZEST Q "
               "entry");
    case 'J':
    case 'Z':
        refuse(c.line, c.label(),
               "a FET model needs an operating point; enter its gm as a ZEST J entry");
    case 'M':
        refuse(c.line, c.label(),
               "a MOSFET model needs an operating point; enter its gm as a ZEST J entry");
    case 'D':
        refuse(c.line, c.label(),
               "a diode model needs an operating point; enter its small-signal resistance as a "
               "ZEST R entry");
    case 'X':
        refuse(c.line, c.label(),
               "a subcircuit call; ZEST has no subcircuits: write the subcircuit's elements into "
               "the deck");
    case 'I':
        refuse(c.line, c.label(),
               "a current source has no ZEST entry; ZEST's input is one AC voltage source");
    case 'F':
    case 'H':
        refuse(c.line, c.label(), "a current-controlled source has no ZEST entry");
    case 'B':
        refuse(c.line, c.label(), "a behavioural source has no ZEST entry");
    default:
        refuse(c.line, c.label(),
               "an element of type " + std::string(1, kind) + " has no ZEST entry (ZEST takes " +
                   std::string(element_letters) + ")");
    }
}

void read_control(Reader& rd, const Card& c) {
    const std::string word = lower(c.tokens[0]);
    if (word == ".ac") {
        bool never = false;
        if (auto s = commented_sweep(rd, c, never)) {
            rd.sweep_settings = *s;
            rd.step_never_derived = never;
        } else {
            read_ac(rd, c);
        }
        return;
    }
    if (word == ".print" || word == ".plot" || word == ".probe") return read_print(rd, c);
    // Lines that do not change the circuit or its AC analysis.
    static const std::set<std::string> ignored = {
        ".options", ".option", ".opt",   ".op",    ".tran",   ".dc",      ".noise", ".disto",
        ".tf",      ".sens",   ".pz",    ".four",  ".meas",   ".measure", ".save",  ".ic",
        ".nodeset", ".temp",   ".width", ".title", ".global", ".backanno"};
    if (ignored.contains(word)) return;
    if (word == ".subckt" || word == ".ends")
        refuse(c.line, c.tokens[0] + (c.tokens.size() > 1 ? " " + c.tokens[1] : ""),
               "ZEST has no subcircuits: write the subcircuit's elements into the deck");
    if (word == ".model")
        refuse(c.line, c.tokens[0] + (c.tokens.size() > 1 ? " " + c.tokens[1] : ""),
               "device models need an operating point; ZEST takes small-signal elements");
    if (word == ".include" || word == ".inc" || word == ".lib")
        refuse(c.line, c.tokens[0],
               "the deck reader reads no other file: put the lines into the deck");
    if (word == ".param" || word == ".func")
        refuse(c.line, c.tokens[0], "parameters are not taken: write the values into the lines");
    refuse(c.line, c.tokens[0], "an unknown control line");
}

void read_cards(Reader& rd) {
    count_appearances(rd);
    // Inductors by name, and which K couples each.
    std::map<std::string, const Card*> inductors;
    std::map<std::string, const Card*> coupled_by;
    std::set<std::string> seen;
    for (const Card& c : rd.cards) {
        const std::string name = c.name();
        if (name[0] == '.') continue;
        if (!seen.insert(name).second)
            refuse(c.line, c.label(), "a second element named " + c.label());
        if (name[0] == 'L') inductors[name] = &c;
    }
    for (const Card& c : rd.cards) {
        if (c.name()[0] != 'K') continue;
        need_fields(c, 3, "two inductors and a coupling");
        for (std::size_t i = 1; i <= 2; ++i) {
            const std::string l = upper(c.tokens[i]);
            if (!inductors.contains(l))
                refuse(c.line, c.label(), l + " is no inductor of the deck");
            if (coupled_by.contains(l))
                refuse(c.line, c.label(),
                       l + " is coupled by " + coupled_by[l]->name() +
                           " already; ZEST's transformer couples two windings");
            coupled_by[l] = &c;
        }
    }
    if (!touches_ground(rd)) {
        const auto source = std::find_if(rd.cards.begin(), rd.cards.end(),
                                         [](const Card& c) { return c.name()[0] == 'V'; });
        const auto element = std::find_if(rd.cards.begin(), rd.cards.end(),
                                          [](const Card& c) { return c.name()[0] != '.'; });
        const auto at = source != rd.cards.end() ? source : element;
        if (at == rd.cards.end()) refuse(0, "deck", "the deck has no elements");
        refuse(at->line, at->label(),
               "no element of the deck touches the ground (node 0 or gnd), ZEST's node 0");
    }

    for (std::size_t i = 0; i < rd.cards.size();) {
        if (const std::size_t taken = take_commented_entry(rd, i)) {
            i += taken;
            continue;
        }
        const Card& c = rd.cards[i++];
        const std::string name = c.name();
        const char kind = name[0];
        switch (kind) {
        case '.':
            read_control(rd, c);
            break;
        case 'R':
        case 'C':
        case 'L': {
            need_fields(c, 3, "two nodes and a value");
            const Real v = value_of(c, 3, "value");
            if (kind == 'R')
                no_more_fields(c, 4, {});
            else
                no_more_fields(c, 4, {"ic"});
            if (kind == 'L' && coupled_by.contains(name)) {
                // A winding: its nodes are numbered here, the transformer
                // entered at its K.
                number_node(rd, c, c.tokens[1]);
                number_node(rd, c, c.tokens[2]);
                break;
            }
            plan(rd, c, kind, {c.tokens[1], c.tokens[2]}, {v}, line_note(c) + ": " + c.tokens[3]);
            break;
        }
        case 'K': {
            const Card& l1 = *inductors[upper(c.tokens[1])];
            const Card& l2 = *inductors[upper(c.tokens[2])];
            const Real k = value_of(c, 3, "coupling");
            no_more_fields(c, 4, {});
            need_fields(l1, 3, "two nodes and a value");
            need_fields(l2, 3, "two nodes and a value");
            const Real lp = value_of(l1, 3, "value");
            const Real ls = value_of(l2, 3, "value");
            if (!(k >= 0.0001 && k <= 0.9999))
                refuse(c.line, c.label(),
                       "a coupling of " + c.tokens[3] +
                           " is outside 0.0001 to 0.9999, which the transformer takes");
            if (!(lp > 0) || !(ls > 0))
                refuse(c.line, c.label(), "the coupled inductances must be above 0");
            plan(rd, c, 'T', {l1.tokens[1], l1.tokens[2], l2.tokens[1], l2.tokens[2]},
                 {lp, std::sqrt(ls / lp), k},
                 line_note(c) + ": " + l1.label() + " (deck line " + std::to_string(l1.line) +
                     ") the primary, " + l2.label() + " (deck line " + std::to_string(l2.line) +
                     ") the secondary, dotted on their first nodes");
            break;
        }
        case 'T':
            read_line_card(rd, c);
            break;
        case 'G':
            read_vccs(rd, c);
            break;
        case 'E':
            read_vcvs(rd, c);
            break;
        case 'V':
            read_source(rd, c);
            break;
        default:
            refuse_model(c, kind);
        }
    }
    if (rd.planned.empty()) refuse(rd.end_line, "deck", "the deck enters no element");
    if (!rd.in_node)
        refuse(rd.end_line, "deck",
               "the deck has no AC voltage source; ZEST's input is the node it drives");
    if (rd.out_node && std::find(rd.names.begin(), rd.names.end(), *rd.out_node) == rd.names.end())
        refuse(rd.out_line, ".print", "no element touches node " + *rd.out_node);
}

// The numbers of the nodes: a deck whose nodes are named 1 to n keeps them;
// any other is numbered in order of appearance.
std::map<std::string, int> numbering(const std::vector<std::string>& names) {
    std::map<std::string, int> numbers;
    bool numeric = true;
    std::set<int> values;
    for (const auto& n : names) {
        const auto v = parse_int(n);
        if (!v || std::to_string(*v) != n)
            numeric = false;
        else
            values.insert(*v);
    }
    numeric = numeric && !values.empty() && *values.begin() == 1 &&
              *values.rbegin() == static_cast<int>(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        numbers[names[i]] = numeric ? *parse_int(names[i]) : static_cast<int>(i) + 1;
    return numbers;
}

void apply_display(Settings& s, const std::string& text) {
    for (const auto& [key, value] : setting_pairs(text)) {
        const auto v = plain_number(value);
        if (key == "disp") s.disp = value == "plt";
        if (key == "ysca") s.ysca = value == "db";
        if (key == "ymax" && v) s.ymax = *v;
        if (key == "ymin" && v) s.ymin = *v;
        if (key == "width")
            if (const auto w = parse_int(value)) s.width = *w;
        if (key == "ext") s.ext = value == "on";
    }
}

} // namespace

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string refusal_text(const std::string& file, const Refusal& r) {
    if (r.line == 0) return file + ": " + r.reason;
    return file + ":" + std::to_string(r.line) + ": " + r.element + ": " + r.reason;
}

std::optional<Real> spice_value(std::string_view text) { return parse_value(text); }

DeckReading read_deck(std::string_view text) {
    DeckReading result;
    try {
        Reader rd;
        gather(rd, text);
        read_cards(rd);
        const auto numbers = numbering(rd.names);
        ImportedDeck d;
        int highnode = 1;
        for (const Planned& p : rd.planned) {
            ImportedEntry entry;
            EnteredElement& e = entry.element;
            e.kind = p.kind;
            e.node_count = static_cast<int>(p.nodes.size());
            e.value_count = static_cast<int>(p.values.size());
            std::string names;
            for (std::size_t i = 0; i < p.nodes.size(); ++i) {
                const int n = is_ground(p.nodes[i]) ? 0 : numbers.at(p.nodes[i]);
                e.nodes[i] = static_cast<NodeNumber>(n);
                highnode = std::max(highnode, n);
                names += ' ' + p.nodes[i];
            }
            std::copy(p.values.begin(), p.values.end(), e.values.begin());
            entry.comment =
                p.comment.starts_with("ZEST entry") ? p.comment : p.comment + "; nodes" + names;
            d.entries.push_back(entry);
        }
        d.nodes.resize(rd.names.size());
        for (const auto& [name, n] : numbers) d.nodes[static_cast<std::size_t>(n - 1)] = name;

        Settings target;
        if (rd.display) apply_display(target, *rd.display);
        if (rd.sweep_settings) {
            target.fsca = rd.sweep_settings->fsca;
            target.fstp = rd.sweep_settings->fstp;
            target.fmin = rd.sweep_settings->fmin;
            target.fmax = rd.sweep_settings->fmax;
        }
        const int innode = numbers.at(*rd.in_node);
        const int outnode = rd.out_node ? numbers.at(*rd.out_node) : 0;
        d.settings = target;
        d.derive_step = !rd.step_never_derived;
        d.innode = innode;
        d.outnode = outnode;
        d.highnode = highnode;
        d.notes.push_back("in: node " + std::to_string(innode) + " (" + *rd.in_node +
                          "), driven by " + rd.in_element + " (deck line " +
                          std::to_string(rd.in_line) + ")");
        if (rd.out_node)
            d.notes.push_back("out: node " + std::to_string(outnode) + " (" + *rd.out_node +
                              "), printed on deck line " + std::to_string(rd.out_line));
        else
            d.notes.push_back(
                "out: the deck prints no node voltage; ZEST takes the highest node, " +
                std::to_string(highnode));
        if (!rd.sweep_settings) d.notes.push_back("the deck has no .ac line; ZEST's sweep is kept");
        if (rd.sweep_settings && !rd.step_never_derived) {
            // ngspice ends a sweep on its stop frequency; ZEST's steps end
            // on the last point not above it.
            Settings swept = target;
            apply_fdel_rule(swept);
            const auto fs = sweep_frequencies(swept);
            if (!fs.empty() && fs.back() < target.fmax * (1 - 1e-9))
                d.notes.push_back("ZEST's last point is " + deck_number(fs.back()) +
                                  " Hz; ngspice also sweeps the stop frequency, " +
                                  deck_number(target.fmax) + " Hz");
        }
        if (rd.control_from)
            d.notes.push_back("the .control block (lines " + std::to_string(rd.control_from) +
                              " to " + std::to_string(rd.control_to) + ") is not read");
        result.deck = std::move(d);
    } catch (const Refused& r) {
        result.refusal = r.r;
    }
    return result;
}

} // namespace zest::spice
