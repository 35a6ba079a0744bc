#include "spice/translate.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <set>

#include "forms/value.h"
#include "spice/deck.h"
#include "spice/expand.h"
#include "spice/fields.h"

namespace zest::spice {

namespace {

constexpr Real least_step = 1e-6;  // the least fstp MODIFY takes
constexpr Real least_fmin = 1e-6;  // MODIFY raises a lower fmin to this
constexpr Real nominal_temperature = 27;
// ngspice takes a resistance of exactly 0 as 1 mOhm (a smaller one as it is).
constexpr Real ngspice_zero_resistance = 1e-3;

// The op-amp that stands for a voltage-controlled voltage source: the least
// output resistance the entry takes (at which it has no pole whatever its
// break frequency) and a break frequency far above any sweep.
constexpr Real vcvs_r_out = 1e-6;
constexpr Real vcvs_break_freq = 1e30;

constexpr std::string_view element_letters = "R, C, L, K, T, E, G, V and I";


// The key of a node name: SPICE's names are one whatever their case, and
// every name of the ground is "0".
std::string node_key(std::string_view name) { return is_ground_node(name) ? "0" : lower_case(name); }

std::string line_text(const Place& p) { return "line " + std::to_string(p.line); }

// "a", "a and b", "a, b and c".
std::string listing(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

bool same_fields(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower_case(a[i]) != lower_case(b[i])) return false;
    return true;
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
        const auto v = parse_real(words[static_cast<std::size_t>(2 + e.node_count + i)]);
        if (!v) return std::nullopt;
        e.values[static_cast<std::size_t>(i)] = *v;
    }
    return c;
}

// Keyword and value pairs of a settings comment.
std::vector<std::pair<std::string, std::string>> setting_pairs(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    const auto words = fields(text);
    for (std::size_t i = 0; i + 1 < words.size(); i += 2) pairs.emplace_back(words[i], words[i + 1]);
    return pairs;
}

// How an element's card touches a node: whether it puts something into the
// node's row of the nodal matrix (a current that depends on some voltage)
// and into its column (a current that depends on the node's voltage).
struct Use {
    std::string element;
    Place place;
    bool row = false;
    bool column = false;
};

// An element on its way to an entry: node keys until they are numbered.
struct Planned {
    char kind = 0;
    std::vector<std::string> nodes;
    std::vector<Real> values;
    std::string comment;
    bool taken_as_written = false; // a ZEST entry of a deck zest-spice wrote
};

struct Source {
    std::optional<Real> ac_magnitude;
    Real ac_phase = 0;
};

// The AC source: the keys of its two nodes; which one it drives is known
// only once every join is.
struct Drive {
    std::string a, b;
    std::string element;
    Place place;
    bool current = false;
};

struct Output {
    std::string key;
    std::string choice_tail; // after "out: node N (NAME), "
};

// Node keys joined into one, each join known by its root: a union-find.
struct Joins {
    std::map<std::string, std::string> parent;

    std::string find(const std::string& key) {
        auto at = parent.find(key);
        if (at == parent.end() || at->second == key) return key;
        const std::string root = find(at->second);
        at->second = root;
        return root;
    }
    // Joins two into one; the ground ("0") stays the root of its join.
    void join(const std::string& a, const std::string& b) {
        std::string ra = find(a), rb = find(b);
        if (ra == rb) return;
        if (rb == "0") std::swap(ra, rb);
        parent[ra] = ra;
        parent[rb] = ra;
    }
};

struct Translation {
    Translation(std::vector<Problem>& p, std::vector<Note>& n) : problems(p), notes(n) {}
    std::vector<Problem>& problems;
    std::vector<Note>& notes;
    std::string top_file; // the deck's own file, as its messages name it

    std::map<std::string, std::string> spelling; // node key -> first spelling
    std::vector<std::string> order;              // node keys in order of appearance
    Joins joins;                                 // the joins of DC voltage sources
    std::map<std::string, std::vector<Use>> uses;
    std::vector<std::pair<std::string, std::string>> paths; // admittances between nodes
    std::vector<Planned> planned;
    std::size_t lines_planned = 0;

    std::map<std::string, int> appearances;        // element cards naming each node
    std::set<std::string> models;                  // the names of the .model cards
    std::map<std::string, const Card*> inductors;  // by lower-case name
    std::map<std::string, const Card*> coupled_by; // inductor -> its K

    std::optional<Drive> drive;
    std::deque<Card> linear_polys; // POLY(1) cards as the linear sources they are
    bool source_refused = false; // a V or I card whose values were refused: it may be the input
    const Card* sweep_card = nullptr;
    std::optional<Real> temperature; // of the circuit: .temp, .options temp=
    const Card* temperature_card = nullptr;
    std::optional<Real> tnom; // the nominal temperature: .options tnom=
    std::size_t biased = 0;   // transistors and diodes the bias stage replaced

    void problem(const Card& c, std::string reason) {
        problems.push_back({c.place, c.fields.empty() ? std::string() : c.fields[0], std::move(reason)});
    }
    void note(const Card& c, std::string text) { notes.push_back({c.place, std::move(text)}); }

    // A node named by a card: its key, its first spelling kept for messages.
    std::string name_node(const Card& c, const std::string& name, bool row, bool column) {
        const std::string key = node_key(name);
        if (!spelling.contains(key)) {
            spelling[key] = name;
            order.push_back(key);
        }
        uses[key].push_back({c.fields[0], c.place, row, column});
        return key;
    }
};

bool need(Translation& t, const Card& c, std::size_t count, const char* what) {
    if (c.fields.size() >= count + 1) return true;
    t.problem(c, "the line ends after " + std::to_string(c.fields.size() - 1) + " of its " +
                     std::to_string(count) + " fields (" + what + ")");
    return false;
}

std::optional<Real> value_in(Translation& t, const Card& c, const std::string& text) {
    const auto v = parse_value(text);
    if (!v)
        t.problem(c, text + " is not a value: a number, then at most a scale (f p n u m k meg g "
                            "t) and unit letters");
    return v;
}

// The instance parameters of an R, C or L card after its nodes (and value).
struct Instance {
    std::optional<Real> value;
    std::optional<Real> ac; // a resistor's AC resistance
    Real m = 1;
    bool has_tc = false;
    bool has_ic = false;
    std::optional<Real> temperature; // temp=
    std::optional<Real> dtemp;       // dtemp=: above the circuit's
    bool ok = true;
};

Instance read_instance(Translation& t, const Card& c) {
    Instance in;
    const char kind = c.kind;
    const std::set<std::string> value_keys = kind == 'R'   ? std::set<std::string>{"r", "resistance"}
                                             : kind == 'C' ? std::set<std::string>{"c", "capacitance"}
                                                           : std::set<std::string>{"l", "inductance"};
    for (std::size_t i = 3; i < c.fields.size(); ++i) {
        const std::string& field = c.fields[i];
        const auto eq = field.find('=');
        if (eq == std::string::npos) {
            if (i == 3 && !in.value) {
                in.value = value_in(t, c, field);
                if (!in.value) in.ok = false;
                continue;
            }
            if (t.models.contains(lower_case(field)))
                t.problem(c, "an element with a model (" + field +
                                 ") has no ZEST entry; ZEST takes a value, as it is given");
            else
                t.problem(c, field + " has no place in the ZEST entry (a model or a value too many)");
            in.ok = false;
            continue;
        }
        const std::string key = lower_case(field.substr(0, eq));
        const std::string text = field.substr(eq + 1);
        const bool known = value_keys.contains(key) || key == "m" || key == "tc" || key == "tc1" ||
                           key == "tc2" || key == "temp" || key == "dtemp" ||
                           (key == "ac" && kind == 'R') || (key == "ic" && kind != 'R') ||
                           (key == "noisy" && kind == 'R');
        if (!known) {
            t.problem(c, field + " has no place in the ZEST entry");
            in.ok = false;
            continue;
        }
        if (key == "noisy") continue; // noise only
        // tc= may give both coefficients: "tc=0.01,0.002" is one field.
        std::optional<Real> v;
        if (key == "tc") {
            v = Real(0);
            std::size_t from = 0;
            while (from <= text.size()) {
                const auto comma = std::min(text.find(',', from), text.size());
                const auto part = value_in(t, c, text.substr(from, comma - from));
                if (!part) {
                    v.reset();
                    break;
                }
                if (*part != 0) v = *part;
                from = comma + 1;
            }
        } else {
            v = value_in(t, c, text);
        }
        if (!v) {
            in.ok = false;
            continue;
        }
        if (value_keys.contains(key))
            in.value = *v;
        else if (key == "ac")
            in.ac = *v;
        else if (key == "m")
            in.m = *v;
        else if (key == "tc" || key == "tc1" || key == "tc2")
            in.has_tc = in.has_tc || *v != 0;
        else if (key == "ic")
            in.has_ic = true;
        else if (key == "temp")
            in.temperature = *v;
        else if (key == "dtemp")
            in.dtemp = *v;
    }
    if (in.ok && !in.value) {
        t.problem(c, "the line gives no value");
        in.ok = false;
    }
    if (in.ok && !(in.m > 0)) {
        t.problem(c, "m=" + deck_number(in.m) + " is no number of elements in parallel (above 0)");
        in.ok = false;
    }
    return in;
}

void plan(Translation& t, const Card& c, char kind, std::vector<std::string> nodes,
          std::vector<Real> values, std::string comment) {
    if (kind == 'X' || kind == 'S' || kind == 'O') {
        if (t.lines_planned == static_cast<std::size_t>(line_capacity)) {
            t.problem(c, "ZEST's line table holds 20 lines and stubs");
            return;
        }
        ++t.lines_planned;
    }
    t.planned.push_back({kind, std::move(nodes), std::move(values), std::move(comment), false});
}

// Where a card stands, for the comment of its entry: "deck line 3" in the
// deck itself, "parts.inc line 3" in a file it includes.
std::string where(const Translation& t, const Place& p) {
    return (p.file == t.top_file ? std::string("deck") : p.file) + " " + line_text(p);
}
std::string line_note(const Translation& t, const Card& c) {
    return c.fields[0] + " (" + where(t, c.place) + ")";
}

void notes_of_instance(Translation& t, const Card& c, const Instance& in) {
    if (in.has_tc)
        t.note(c, c.fields[0] + ": its temperature coefficients have no effect at the nominal " +
                      "temperature, at which ZEST takes its value");
    if ((in.temperature || in.dtemp) && !in.has_tc)
        t.note(c, c.fields[0] + ": its temperature has no effect on a value without temperature "
                                "coefficients");
    if (in.has_ic) t.note(c, c.fields[0] + ": ic= is a transient analysis's start; ignored");
}

void translate_passive(Translation& t, const Card& c) {
    if (!need(t, c, 2, "two nodes and a value")) return;
    const Instance in = read_instance(t, c);
    if (!in.ok) return;
    // Temperature coefficients change a value by the element's temperature
    // above the nominal one, which ZEST does not do.
    const Real nominal = t.tnom.value_or(nominal_temperature);
    const Real temperature =
        in.temperature.value_or(t.temperature.value_or(nominal_temperature) + in.dtemp.value_or(0));
    if (in.has_tc && temperature != nominal) {
        const std::string from = in.temperature || in.dtemp || !t.temperature_card
                                     ? std::string()
                                     : " (" + t.temperature_card->fields[0] + ", " +
                                           line_text(t.temperature_card->place) + ")";
        t.problem(c, "its temperature coefficients change its value at " + deck_number(temperature) +
                         " degrees" + from + ", away from the nominal " + deck_number(nominal) +
                         "; ZEST takes the value as given");
        return;
    }
    notes_of_instance(t, c, in);
    const std::string a = t.name_node(c, c.fields[1], true, true);
    const std::string b = t.name_node(c, c.fields[2], true, true);
    t.paths.emplace_back(a, b);
    const std::string name = lower_case(c.fields[0]);
    if (c.kind == 'L' && t.coupled_by.contains(name)) {
        if (in.m != 1) t.problem(c, "a coupled winding with m= has no ZEST transformer");
        return; // a winding: the transformer is entered at its K
    }
    Real v = *in.value;
    std::string told = c.fields.size() > 3 ? c.fields[3] : deck_number(v);
    if (c.kind == 'R' && in.ac) {
        v = *in.ac;
        told = "ac=" + deck_number(v);
        t.note(c, c.fields[0] + ": its AC resistance ac=" + deck_number(v) +
                      " is the one an AC analysis uses");
    }
    if (c.kind == 'R' && v == 0) {
        v = ngspice_zero_resistance;
        told += " (0 ohm, which ngspice takes as 1 mOhm)";
        t.note(c, c.fields[0] + " is 0 ohm, which ngspice takes as 1 mOhm; so does ZEST");
    }
    if (in.m != 1) {
        v = c.kind == 'C' ? v * in.m : v / in.m;
        told += " m=" + deck_number(in.m);
    }
    plan(t, c, c.kind, {c.fields[1], c.fields[2]}, {v}, line_note(t, c) + ": " + told);
}

void translate_coupling(Translation& t, const Card& c) {
    if (!need(t, c, 3, "two inductors and a coupling")) return;
    if (c.fields.size() > 4) {
        t.problem(c, "ZEST's transformer couples two windings; " + c.fields[0] + " names more");
        return;
    }
    const Card* windings[2] = {nullptr, nullptr};
    bool ok = true;
    for (std::size_t i = 1; i <= 2; ++i) {
        const std::string l = lower_case(c.fields[i]);
        const auto at = t.inductors.find(l);
        if (at == t.inductors.end()) {
            t.problem(c, c.fields[i] + " is no inductor of the deck");
            ok = false;
            continue;
        }
        if (t.coupled_by.at(l) != &c) {
            t.problem(c, c.fields[i] + " is coupled by " + t.coupled_by.at(l)->fields[0] +
                             " already; ZEST's transformer couples two windings, and a winding "
                             "belongs to one transformer");
            ok = false;
            continue;
        }
        windings[i - 1] = at->second;
    }
    const auto k = ok ? value_in(t, c, c.fields[3]) : std::nullopt;
    if (!k) return;
    const Card& l1 = *windings[0];
    const Card& l2 = *windings[1];
    if (l1.fields.size() < 4 || l2.fields.size() < 4) return; // refused at the inductor
    const auto value_of_winding = [](const Card& l) -> std::optional<Real> {
        for (std::size_t i = 3; i < l.fields.size(); ++i) {
            const std::string f = lower_case(l.fields[i]);
            if (f.starts_with("l=")) return parse_value(f.substr(2));
            if (f.starts_with("inductance=")) return parse_value(f.substr(11));
        }
        return parse_value(l.fields[3]);
    };
    const auto lp = value_of_winding(l1);
    const auto ls = value_of_winding(l2);
    if (!lp || !ls) return; // refused at the inductor
    // A negative coupling is the positive one with the secondary turned round.
    const bool turned = *k < 0;
    const Real coupling = std::fabs(*k);
    if (!(coupling >= 0.0001 && coupling <= 0.9999)) {
        t.problem(c, "a coupling of " + c.fields[3] +
                         " is outside 0.0001 to 0.9999, which the transformer takes");
        return;
    }
    if (!(*lp > 0) || !(*ls > 0)) {
        t.problem(c, "the coupled inductances must be above 0");
        return;
    }
    const std::string& s1 = l2.fields[turned ? 2 : 1];
    const std::string& s2 = l2.fields[turned ? 1 : 2];
    plan(t, c, 'T', {l1.fields[1], l1.fields[2], s1, s2}, {*lp, std::sqrt(*ls / *lp), coupling},
         line_note(t, c) + ": " + l1.fields[0] + " (" + where(t, l1.place) + ") the primary, " +
             l2.fields[0] + " (" + where(t, l2.place) + ") the secondary, dotted on " +
             (turned ? "its second node (a negative coupling)" : "their first nodes"));
}

// The number of element cards that name each node (by key), each card
// counted once: a line's port whose conductor no other card names is open.
std::map<std::string, int> appearances(const ExpandedDeck& deck) {
    std::map<std::string, int> count;
    for (const Card& c : deck.cards) {
        std::size_t nodes = 0;
        if (std::string_view("RCLVI").find(c.kind) != std::string_view::npos)
            nodes = 2;
        else if (c.kind == 'T' || c.kind == 'G' || c.kind == 'E')
            nodes = 4;
        std::set<std::string> seen;
        for (std::size_t i = 1; i <= nodes && i < c.fields.size(); ++i)
            if (seen.insert(node_key(c.fields[i])).second) ++count[node_key(c.fields[i])];
    }
    return count;
}

bool dangling(const Translation& t, const std::string& name) {
    const std::string key = node_key(name);
    if (key == "0") return false;
    const auto at = t.appearances.find(key);
    return at == t.appearances.end() || at->second <= 1;
}

void translate_line(Translation& t, const Card& c) {
    if (!need(t, c, 4, "four nodes")) return;
    std::optional<Real> z0, td, freq, nl;
    for (std::size_t i = 5; i < c.fields.size(); ++i) {
        const std::string& f = c.fields[i];
        const auto eq = f.find('=');
        const std::string key = lower_case(f.substr(0, eq));
        if (eq == std::string::npos) {
            t.problem(c, f + " is not a parameter of a lossless line (Z0=, TD=, F=, NL=)");
            return;
        }
        const auto v = value_in(t, c, f.substr(eq + 1));
        if (!v) return;
        if (key == "z0")
            z0 = v;
        else if (key == "td")
            td = v;
        else if (key == "f")
            freq = v;
        else if (key == "nl")
            nl = v;
        else {
            t.problem(c, f + " has no place in ZEST's lossless line (it takes Z0 and TD, or F and NL)");
            return;
        }
    }
    if (!z0 || !(*z0 > 0)) return t.problem(c, "a line needs a Z0 above 0");
    if (td && freq) return t.problem(c, "give the line's TD or its F, not both");
    Real qw = 0;
    if (td) {
        if (!(*td > 0)) return t.problem(c, "a line needs a TD above 0");
        qw = 1 / (4 * *td);
    } else if (freq) {
        const Real length = nl ? *nl : 0.25;
        if (!(*freq > 0) || !(length > 0)) return t.problem(c, "a line needs an F and an NL above 0");
        qw = *freq / (4 * length);
    } else {
        return t.problem(c, "a line needs its delay: TD, or F (and NL)");
    }
    const std::string& a = c.fields[1];
    const std::string& b = c.fields[2];
    const std::string& d = c.fields[3];
    const std::string& e = c.fields[4];
    const std::string values = " Z0 " + deck_number(*z0) + ", a quarter wave at " + deck_number(qw) + " Hz";
    // A port shorted, or open (a conductor that no other element touches),
    // leaves a stub at the other port.
    const bool d_open = dangling(t, d), e_open = dangling(t, e);
    const bool a_open = dangling(t, a), b_open = dangling(t, b);
    std::string keys[4];
    for (std::size_t i = 0; i < 4; ++i) keys[i] = t.name_node(c, c.fields[i + 1], true, true);
    // The line's conductors carry current between its ports: one part of the
    // circuit as far as a path to the ground goes.
    t.paths.emplace_back(keys[0], keys[1]);
    t.paths.emplace_back(keys[0], keys[2]);
    t.paths.emplace_back(keys[0], keys[3]);
    const auto same = [](const std::string& x, const std::string& y) { return node_key(x) == node_key(y); };
    if (same(d, e))
        plan(t, c, 'S', {a, b}, {*z0, qw}, line_note(t, c) + ": far end shorted," + values);
    else if (d_open || e_open)
        plan(t, c, 'O', {a, b}, {*z0, qw}, line_note(t, c) + ": far end open," + values);
    else if (same(a, b))
        plan(t, c, 'S', {d, e}, {*z0, qw}, line_note(t, c) + ": near end shorted," + values);
    else if (a_open || b_open)
        plan(t, c, 'O', {d, e}, {*z0, qw}, line_note(t, c) + ": near end open," + values);
    else
        plan(t, c, 'X', {a, b, d, e}, {*z0, qw}, line_note(t, c) + ":" + values);
}

// A linear controlled source: two output nodes, two control nodes and a
// value, nothing else.
std::optional<Real> linear_source_value(Translation& t, const Card& c, const char* what) {
    if (c.fields.size() == 6) return value_in(t, c, c.fields[5]);
    for (const auto& f : c.fields)
        if (const std::string l = lower_case(f); l.starts_with("value") || l.starts_with("poly") ||
                                            l.starts_with("table") || l.starts_with("laplace") ||
                                            l.starts_with("vol") || l.starts_with("cur") ||
                                            l.starts_with("freq") || l.find('{') != std::string::npos) {
            t.problem(c, "a behavioural or nonlinear source has no ZEST entry; ZEST's "
                         "controlled sources are linear (two output nodes, two control "
                         "nodes and a " +
                             std::string(what) + ")");
            return std::nullopt;
        }
    if (!need(t, c, 5, "two output nodes, two control nodes and a value")) return std::nullopt;
    t.problem(c, "only a linear source (four nodes and a " + std::string(what) +
                     ") has a ZEST entry");
    return std::nullopt;
}

// A POLY(1) source with a constant and a linear coefficient is linear: the
// constant is a DC offset, with no part at AC, and the linear coefficient
// is the gain. Its card as a linear source's, said once; any other card
// as it stands.
const Card& as_linear_poly(Translation& t, const Card& c) {
    const auto& f = c.fields;
    std::size_t control = 0; // the field of the first control node
    if (f.size() > 3 && lower_case(f[3]) == "poly(1)")
        control = 4;
    else if (f.size() > 4 && lower_case(f[3]) == "poly" && f[4] == "1")
        control = 5;
    if (control == 0 || f.size() != control + 4 || !parse_value(f[control + 2])) return c;
    Card linear = c;
    linear.fields = {f[0], f[1], f[2], f[control], f[control + 1], f[control + 3]};
    t.note(c, f[0] + " is POLY(1) with a constant and a linear coefficient: linear, its " +
                  (c.kind == 'G' ? "transconductance " : "gain ") + f[control + 3] +
                  "; the constant " + f[control + 2] + " is a DC offset, with no part at AC");
    return t.linear_polys.emplace_back(std::move(linear));
}

void translate_vcvs(Translation& t, const Card& c) {
    const auto gain = linear_source_value(t, c, "gain");
    if (!gain) return;
    const std::string p = t.name_node(c, c.fields[1], true, true);
    const std::string m = t.name_node(c, c.fields[2], true, true);
    t.name_node(c, c.fields[3], false, true);
    t.name_node(c, c.fields[4], false, true);
    t.paths.emplace_back(p, m);
    plan(t, c, 'A', {c.fields[3], c.fields[4], c.fields[1], c.fields[2]},
         {*gain, vcvs_r_out, vcvs_break_freq},
         line_note(t, c) + ": an op-amp with the least output resistance (1e-6 ohm), no pole");
}

// A voltage-controlled current source as ZEST's FET, whose drain current
// gm v(gate, source) flows from the drain through the FET into the source.
// The source's current gm v(nc+, nc-) flows from n+ through it into n-: one
// FET when output and control share a node, otherwise up to four with their source
// from the ground, one for each pair of an output and a control node.
void translate_vccs(Translation& t, const Card& c) {
    const auto g = linear_source_value(t, c, "transconductance");
    if (!g) return;
    const std::string& a = c.fields[1]; // current leaves a ...
    const std::string& b = c.fields[2]; // ... through the source into b
    const std::string& p = c.fields[3];
    const std::string& m = c.fields[4];
    const std::string ka = t.name_node(c, a, true, false);
    const std::string kb = t.name_node(c, b, true, false);
    const std::string kp = t.name_node(c, p, false, true);
    const std::string km = t.name_node(c, m, false, true);
    t.paths.emplace_back(ka, kb);
    const auto fet = [&](const std::string& gate, const std::string& source, const std::string& drain,
                         Real gm, const std::string& what) {
        plan(t, c, 'J', {gate, source, drain}, {gm},
             line_note(t, c) + ": " + what + ", gate " + gate + ", source " + source + ", drain " + drain);
    };
    if (kb == km)
        fet(p, b, a, *g, "a FET");
    else if (ka == km)
        fet(p, a, b, -*g, "a FET");
    else if (kb == kp)
        fet(m, b, a, -*g, "a FET");
    else if (ka == kp)
        fet(m, a, b, *g, "a FET");
    else {
        // One FET from the ground for each output node and control node
        // that is not the ground: each puts its gm in one place of the
        // matrix, so the four places hold +-gm exactly, with no sum of
        // terms that cancel.
        for (const auto& [drain, out_sign] : {std::pair{a, 1}, std::pair{b, -1}})
            for (const auto& [gate, in_sign] : {std::pair{p, 1}, std::pair{m, -1}})
                if (!is_ground_node(drain) && !is_ground_node(gate))
                    fet(gate, "0", drain, out_sign * in_sign > 0 ? *g : -*g,
                        "a FET from the ground (one part of a transconductance between four nodes)");
    }
}

// The AC value of an independent source; the DC value and any transient
// waveform have no part in an AC analysis.
std::optional<Source> read_source(Translation& t, const Card& c) {
    Source s;
    const auto& f = c.fields;
    static const std::set<std::string> waveforms = {"sin", "pulse", "exp", "pwl", "sffm", "am",
                                                    "trnoise", "trrandom", "distof1", "distof2"};
    for (std::size_t i = 3; i < f.size(); ++i) {
        const std::string w = lower_case(f[i]);
        const auto paren = w.find('(');
        const std::string head = paren == std::string::npos ? w : w.substr(0, paren);
        if (w == "dc") {
            if (i + 1 < f.size() && parse_value(f[i + 1])) ++i;
        } else if (w == "ac") {
            s.ac_magnitude = 1;
            if (i + 1 < f.size())
                if (const auto v = parse_value(f[i + 1])) {
                    s.ac_magnitude = *v;
                    ++i;
                    if (i + 1 < f.size())
                        if (const auto ph = parse_value(f[i + 1])) {
                            s.ac_phase = *ph;
                            ++i;
                        }
                }
        } else if (w.starts_with("ac=")) {
            const auto v = value_in(t, c, f[i].substr(3));
            if (!v) return std::nullopt;
            s.ac_magnitude = *v;
        } else if (w.starts_with("dc=")) {
            if (!value_in(t, c, f[i].substr(3))) return std::nullopt;
        } else if (waveforms.contains(head)) {
            // Its numbers follow in the field or in the fields after it.
            while (paren == std::string::npos && i + 1 < f.size() && parse_value(f[i + 1])) ++i;
        } else if (i == 3 && parse_value(f[i])) {
            // the DC value
        } else {
            t.problem(c, f[i] + " has no place in an independent source");
            return std::nullopt;
        }
    }
    if (s.ac_magnitude && *s.ac_magnitude == 0) s.ac_magnitude.reset();
    return s;
}

void translate_source(Translation& t, const Card& c) {
    if (!need(t, c, 2, "two nodes")) return;
    const auto s = read_source(t, c);
    if (!s) {
        t.source_refused = true;
        return;
    }
    const bool voltage = c.kind == 'V';
    if (!s->ac_magnitude) {
        const std::string a = t.name_node(c, c.fields[1], false, false);
        const std::string b = t.name_node(c, c.fields[2], false, false);
        if (voltage) {
            t.joins.join(a, b);
            t.note(c, c.fields[0] + " has no AC value: a short at AC, so its nodes " + c.fields[1] +
                          " and " + c.fields[2] + " are one node");
        } else {
            t.note(c, c.fields[0] + " has no AC value: open at AC, left out");
        }
        return;
    }
    if (t.drive) {
        t.problem(c, "a second AC source; ZEST's gain is V(out)/V(in) for one input (" +
                         t.drive->element + ", " + line_text(t.drive->place) + ", drives it)");
        return;
    }
    const std::string a = t.name_node(c, c.fields[1], false, false);
    const std::string b = t.name_node(c, c.fields[2], false, false);
    t.drive = Drive{a, b, c.fields[0], c.place, !voltage};
    if (*s->ac_magnitude != 1 || s->ac_phase != 0)
        t.note(c, c.fields[0] + "'s AC " + deck_number(*s->ac_magnitude) +
                      (s->ac_phase != 0 ? " " + deck_number(s->ac_phase) : std::string()) +
                      ": ZEST's gain is the ratio V(out)/V(in), which the source's magnitude and "
                      "phase do not change");
}

void refuse_element(Translation& t, const Card& c) {
    switch (c.kind) {
    case 'F':
    case 'H':
        return t.problem(c, "a current-controlled source has no ZEST entry; ZEST's controlled "
                            "sources are controlled by a voltage");
    case 'B':
        return t.problem(c, "a behavioural source has no ZEST entry; ZEST's sources are linear");
    case 'A':
        return t.problem(c, "an XSPICE code model has no ZEST entry");
    case 'X':
        return t.problem(c, "a subcircuit call that was not expanded");
    default:
        // A kind that is not an ASCII letter is a byte of a longer UTF-8
        // letter: the message names the element instead.
        if (static_cast<unsigned char>(c.kind) >= 0x80)
            return t.problem(c, "an element of this type has no ZEST entry (ZEST takes " +
                                    std::string(element_letters) + ")");
        return t.problem(c, "an element of type " + std::string(1, c.kind) + " has no ZEST entry (ZEST takes " +
                                std::string(element_letters) + ")");
    }
}

// --- the analysis and the output ---

// The node voltages a print, plot or measurement names, in order: each
// v(a), vdb(a), vm(a), vp(a), vph(a), vr(a), vi(a) or v(a,b) in the text.
struct Printed {
    std::string text;
    std::vector<std::string> nodes;
    Place place;         // of the card or .control line that prints it
    std::string element; // its first field
};
std::vector<Printed> printed_voltages(std::string_view text) {
    static const std::set<std::string> functions = {"v", "vm", "vdb", "vp", "vph", "vr", "vi"};
    std::vector<Printed> out;
    const std::string low = lower_case(text);
    for (std::size_t open = low.find('('); open != std::string::npos; open = low.find('(', open + 1)) {
        std::size_t from = open;
        while (from > 0 && std::isalpha(static_cast<unsigned char>(low[from - 1]))) --from;
        if (from > 0) {
            const char before = low[from - 1];
            if (std::isalnum(static_cast<unsigned char>(before)) || before == '_' || before == '.' ||
                before == '#')
                continue;
        }
        if (!functions.contains(low.substr(from, open - from))) continue;
        const auto close = low.find(')', open);
        if (close == std::string::npos) break;
        Printed p{std::string(text.substr(from, close + 1 - from)), {}, {}, {}};
        std::string arg;
        for (std::size_t i = open + 1; i <= close; ++i) {
            const char ch = text[i];
            if (ch == ',' || ch == ' ' || ch == '\t' || ch == ')') {
                if (!arg.empty()) p.nodes.push_back(arg);
                arg.clear();
            } else {
                arg += ch;
            }
        }
        out.push_back(std::move(p));
    }
    return out;
}

Settings read_ac(Translation& t, const Card& c, const std::vector<std::string>& f, bool& ok) {
    Settings s;
    ok = false;
    if (f.size() < 5) {
        t.problem(c, "the line ends before the scale, the points and the two frequencies");
        return s;
    }
    const std::string scale = lower_case(f[1]);
    const auto points = value_in(t, c, f[2]);
    const auto f1 = points ? value_in(t, c, f[3]) : std::nullopt;
    const auto f2 = f1 ? value_in(t, c, f[4]) : std::nullopt;
    if (!f2) return s;
    if (!(*points >= 1) || *points != std::floor(*points)) {
        t.problem(c, "the number of points must be a whole number, 1 or more");
        return s;
    }
    if (!(*f1 > 0) || !(*f2 >= *f1)) {
        t.problem(c, "the sweep must run from a frequency above 0 upwards");
        return s;
    }
    if (*f1 < least_fmin) {
        t.problem(c, "a sweep from " + f[3] + " Hz: ZEST's sweep starts at 1e-6 Hz at the lowest");
        return s;
    }
    s.fmin = *f1;
    s.fmax = *f2;
    if (scale == "dec") {
        s.fsca = true;
        s.fstp = *points;
    } else if (scale == "oct") {
        s.fsca = true;
        s.fstp = *points / std::log10(2.0);
    } else if (scale == "lin") {
        s.fsca = false;
        if (*points == 1 || *f1 == *f2) {
            // One frequency: a step of f1 ends the sweep after it.
            s.fmax = s.fmin;
            s.fstp = *f1;
            if (*points > 1)
                t.note(c, "its " + f[2] + " points are all at " + f[3] +
                              " Hz; ZEST sweeps that frequency once");
        } else {
            s.fstp = (*f2 - *f1) / (*points - 1);
            if (s.fstp < least_step) {
                char step[32];
                std::snprintf(step, sizeof step, "%.6g", s.fstp);
                t.problem(c, "a step of " + std::string(step) +
                                 " Hz is below the least step ZEST takes, 1e-6 Hz");
                return s;
            }
        }
    } else {
        t.problem(c, f[1] + " is no sweep scale (dec, oct or lin)");
        return s;
    }
    ok = true;
    return s;
}

// The sweep comment of a deck that zest-spice wrote, when the .ac line below
// it is still the one written for it.
std::optional<Settings> commented_sweep(const std::optional<std::string>& comment,
                                        const std::vector<std::string>& ac) {
    if (!comment) return std::nullopt;
    Settings s;
    std::optional<Real> fdel;
    for (const auto& [key, value] : setting_pairs(*comment)) {
        const auto v = parse_real(value);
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
    if (fs.empty() || !same_fields(fields(ac_line(s, fs).line), ac)) return std::nullopt;
    return s;
}

// The display settings of a "* ZEST display:" comment, as far as MODIFY
// would take them.
void apply_display(Settings& s, const Line& line, std::vector<Note>& notes) {
    Settings d = s;
    for (const auto& [key, value] :
         setting_pairs(std::string_view(line.text).substr(display_comment_start.size()))) {
        const auto v = parse_real(value);
        if (key == "disp") d.disp = value == "plt";
        if (key == "ysca") d.ysca = value == "db";
        if (key == "ymax" && v) d.ymax = *v;
        if (key == "ymin" && v) d.ymin = *v;
        if (key == "width")
            if (const auto w = parse_int(value)) d.width = *w;
        if (key == "ext") d.ext = value == "on";
    }
    if (!(d.ymax > d.ymin)) {
        notes.push_back({line.place, "the display's ymax " + deck_number(d.ymax) + " is not above its ymin " +
                                         deck_number(d.ymin) + ", which ZEST refuses; the gain limits " +
                                         deck_number(s.ymax) + " and " + deck_number(s.ymin) + " are kept"});
        d.ymax = s.ymax;
        d.ymin = s.ymin;
    }
    s = d;
}

// Analyses other than .ac, which ZEST does not run.
bool is_other_analysis(const std::string& word) {
    static const std::set<std::string> analyses = {".op",   ".tran", ".dc", ".noise", ".disto", ".tf",
                                                   ".sens", ".pz",   ".four", ".sp",  ".pss"};
    return analyses.contains(word);
}

// Cards that change nothing of the circuit at AC or of its analysis.
bool is_ignored_control(const std::string& word) {
    static const std::set<std::string> ignored = {".options", ".option", ".opt",      ".ic",
                                                  ".nodeset", ".width",  ".title",    ".backanno",
                                                  ".csparam"};
    return ignored.contains(word);
}

// Temperatures of .temp and of ".options temp=" and "tnom=".
void read_temperature(Translation& t, const Card& c) {
    const std::string word = lower_case(c.fields[0]);
    std::optional<Real> v;
    if (word == ".temp" && c.fields.size() > 1) v = parse_value(c.fields[1]);
    if (word.starts_with(".opt"))
        for (const auto& f : c.fields) {
            if (lower_case(f).starts_with("temp=")) v = parse_value(f.substr(5));
            if (lower_case(f).starts_with("tnom="))
                if (const auto n = parse_value(f.substr(5))) t.tnom = n;
        }
    if (v) {
        t.temperature = v;
        t.temperature_card = &c;
    }
}

// The node voltages a print, plot or measurement card names, in order.
void add_printed(std::vector<Printed>& prints, const Place& place, const std::vector<std::string>& words) {
    std::string text;
    for (std::size_t i = 1; i < words.size(); ++i) text += words[i] + ' ';
    for (auto& p : printed_voltages(text)) {
        p.place = place;
        p.element = words[0];
        prints.push_back(std::move(p));
    }
}

void translate_control(Translation& t, const Card& c, std::vector<Printed>& prints) {
    const std::string word = lower_case(c.fields[0]);
    if (word == ".ac") {
        if (t.sweep_card) {
            t.note(c, "a second .ac line; ZEST sweeps the first (" + line_text(t.sweep_card->place) + ")");
            return;
        }
        t.sweep_card = &c;
        return;
    }
    if (word == ".global") return; // the expanding stage's
    if (word == ".print" || word == ".plot" || word == ".probe" || word == ".meas" ||
        word == ".measure" || word == ".save") {
        add_printed(prints, c.place, c.fields);
        if (word == ".meas" || word == ".measure")
            t.note(c, "ignored " + c.fields[0] + ": ZEST shows the gain and phase of each point");
        return;
    }
    if (word == ".temp") {
        // Devices biased at it: the bias stage's note says so.
        if (t.biased == 0)
            t.note(c, "ignored .temp: an R, C or L changes with temperature only by its temperature "
                      "coefficients");
        return;
    }
    if (is_other_analysis(word)) {
        t.note(c, "ignored " + c.fields[0] + ": ZEST runs the AC analysis only");
        return;
    }
    if (is_ignored_control(word)) {
        t.note(c, "ignored " + c.fields[0]);
        return;
    }
    t.problem(c, "an unknown control line");
}

// The ZEST comments of a deck that zest-spice wrote: the sweep to every
// digit, the display, and each entry comment with the card that follows it.
struct ZestComments {
    std::optional<std::string> sweep;
    std::optional<Line> display;
    std::map<std::size_t, EntryComment> before; // card index -> its entry
};

ZestComments zest_comments_of(const ExpandedDeck& deck) {
    ZestComments z;
    std::size_t card = 0;
    for (const Line& line : deck.zest_comments) {
        while (card < deck.cards.size() && deck.cards[card].place.file == line.place.file &&
               deck.cards[card].place.line < line.place.line)
            ++card;
        if (auto e = parse_entry_comment(line.text)) z.before[card] = *e;
        if (line.text.starts_with(display_comment_start)) z.display = line;
        if (line.text.starts_with(sweep_comment_start)) z.sweep = line.text.substr(sweep_comment_start.size());
    }
    return z;
}

// Names, inductors and their couplings, before any card is translated, so
// that a message names the cause: the cards that repeat a name are given back.
std::set<const Card*> check_names(Translation& t, const ExpandedDeck& deck) {
    std::map<std::string, const Card*> element_names;
    std::set<const Card*> duplicates;
    for (const Card& c : deck.cards) {
        if (c.kind == '.' || c.fields.empty()) continue;
        const std::string name = lower_case(c.fields[0]);
        const auto [at, fresh] = element_names.emplace(name, &c);
        if (!fresh) {
            t.problem(c, "a second element named " + c.fields[0] + " (the first is on " +
                             line_text(at->second->place) + ")");
            duplicates.insert(&c);
            continue;
        }
        if (c.kind == 'L') t.inductors[name] = &c;
    }
    for (const Card& c : deck.cards)
        if (c.kind == 'K' && !duplicates.contains(&c) && c.fields.size() >= 3)
            for (std::size_t i = 1; i <= 2; ++i) t.coupled_by.emplace(lower_case(c.fields[i]), &c);
    return duplicates;
}

// An entry as zest-spice wrote it, when the cards from `i` on are still the
// lines written under its comment: the number of cards taken, 0 for none.
std::size_t take_written_entry(Translation& t, const ExpandedDeck& deck, std::size_t i,
                               const EntryComment& ec) {
    const auto lines = element_lines(ec.element, ec.k);
    if (lines.empty() || i + lines.size() > deck.cards.size()) return 0;
    for (std::size_t j = 0; j < lines.size(); ++j)
        if (!same_fields(fields(lines[j]), deck.cards[i + j].fields)) return 0;
    const Card& c = deck.cards[i];
    const EnteredElement& e = ec.element;
    std::vector<std::string> nodes;
    for (int n = 0; n < e.node_count; ++n) {
        nodes.push_back(std::to_string(e.nodes[static_cast<std::size_t>(n)]));
        t.name_node(c, nodes.back(), true, true);
    }
    // What ZEST's own entry held: its nodes as one part of the circuit.
    for (std::size_t n = 1; n < nodes.size(); ++n) t.paths.emplace_back(nodes[0], nodes[n]);
    if (e.kind == 'X' || e.kind == 'S' || e.kind == 'O') {
        if (t.lines_planned == static_cast<std::size_t>(line_capacity)) t.problem(c, "ZEST's line table holds 20 lines and stubs");
        ++t.lines_planned;
    }
    t.planned.push_back({e.kind, nodes, std::vector<Real>(e.values.begin(), e.values.begin() + e.value_count),
                         "ZEST entry " + std::to_string(ec.k) + " (" + where(t, c.place) + ")", true});
    return lines.size();
}

void translate_card(Translation& t, const Card& c, std::vector<Printed>& prints) {
    switch (c.kind) {
    case '.':
        return translate_control(t, c, prints);
    case 'R':
    case 'C':
    case 'L':
        return translate_passive(t, c);
    case 'K':
        return translate_coupling(t, c);
    case 'T':
        return translate_line(t, c);
    case 'E':
        return translate_vcvs(t, as_linear_poly(t, c));
    case 'G':
        return translate_vccs(t, as_linear_poly(t, c));
    case 'V':
    case 'I':
        return translate_source(t, c);
    default:
        return refuse_element(t, c);
    }
}

// The .control block: its print, plot, wrdata and meas name outputs, an ac
// command is the sweep when the deck has no .ac line; the rest is not run.
std::optional<Card> read_control_block(Translation& t, const ExpandedDeck& deck, std::vector<Printed>& prints) {
    std::optional<Card> ac;
    std::vector<std::string> dropped;
    std::optional<Place> first_dropped;
    for (const Line& l : deck.control) {
        const auto words = fields(l.text);
        if (words.empty()) continue;
        const std::string w = lower_case(words[0]);
        if (w == ".control" || w == ".endc") continue;
        if (w == "print" || w == "plot" || w == "wrdata" || w == "meas" || w == "measure" || w == "save") {
            add_printed(prints, l.place, words);
            continue;
        }
        if (w == "ac" && !t.sweep_card && !ac) {
            ac = Card{l.place, '.', words};
            continue;
        }
        if (std::find(dropped.begin(), dropped.end(), w) == dropped.end()) dropped.push_back(w);
        if (!first_dropped) first_dropped = l.place;
    }
    if (!dropped.empty())
        t.notes.push_back({*first_dropped, "the .control block's own commands are not run (" + listing(dropped) + ")"});
    return ac;
}

// The settings of the sweep and the display: the start values where the
// deck says nothing.
Settings settings_of(Translation& t, const ExpandedDeck& deck, const ZestComments& z,
                     const std::optional<Card>& control_ac) {
    Settings target;
    if (z.display) apply_display(target, *z.display, t.notes);
    if (!t.sweep_card && !control_ac) {
        t.notes.push_back({Place{deck.title.place.file, 0}, "the deck has no .ac line; ZEST's sweep is kept"});
        return target;
    }
    const Card& ac = t.sweep_card ? *t.sweep_card : *control_ac;
    std::vector<std::string> f = ac.fields;
    f[0] = ".ac";
    const auto take = [&target](const Settings& s) {
        target.fsca = s.fsca, target.fstp = s.fstp, target.fmin = s.fmin, target.fmax = s.fmax;
    };
    if (const auto s = commented_sweep(z.sweep, f)) {
        take(*s);
        return target;
    }
    bool ok = false;
    const Settings read = read_ac(t, ac, f, ok);
    if (!ok) return target;
    take(read);
    Settings swept = target;
    apply_fdel_rule(swept);
    const auto fs = sweep_frequencies(swept);
    if (fs.size() == static_cast<std::size_t>(max_sweep_rows))
        t.note(ac, "ZEST sweeps at most 32767 points; the sweep ends at " + deck_number(fs.back()) + " Hz");
    else if (!fs.empty() && fs.back() < target.fmax * (1 - 1e-9))
        t.note(ac, "ZEST's last point is " + deck_number(fs.back()) +
                       " Hz; ngspice also sweeps the stop frequency, " + deck_number(target.fmax) + " Hz");
    return target;
}

// A problem of the deck as a whole, at a line all the same: the analysis
// that needs what is missing (the .ac line), or else the title.
void refuse_deck(Translation& t, const ExpandedDeck& deck, std::string reason) {
    if (t.sweep_card)
        t.problem(*t.sweep_card, std::move(reason));
    else
        t.problems.push_back({deck.title.place, "deck", std::move(reason)});
}

// The nodes of the circuit: the ones the entries use and the input, each
// the set of names (its members) that the joins made one, in order of
// appearance.
struct Nodes {
    std::vector<std::string> used; // roots, the ground left out
    std::set<std::string> used_set;
    std::map<std::string, std::vector<std::string>> members;
    std::string input;      // the root of the input node; empty when there is none
    std::string input_name; // the input as its source names it
};

// The node the one AC source drives, once the joins are known; its refusals.
void find_input(Translation& t, const ExpandedDeck& deck, Nodes& n) {
    if (!t.drive) {
        // A source refused for its values has said why already; it may well be
        // the AC source, so "no AC source" would hide the cause.
        if (!t.source_refused) refuse_deck(t, deck, "the deck has no AC source; ZEST's input is the node it drives");
        return;
    }
    const Drive& drive = *t.drive;
    const std::string& key_a = drive.a;
    const std::string& key_b = drive.b;
    const std::string a = t.joins.find(key_a), b = t.joins.find(key_b);
    const auto refuse = [&](std::string reason) {
        t.problems.push_back({drive.place, drive.element, std::move(reason)});
    };
    if (a == "0" && b == "0")
        return refuse("both its nodes are the ground once the voltage sources without an AC value are "
                      "shorts; it drives nothing");
    if (a != "0" && b != "0")
        return refuse("the source lies between nodes " + t.spelling[key_a] + " and " + t.spelling[key_b] +
                      ", neither of them the ground once the voltage sources without an AC value are "
                      "shorts; ZEST's input is a node driven against the ground (0 or gnd)");
    n.input = a == "0" ? b : a;
    n.input_name = t.spelling[a == "0" ? key_b : key_a];
    // A voltage source holds its node against the ground.
    if (!drive.current) t.paths.emplace_back(n.input, "0");
    if (drive.current)
        t.notes.push_back({drive.place, drive.element + " drives node " + n.input_name +
                                            " with a current; ZEST's gain is V(out)/V(in), which does not "
                                            "depend on what drives the input node"});
}

Nodes nodes_of(Translation& t, const ExpandedDeck& deck) {
    Nodes n;
    for (const Planned& p : t.planned)
        for (const auto& name : p.nodes) n.used_set.insert(t.joins.find(node_key(name)));
    find_input(t, deck, n);
    if (!n.input.empty()) n.used_set.insert(n.input);
    n.used_set.erase("0");
    for (const auto& key : t.order) {
        const std::string r = t.joins.find(key);
        n.members[r].push_back(key);
        if (n.used_set.contains(r) && std::find(n.used.begin(), n.used.end(), r) == n.used.end())
            n.used.push_back(r);
    }
    return n;
}

// Every node needs an admittance in its row and its column of the nodal
// matrix, and a path to the ground; otherwise the circuit is singular.
void check_singular(Translation& t, Nodes& n) {
    bool ground_touched = false;
    for (const auto& key : n.members["0"])
        for (const Use& u : t.uses[key]) ground_touched = ground_touched || u.row || u.column;
    Joins islands; // the nodes the paths join
    for (const auto& [x, y] : t.paths) islands.join(t.joins.find(x), t.joins.find(y));
    const std::string ground_island = islands.find("0");
    std::set<std::string> reported;
    for (const auto& node : n.used) {
        bool row = false, column = false;
        std::vector<const Use*> all;
        for (const auto& key : n.members[node])
            for (const Use& u : t.uses[key]) {
                row = row || u.row;
                column = column || u.column;
                all.push_back(&u);
            }
        if (all.empty()) continue;
        const Use& first = *all.front();
        if (!row || !column) {
            std::vector<std::string> naming;
            std::set<std::string> listed;
            for (const Use* u : all)
                if (listed.insert(u->element).second) naming.push_back(u->element + " (" + line_text(u->place) + ")");
            t.problems.push_back({first.place, first.element,
                                  "node " + t.spelling[node] + " has no admittance to anything: only " +
                                      listing(naming) + (naming.size() == 1 ? " names" : " name") +
                                      " it, and ngspice finds such a circuit singular"});
            continue;
        }
        const std::string isl = islands.find(node);
        if (isl == ground_island || !reported.insert(isl).second) continue;
        if (!ground_touched) {
            t.problems.push_back({first.place, first.element,
                                  "no element of the deck touches the ground (node 0 or gnd), ZEST's node 0"});
            return;
        }
        std::vector<std::string> part;
        for (const auto& other : n.used)
            if (islands.find(other) == isl) part.push_back(t.spelling[other]);
        t.problems.push_back({first.place, first.element,
                              "no element connects node" + std::string(part.size() == 1 ? " " : "s ") +
                                  listing(part) +
                                  " to the ground (a part of the circuit that floats); ngspice finds such "
                                  "a circuit singular"});
    }
}

// The output: the node named by the caller, or the first node voltage
// printed that is not the input.
std::optional<Output> choose_output(Translation& t, const ExpandedDeck& deck, const TranslateOptions& options,
                                    const std::vector<Printed>& prints, const Nodes& n) {
    const Place whole{deck.title.place.file, 0};
    const auto is_ground_key = [&t](const std::string& key) {
        return key == "0" || (t.spelling.contains(key) && t.joins.find(key) == "0");
    };
    const auto in_circuit = [&](const std::string& key) {
        return t.spelling.contains(key) && n.used_set.contains(t.joins.find(key));
    };
    if (options.out_node) {
        const std::string& name = *options.out_node;
        const std::string key = node_key(name);
        if (is_ground_key(key))
            t.problems.push_back({whole, "", "--out " + name + " is the ground, which is no output"});
        else if (!in_circuit(key))
            t.problems.push_back({whole, "", "--out " + name + ": no element of the deck touches node " + name});
        else
            return Output{key, "named by --out"};
        return std::nullopt;
    }
    for (const Printed& p : prints) {
        if (p.nodes.empty() || p.nodes.size() > 2) continue;
        if (p.nodes.size() == 2 && !is_ground_node(p.nodes[1])) {
            t.notes.push_back({p.place, p.text + " is a voltage between two nodes; ZEST's output is a node "
                                                 "against the ground"});
            continue;
        }
        const std::string key = node_key(p.nodes[0]);
        if (is_ground_key(key)) continue;
        if (!in_circuit(key)) {
            // Not said while any card is refused, which may be the one that
            // would touch it.
            if (t.problems.empty())
                t.problems.push_back(
                    {p.place, p.element, "no element touches node " + p.nodes[0] + ", which " + p.text + " prints"});
            return std::nullopt;
        }
        if (t.joins.find(key) == n.input) continue;
        return Output{key, "printed on " + line_text(p.place)};
    }
    // A source that drives no node has been refused: the input is unknown.
    if (!(t.drive && n.input.empty()))
        refuse_deck(t, deck,
                    "the deck prints no node voltage but the input: name the output with --out NODE");
    return std::nullopt;
}

// The numbers: a deck whose nodes are named 1 to n keeps them; any other is
// numbered in order of appearance.
std::map<std::string, int> numbering(const Nodes& n) {
    std::map<std::string, int> number;
    bool numeric = true;
    std::set<int> values;
    for (const auto& node : n.used) {
        const auto v = parse_int(node);
        if (n.members.at(node).size() != 1 || !v || std::to_string(*v) != node)
            numeric = false;
        else
            values.insert(*v);
    }
    numeric = numeric && !values.empty() && *values.begin() == 1 && *values.rbegin() == static_cast<int>(n.used.size());
    for (std::size_t i = 0; i < n.used.size(); ++i)
        number[n.used[i]] = numeric ? *parse_int(n.used[i]) : static_cast<int>(i) + 1;
    number["0"] = 0;
    return number;
}

ImportedDeck imported(Translation& t, const Nodes& n, const Output& out, const Settings& settings) {
    const auto number = numbering(n);
    ImportedDeck d;
    int highnode = 1;
    for (const Planned& p : t.planned) {
        ImportedEntry entry;
        EnteredElement& e = entry.element;
        e.kind = p.kind;
        e.node_count = static_cast<int>(p.nodes.size());
        e.value_count = static_cast<int>(p.values.size());
        std::string names;
        for (std::size_t i = 0; i < p.nodes.size(); ++i) {
            const int node = number.at(t.joins.find(node_key(p.nodes[i])));
            e.nodes[i] = static_cast<NodeNumber>(node);
            highnode = std::max(highnode, node);
            names += ' ' + p.nodes[i];
        }
        std::copy(p.values.begin(), p.values.end(), e.values.begin());
        entry.comment = p.taken_as_written ? p.comment : p.comment + "; nodes" + names;
        d.entries.push_back(entry);
    }
    d.nodes.resize(n.used.size());
    for (const auto& node : n.used) {
        std::string names;
        for (const auto& key : n.members.at(node)) names += (names.empty() ? "" : " = ") + t.spelling[key];
        d.nodes[static_cast<std::size_t>(number.at(node) - 1)] = names;
    }
    d.settings = settings;
    d.innode = number.at(n.input);
    d.outnode = number.at(t.joins.find(out.key));
    d.highnode = highnode;
    d.in_choice = "in: node " + std::to_string(d.innode) + " (" + n.input_name + "), driven by " +
                  t.drive->element + " (" + line_text(t.drive->place) + ")";
    d.out_choice = "out: node " + std::to_string(d.outnode) + " (" + t.spelling[out.key] + "), " + out.choice_tail;
    return d;
}

} // namespace

std::optional<ImportedDeck> translate_deck(const ExpandedDeck& deck, const TranslateOptions& options,
                                           std::vector<Problem>& problems, std::vector<Note>& notes) {
    const std::size_t problems_before = problems.size();
    Translation t(problems, notes);
    t.top_file = deck.title.place.file;
    t.biased = deck.biased;
    const ZestComments z = zest_comments_of(deck);
    const std::set<const Card*> duplicates = check_names(t, deck);
    t.appearances = appearances(deck);
    for (const Card& m : deck.models)
        if (m.fields.size() > 1) t.models.insert(lower_case(m.fields[1]));
    // The temperature of the analysis, which temperature coefficients need.
    for (const Card& c : deck.cards)
        if (c.kind == '.' && !c.fields.empty()) read_temperature(t, c);

    std::vector<Printed> prints;
    for (std::size_t i = 0; i < deck.cards.size();) {
        const Card& c = deck.cards[i];
        if (const auto at = z.before.find(i); at != z.before.end())
            if (const std::size_t taken = take_written_entry(t, deck, i, at->second)) {
                i += taken;
                continue;
            }
        ++i;
        if (!duplicates.contains(&c) && !c.fields.empty()) translate_card(t, c, prints);
    }
    const std::optional<Card> control_ac = read_control_block(t, deck, prints);
    const Settings settings = settings_of(t, deck, z, control_ac);

    Nodes n = nodes_of(t, deck);
    // Not asked while any card is refused: its nodes would seem bare.
    if (problems.empty()) check_singular(t, n);
    if (n.used.size() > static_cast<std::size_t>(max_node)) {
        const Use& u = t.uses[n.members[n.used[static_cast<std::size_t>(max_node)]].front()].front();
        problems.push_back({u.place, u.element,
                            "the circuit has " + std::to_string(n.used.size()) +
                                " nodes once the voltage sources without an AC value are shorts; ZEST numbers "
                                "20 besides the ground" +
                                (deck.own_nodes == 0
                                     ? std::string()
                                     : "; the devices biased by ngspice add " + std::to_string(deck.own_nodes) +
                                           " of them, each device's note names its own")});
    }
    if (t.planned.empty() && problems.size() == problems_before)
        refuse_deck(t, deck, "the deck enters no element");
    const std::optional<Output> out = choose_output(t, deck, options, prints, n);

    // A problem of any stage, this one's or an earlier one's, leaves no deck.
    if (!problems.empty() || !out) return std::nullopt;
    return imported(t, n, *out, settings);
}

} // namespace zest::spice
