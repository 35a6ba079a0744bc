/*
 * Flattens a deck of subcircuits into plain cards with full names and evaluated values. gather()
 * first sorts the lines into a tree of definitions under the top level; run() then binds and
 * evaluates the top's parameters and walks its body, where an X line pushes a frame and walks its
 * subcircuit's body in turn. Parameters and functions are looked up from the instance out through
 * its callers, but models and subcircuits through the definitions written around the current one.
 * A card that fails is reported and left out while the expansion goes on, and finish() hands out
 * the problems and notes in deck order.
 */
#include "spice/expand.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "spice/deck.h"
#include "spice/expression.h"
#include "spice/fields.h"

namespace zest::spice {

namespace {

// The expression of a value as written: the text inside "{...}" or '...'
// when the whole value is in them, else the value itself.
std::string expression_of(std::string_view value) {
    // The size test keeps a lone quote from serving as both its own opening and closing mark,
    // which would make the length passed to substr wrap around.
    if (value.size() >= 2 && ((value.front() == '{' && value.back() == '}') ||
                              (value.front() == '\'' && value.back() == '\'')))
        return std::string(value.substr(1, value.size() - 2));
    return std::string(value);
}

// "line 3", with the file when it is not the one of `here`.
std::string line_name(const Place& place, const Place& here) {
    std::string text = "line " + std::to_string(place.line);
    return place.file == here.file ? text : text + " of " + place.file;
}

// A parameter as a line gives it: "name=value".
struct ParamText {
    std::string name; // lower case
    std::string value;
    // Orders messages and evaluation across the whole deck, which the line number in place cannot
    // do when lines come from several files.
    std::size_t index = 0; // the line's place among the deck's lines
    Place place;
    std::string element; // ".param", ".subckt" or the X line's name
};

// A function as a .func line defines it: "name(a, b) {body}".
struct FunctionText {
    std::string name;              // lower case
    std::vector<std::string> args; // lower case
    std::string body;
};

// The function of a .func line ("name(args) {body}", "= {body}" or
// "'body'"), or nothing when the line is no such thing.
std::optional<FunctionText> function_text(std::string_view line) {
    // A cursor that the two helpers below move along the line. As an example, ".func Sum(A, b) =
    // {a+b}" ends with the name "sum", the arguments "a" and "b", and the body "a+b".
    std::size_t i = 0;
    const auto blanks = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    };
    const auto identifier = [&] {
        const std::size_t from = i;
        while (i < line.size() && is_name_char(line[i])) ++i;
        return lower_case(line.substr(from, i - from));
    };
    blanks();
    // Skips the word without checking it: gather() calls this with a line whose first field is
    // ".func" in some case.
    i += 5; // ".func"
    blanks();
    FunctionText f;
    f.name = identifier();
    blanks();
    // The size test must come before line[i] is read, as a line may end right after the name.
    if (!is_identifier(f.name) || i >= line.size() || line[i] != '(') return std::nullopt;
    ++i;
    blanks();
    while (i < line.size() && line[i] != ')') {
        const std::string arg = identifier();
        if (!is_identifier(arg)) return std::nullopt;
        f.args.push_back(arg);
        blanks();
        // The comma is optional, so blanks alone also part two arguments.
        if (i < line.size() && line[i] == ',') ++i;
        blanks();
    }
    // The loop also stops at the end of the line, and then the closing parenthesis is absent and
    // the line is no function.
    if (i >= line.size()) return std::nullopt;
    ++i;
    blanks();
    if (i < line.size() && line[i] == '=') ++i;
    blanks();
    // A view into the caller's line, which is trimmed here and copied into f.body before
    // returning.
    std::string_view body = line.substr(i);
    while (!body.empty() && (body.back() == ' ' || body.back() == '\t')) body.remove_suffix(1);
    if (body.empty()) return std::nullopt;
    f.body = expression_of(body);
    return f;
}

// A line of a definition, split into its fields.
struct Item {
    std::size_t index = 0;
    Place place;
    std::vector<std::string> fields;
};

// A subcircuit definition, or the top level of the deck.
struct Definition {
    std::string name;  // lower case; empty for the top
    std::string label; // as written
    Item header;
    std::vector<std::string> ports; // lower case
    std::vector<ParamText> defaults;
    std::vector<ParamText> params;       // its .param lines
    std::vector<FunctionText> functions; // its .func lines
    std::vector<Item> body;       // elements, X lines, .model cards (and control cards at the top)
    std::set<std::string> models; // lower case
    // Subcircuits defined directly inside this one. The pointers lead into Expander::defs_, a
    // deque, whose elements stay where they are when others are added at the end.
    std::map<std::string, Definition*> children;
    // The definition this one is written inside, null for the top. Models and subcircuit names are
    // searched along this chain, which has nothing to do with who calls the subcircuit.
    Definition* parent = nullptr;
};

// Declared ahead because a Binding points to a Scope, and a Scope holds Bindings.
struct Scope;

// A parameter of a scope, evaluated when it is first asked for.
struct Binding {
    ParamText text;
    // Not always the scope that holds the binding: a value given on an X line is written in the
    // caller's terms, so for "r={r}" the inner r is the caller's. Looked up in the instance's own
    // scope it would find itself and be circular.
    Scope* evaluated_in = nullptr; // the scope its expression's names are looked up in
    // Goes from waiting to evaluating to done or failed, or from waiting straight to failed for a
    // quoted text. The evaluating state is what reveals a circular definition, and failed keeps a
    // bad parameter from being evaluated again at each use.
    enum class State { waiting, evaluating, done, failed } state = State::waiting;
    Real value = 0;
};

// The parameters and functions of an instance (or of the top), then those
// of its caller.
struct Scope {
    std::map<std::string, Binding> own;
    std::map<std::string, FunctionText> functions;
    // The scope of the instance that holds the X line, null for the top. Names not found in own
    // are searched there next.
    Scope* caller = nullptr;
};

// An instance being expanded: its definition, the prefix of its local
// names ("x1.x2."), its ports' nodes, its parameters, and the parallel
// multiplier m= of the instance it is (or is in) with that instance's name.
struct Frame {
    const Definition* def = nullptr;
    std::string prefix;
    std::map<std::string, std::string> ports;
    Scope* scope = nullptr;
    // 1 stands for no multiplier; multiplied_by is then empty and is not read.
    Real multiplier = 1;
    std::string multiplied_by;
};

// What a field of an element is.
enum class Role { name, node, reference, model, value, kept };

bool behavioural(const std::string& field) {
    const std::string f = lower_case(field);
    // The keys are compared as prefixes, so a key joined to its expression, such as
    // "value={v(a)*2}", is found as well as one standing alone.
    for (const std::string_view key :
         {"value=", "v=", "i=", "vol=", "cur=", "table", "laplace", "freq"})
        if (f.starts_with(key)) return true;
    return false;
}

// The dimension of a "poly(n)" (or "poly" "n") at field k, and the number
// of fields it takes; 0 when there is no such thing.
struct Poly {
    std::size_t dimension = 0;
    std::size_t fields = 0;
};
// Reads both spellings: "poly(2)" gives dimension 2 in 1 field, and "poly" followed by "2" gives
// dimension 2 in 2 fields. Callers test the dimension, so "poly(0)" counts as no polynomial.
Poly poly_at(const std::vector<std::string>& f, std::size_t k) {
    if (k >= f.size()) return {};
    const std::string word = lower_case(f[k]);
    std::string digits;
    std::size_t taken = 1;
    if (word.starts_with("poly(") && word.back() == ')') {
        // The word holds six characters besides the digits, "poly(" and ")": for "poly(12)" of 8
        // characters this takes 2 from position 5.
        digits = word.substr(5, word.size() - 6);
    } else if (word == "poly" && k + 1 < f.size()) {
        digits = f[k + 1]; // "poly (2)", the parentheses opened
        taken = 2;
    } else {
        return {};
    }
    // Two digits at most keep std::stoi within its range, so it cannot throw on a long run of
    // digits; an empty "poly()" is turned away here too.
    if (digits.empty() || digits.size() > 2 ||
        !std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return {};
    return {static_cast<std::size_t>(std::stoi(digits)), taken};
}

// The control cards whose braces and quotes are evaluated; the expressions
// of others (.meas, .print) are their own.
bool evaluated_control(const std::string& word) {
    static const std::set<std::string> words = {
        ".ac",   ".dc",      ".tran", ".noise", ".op", ".temp",  ".options", ".option", ".opt",
        ".four", ".fourier", ".sens", ".tf",    ".pz", ".disto", ".ic",      ".nodeset"};
    return words.count(word) != 0;
}

// The most calls of the deck's functions in one deck: a function that calls
// another twice, which calls another twice, ... would take for ever.
constexpr std::size_t max_function_calls = 100000;

// Serves one deck and one call of run(), which moves the result out at the end. The methods work
// on the frame at the back of frames_, so what a name means depends on which instance is being
// expanded when they are called.
class Expander {
  public:
    Expander(const ReadDeck& deck, std::vector<Problem>& problems, std::vector<Note>& notes)
        : deck_(deck), problems_out_(problems), notes_out_(notes) {}

    ExpandedDeck run() {
        out_.title = deck_.title;
        gather();
        // The global scope has no caller, so it ends the lookup chains.
        Scope& global = scopes_.emplace_back();
        // Binding goes in line order, so of two .param lines for one name the later replaces the
        // earlier. All are bound before any is evaluated, which lets a parameter use one that is
        // defined further down.
        for (const ParamText& p : top().params) bind(global, p, &global);
        for (const FunctionText& f : top().functions) global.functions.insert_or_assign(f.name, f);
        evaluate_all(global);
        // The top is expanded like an instance with an empty prefix, no ports and no multiplier,
        // which is why its names come out as written.
        frames_.push_back({&top(), "", {}, &global, 1, ""});
        expand_body();
        frames_.pop_back();
        finish();
        return std::move(out_);
    }

  private:
    const ReadDeck& deck_;
    std::vector<Problem>& problems_out_;
    std::vector<Note>& notes_out_;
    ExpandedDeck out_;

    // Deques rather than vectors for this and scopes_: definitions, frames and bindings keep
    // pointers to their elements while more are added, and those would dangle if the elements
    // moved.
    std::deque<Definition> defs_;
    std::deque<Scope> scopes_;
    std::set<std::string> globals_;
    // The instances being expanded, the top first. Unlike the deques, this vector may move its
    // elements when it grows, so a Frame reference must not be kept across a push.
    std::vector<Frame> frames_;
    // The parameters under evaluation, outermost first. A binding is in this list exactly while
    // its state is evaluating, and value_of() relies on that to spell out a circle.
    std::vector<Binding*> evaluating_;
    // The deck functions whose bodies are being evaluated, outermost first; call() searches it to
    // stop recursion.
    std::vector<const FunctionText*> calling_;
    // Counts calls over the whole deck and is not set back between expressions, so many moderate
    // expressions use up the limit together.
    std::size_t calls_ = 0;
    std::size_t expanded_ = 0;
    bool over_limit_ = false;

    // Problems and notes with the place of their line among the deck's,
    // put in deck order at the end; each said once however many instances
    // repeat it (under the name of the first).
    std::vector<std::pair<std::size_t, Problem>> problems_;
    std::vector<std::pair<std::size_t, Note>> notes_;
    std::set<std::tuple<std::string, std::size_t, std::string, std::string>> said_;

    Definition& top() { return defs_.front(); }

    void problem(std::size_t index, const Place& place, const std::string& element,
                 const std::string& reason) {
        // The empty third part keeps problems apart from notes, which carry "note" there, so a
        // problem and a note with the same words on one line are both kept.
        if (!said_.emplace(place.file, place.line, "", reason).second) return;
        problems_.push_back({index, {place, element, reason}});
    }

    void note(std::size_t index, const Place& place, const std::string& text) {
        if (!said_.emplace(place.file, place.line, "note", text).second) return;
        notes_.push_back({index, {place, text}});
    }

    void finish() {
        const auto by_index = [](const auto& a, const auto& b) { return a.first < b.first; };
        // A stable sort keeps messages about one line in the order they were found.
        std::stable_sort(problems_.begin(), problems_.end(), by_index);
        std::stable_sort(notes_.begin(), notes_.end(), by_index);
        for (auto& [index, p] : problems_) problems_out_.push_back(std::move(p));
        for (auto& [index, n] : notes_) notes_out_.push_back(std::move(n));
    }

    // ---- The definitions: which lines belong to which subcircuit.

    void gather() {
        // The top must be the first element, since top() returns the front of the deque.
        defs_.emplace_back();
        Definition* current = &top();
        // The definitions to return to at each .ends, innermost last. It holds one entry for each
        // level current is below the top, so it cannot be empty while current is not the top.
        std::vector<Definition*> open;
        bool in_control = false;
        for (std::size_t i = 0; i < deck_.lines.size(); ++i) {
            const Line& line = deck_.lines[i];
            Item item{i, line.place, fields(line.text)};
            const std::string word = item.fields.empty() ? "" : lower_case(item.fields[0]);
            // Comes before the other tests so that the lines of a .control block are passed on
            // untouched, up to and including .endc, even where one looks like a comment or an
            // element.
            if (in_control) {
                out_.control.push_back(line);
                if (word == ".endc") in_control = false;
                continue;
            }
            // Tested before the skip of "*" lines below, which would otherwise drop such a comment
            // if it starts with an asterisk.
            if (is_zest_comment(line.text)) {
                out_.zest_comments.push_back(line);
                continue;
            }
            if (item.fields.empty() || line.text.starts_with("*")) continue;
            if (word == ".control") {
                in_control = true;
                out_.control.push_back(line);
            } else if (word == ".subckt") {
                open.push_back(current);
                current = define(*current, std::move(item));
            } else if (word == ".ends") {
                if (open.empty()) {
                    problem(i, line.place, item.fields[0], ".ends without a .subckt before it");
                } else {
                    // Closes the innermost open definition, whatever name may follow .ends.
                    current = open.back();
                    open.pop_back();
                }
            } else if (word == ".param") {
                read_params(*current, item);
            } else if (word == ".func") {
                if (auto f = function_text(line.text)) {
                    current->functions.push_back(std::move(*f));
                } else {
                    problem(i, line.place, item.fields[0],
                            "not a function: .func NAME(ARGUMENTS) {EXPRESSION}");
                }
            } else if (word == ".global") {
                // Gathered over the whole deck before any expansion, so a .global line also holds
                // for elements written above it, and one inside a subcircuit holds everywhere.
                for (std::size_t k = 1; k < item.fields.size(); ++k)
                    globals_.insert(lower_case(item.fields[k]));
            } else if (word == ".if" || word.starts_with(".if(")) {
                problem(i, line.place, item.fields[0],
                        "a conditional netlist (.if, .elseif, .else, .endif), which ZEST does "
                        "not read");
            } else if (word == ".elseif" || word.starts_with(".elseif(") || word == ".else" ||
                       word == ".endif") {
                // Part of the .if refused above.
            } else if (word == ".model") {
                if (item.fields.size() < 2) {
                    problem(i, line.place, item.fields[0], "a .model card without a name");
                } else {
                    // Noting the name now lets roles() tell a model from a node even when the
                    // .model card comes after the elements that use it. It must be read before the
                    // item is moved from on the next line.
                    current->models.insert(lower_case(item.fields[1]));
                    current->body.push_back(std::move(item));
                }
            } else if (word.starts_with(".") && current != &top()) {
                note(i, line.place,
                     "ignored " + item.fields[0] + " inside subcircuit " + current->label);
            } else {
                current->body.push_back(std::move(item));
            }
        }
        // What is still open at the end of the deck is reported from the innermost outward. The
        // lines already gathered stay in their definitions.
        while (current != &top()) {
            problem(current->header.index, current->header.place, current->header.fields[0],
                    ".subckt " + current->label + " has no .ends");
            current = open.back();
            open.pop_back();
        }
    }

    // A .subckt line: a new definition inside `parent`.
    Definition* define(Definition& parent, Item item) {
        // The reference, and the pointer returned, stay valid as later definitions are appended to
        // the deque.
        Definition& d = defs_.emplace_back();
        d.parent = &parent;
        // Refers into item, so f must not be used once item has been moved into d.header; the
        // messages after that read d.header instead.
        const auto& f = item.fields;
        if (f.size() < 2) {
            problem(item.index, item.place, f[0], "a .subckt line without a name");
            d.header = std::move(item);
            return &d; // its lines are read and left out
        }
        d.label = f[1];
        d.name = lower_case(f[1]);
        // Set by "params:" or by the first name=value, after which a plain field is an error
        // instead of a port. For ".subckt amp in out gain=10" the ports are in and out, and gain
        // has the default "10".
        bool in_params = false;
        for (std::size_t k = 2; k < f.size(); ++k) {
            std::string field = f[k];
            if (lower_case(field).starts_with("params:")) {
                in_params = true;
                // Drops the 7 characters of "params:", so "params:r=1" leaves "r=1", and the word
                // alone leaves nothing and is passed over.
                field = field.substr(7);
                if (field.empty()) continue;
            }
            if (const auto p = param_text(field, item, ".subckt")) {
                in_params = true;
                d.defaults.push_back(*p);
            } else if (in_params) {
                problem(item.index, item.place, f[0],
                        field + " is not a parameter's name=value, after the parameters of " +
                            d.label);
            } else {
                d.ports.push_back(lower_case(field));
            }
        }
        d.header = std::move(item);
        // emplace does not overwrite, so the first definition stays the one that instances find.
        // The second is still returned, so that its lines are gathered into it and do not spill
        // into the parent.
        const auto [it, fresh] = parent.children.emplace(d.name, &d);
        if (!fresh)
            problem(d.header.index, d.header.place, d.header.fields[0],
                    "a second definition of subcircuit " + d.label + " (the first is on " +
                        line_name(it->second->header.place, d.header.place) + ")");
        return &d;
    }

    // "name=value" as a parameter, or nothing when the field is not one.
    static std::optional<ParamText> param_text(const std::string& field, const Item& item,
                                               const std::string& element) {
        const auto eq = field.find('=');
        // Refuses "=3" and "r=" alike, as both a name and a value are needed. The split is at the
        // first "=", so the value may contain others.
        if (eq == std::string::npos || eq == 0 || eq + 1 == field.size()) return std::nullopt;
        const std::string name = field.substr(0, eq);
        if (!is_identifier(name)) return std::nullopt;
        return ParamText{lower_case(name), field.substr(eq + 1), item.index, item.place, element};
    }

    void read_params(Definition& d, const Item& item) {
        for (std::size_t k = 1; k < item.fields.size(); ++k) {
            const auto p = param_text(item.fields[k], item, ".param");
            if (!p) {
                problem(item.index, item.place, item.fields[0],
                        item.fields[k] + " is not name=value (a name, then = and a number or an "
                                         "expression in braces)");
                continue;
            }
            // Both settings are kept in d.params; the last one wins later, when bind() replaces
            // the earlier binding.
            for (const ParamText& earlier : d.params)
                if (earlier.name == p->name)
                    note(item.index, item.place,
                         "parameter " + p->name + " is set again (it was set on " +
                             line_name(earlier.place, item.place) +
                             "); the last value is taken, as ngspice does");
            d.params.push_back(*p);
        }
    }

    // ---- Parameters.

    static void bind(Scope& s, const ParamText& p, Scope* evaluated_in) {
        // Replaces a binding of the same name as a whole, state included. It must therefore be
        // done before the scope is evaluated, or a value already computed from the old binding
        // would stay in use.
        s.own.insert_or_assign(p.name, Binding{p, evaluated_in});
    }

    // Evaluates parameters even if no card uses them, so that their errors are reported.
    // value_of() may already have settled one that an earlier line needed, and then returns at
    // once.
    void evaluate_all(Scope& s) {
        std::vector<Binding*> in_order;
        // Pointers to map elements, which stay valid since nothing is bound into this scope during
        // evaluation.
        for (auto& [name, b] : s.own) in_order.push_back(&b);
        // The map is ordered by name; sorting by line makes the first error found belong to the
        // earliest line. Parameters of one line stay in name order.
        std::stable_sort(in_order.begin(), in_order.end(), [](const Binding* a, const Binding* b) {
            return a->text.index < b->text.index;
        });
        for (Binding* b : in_order)
            if (!b->text.value.starts_with('"')) value_of(*b, 0);
    }

    NameValue lookup(Scope* s, const std::string& name, int depth) {
        // Goes through the callers, not the enclosing definitions, so a subcircuit sees the
        // parameters of whichever instance calls it, and the nearest one wins.
        for (; s; s = s->caller) {
            const auto it = s->own.find(name);
            if (it != s->own.end()) return value_of(it->second, depth);
        }
        // Tells the evaluator that the name is unknown, unlike {true, nullopt}, which says the
        // name exists but has no value.
        return {};
    }

    // An expression whose names are looked up in `in`.
    Evaluation evaluate_in(Scope* in, const std::string& text, int depth) {
        // The two callbacks send names and calls back to the scope given, and hand on the
        // evaluator's depth, so a parameter that leads to another carries the depth along and does
        // not start again at 0.
        return evaluate_expression(
            text, [this, in](const std::string& name, int d) { return lookup(in, name, d); }, depth,
            [this, in](const std::string& name, const std::vector<Real>& args, int d) {
                return call(in, name, args, d);
            });
    }

    // A function of the deck, called where `in` is: its arguments by name,
    // then the names of the place of the call.
    std::optional<Evaluation> call(Scope* in, const std::string& name,
                                   const std::vector<Real>& args, int depth) {
        for (Scope* s = in; s; s = s->caller) {
            const auto it = s->functions.find(name);
            if (it == s->functions.end()) continue;
            const FunctionText& f = it->second;
            if (args.size() != f.args.size())
                return Evaluation{std::nullopt, arity_reason(name, f.args.size(), args.size())};
            // Also finds recursion through others: if f calls g and g calls f, f is still in the
            // list. A call such as f(f(1)) passes, because arguments arrive as numbers and the
            // inner call has ended before the outer one begins. The functions are compared by
            // address, which is stable because they live in map nodes.
            if (std::find(calling_.begin(), calling_.end(), &f) != calling_.end())
                return Evaluation{std::nullopt, name + "() calls itself"};
            if (++calls_ > max_function_calls)
                return Evaluation{std::nullopt, "the functions of the deck are called more than " +
                                                    std::to_string(max_function_calls) + " times"};
            calling_.push_back(&f);
            Evaluation e = evaluate_expression(
                f.body,
                [&](const std::string& n, int d) -> NameValue {
                    // Arguments come first, so they hide parameters of the same name.
                    for (std::size_t k = 0; k < f.args.size(); ++k)
                        if (f.args[k] == n) return {true, args[k]};
                    return lookup(in, n, d);
                },
                depth,
                [this, in](const std::string& n, const std::vector<Real>& a, int d) {
                    return call(in, n, a, d);
                });
            calling_.pop_back();
            // Nested calls add their names on the way out, giving "in f(): in g(): ..." with the
            // outermost first. An empty error is left empty, as it means the cause needs no
            // further message.
            if (!e.value && !e.error.empty()) e.error = "in " + name + "(): " + e.error;
            return e;
        }
        // No function of that name in the deck, which is a different answer from a call that
        // failed.
        return std::nullopt;
    }

    void binding_problem(const Binding& b, const std::string& reason) {
        problem(b.text.index, b.text.place, b.text.element, b.text.name + ": " + reason);
    }

    // The one place where a parameter gets its value, at most once for each binding. {true,
    // nullopt} means that the name exists but has no usable value, and that the problem has been
    // raised where it arose.
    NameValue value_of(Binding& b, int depth) {
        switch (b.state) {
        case Binding::State::done:
            return {true, b.value};
        case Binding::State::failed:
            return {true, std::nullopt};
        // Reached when evaluating b has led back to b. With a={b} and b={a}, asking for a starts
        // a, then b, then asks for a again, and the message reads "a -> b -> a". The state is left
        // alone here, because the evaluation of b further up the stack is still running and will
        // settle it.
        case Binding::State::evaluating: {
            std::string chain;
            const auto from = std::find(evaluating_.begin(), evaluating_.end(), &b);
            for (auto it = from; it != evaluating_.end(); ++it) chain += (*it)->text.name + " -> ";
            binding_problem(b, "a circular definition: " + chain + b.text.name);
            return {true, std::nullopt};
        }
        case Binding::State::waiting:
            break;
        }
        if (b.text.value.starts_with('"')) {
            b.state = Binding::State::failed;
            binding_problem(b, b.text.value + " is a text, not a number");
            return {true, std::nullopt};
        }
        // Must be set before the expression is evaluated, or a circular definition would recurse
        // without end.
        b.state = Binding::State::evaluating;
        evaluating_.push_back(&b);
        const Evaluation e = evaluate_in(b.evaluated_in, expression_of(b.text.value), depth);
        evaluating_.pop_back();
        if (e.value) {
            b.state = Binding::State::done;
            b.value = *e.value;
            return {true, b.value};
        }
        b.state = Binding::State::failed;
        // An empty error comes from a failure already dealt with elsewhere, such as a parameter
        // this one depends on, so one mistake does not produce a chain of messages.
        if (!e.error.empty()) binding_problem(b, b.text.value + ": " + e.error);
        return {true, std::nullopt};
    }

    // ---- Fields.

    Frame& frame() { return frames_.back(); }

    // Gives "r1" in instance x1.x2 the name "x1.x2.r1". At the top the name keeps its case, while
    // below it is put in lower case.
    std::string local(const std::string& name) {
        return frame().prefix.empty() ? name : frame().prefix + lower_case(name);
    }

    // Ground and .global nodes are tested first, so they keep their name at any depth and a port
    // of the same name does not change them. A port gives the node it is connected to, already in
    // its full name, and the rest are local to the instance.
    std::string node(const std::string& name) {
        if (is_ground_node(name) || globals_.count(lower_case(name))) return name;
        const auto it = frame().ports.find(lower_case(name));
        if (it != frame().ports.end()) return it->second;
        return local(name);
    }

    // The name a model has in this instance, if `name` is a model seen here.
    std::optional<std::string> model(const std::string& name) {
        if (!is_identifier(name)) return std::nullopt;
        const std::string key = lower_case(name);
        // The nearest enclosing definition wins, so a model inside a subcircuit hides one of the
        // same name further out.
        for (const Definition* d = frame().def; d; d = d->parent) {
            if (!d->models.count(key)) continue;
            // A model belongs to the instance of the definition that holds it, so its prefix is
            // that frame's and not the current one's. If a subcircuit nested in amp uses a model
            // of amp, and amp is expanded as x1, the result is "x1." and the model's name.
            for (auto it = frames_.rbegin(); it != frames_.rend(); ++it)
                if (it->def == d) return it->prefix + key;
            return key;
        }
        return std::nullopt;
    }

    // Asks only whether the name is bound and does not evaluate it, so a field that is no
    // parameter raises no error.
    bool known_parameter(const std::string& name) {
        if (!is_identifier(name)) return false;
        for (Scope* s = frame().scope; s; s = s->caller)
            if (s->own.count(lower_case(name))) return true;
        return false;
    }

    // The value of an expression in this instance, or nothing (its problem
    // said at the card's line).
    std::optional<Real> value(const std::string& expression, const std::string& written,
                              const Item& item, const std::string& element) {
        const Evaluation e = evaluate_in(frame().scope, expression, 0);
        if (!e.value && !e.error.empty())
            problem(item.index, item.place, element, written + ": " + e.error);
        return e.value;
    }

    // Every "{...}" and '...' of a field replaced by its value.
    std::optional<std::string> with_values(const std::string& field, const Item& item,
                                           const std::string& element) {
        // Text outside the braces is copied as it stands, so "w={2*3}" becomes "w=" and the number
        // 6. A field may hold several expressions.
        std::string out;
        std::size_t i = 0;
        while (i < field.size()) {
            const char open = field[i];
            if (open != '{' && open != '\'') {
                out += field[i++];
                continue;
            }
            const char close = open == '{' ? '}' : '\'';
            // Searching from i + 1 matters for quotes, where the opening and closing marks are the
            // same character.
            const auto end = field.find(close, i + 1);
            if (end == std::string::npos) {
                problem(item.index, item.place, element,
                        field + ": " + std::string(1, open) + " without its " +
                            std::string(1, close));
                return std::nullopt;
            }
            const auto v = value(field.substr(i + 1, end - i - 1), field.substr(i, end - i + 1),
                                 item, element);
            if (!v) return std::nullopt;
            out += deck_number(*v);
            i = end + 1;
        }
        return out;
    }

    // A value field: its expressions evaluated, or a bare parameter name
    // (alone or after "key=") replaced by the parameter's value.
    std::optional<std::string> value_field(const std::string& field, const Item& item,
                                           const std::string& element) {
        // A field with an expression in it is handled as a whole here, so bare names in the text
        // around the braces are not replaced.
        if (field.find_first_of("{'") != std::string::npos)
            return with_values(field, item, element);
        const auto eq = field.find('=');
        // Keeps the "=" with the key, so that "tc1=a" becomes "tc1=" followed by the value of a,
        // and a field without "=" has an empty key.
        const std::string key = eq == std::string::npos ? "" : field.substr(0, eq + 1);
        const std::string rest = eq == std::string::npos ? field : field.substr(eq + 1);
        // Ordinary numbers and keywords leave here unchanged, without being evaluated.
        if (!known_parameter(rest)) return field;
        const auto v = value(rest, field, item, element);
        if (!v) return std::nullopt;
        return key + deck_number(*v);
    }

    // What each field of an element is, by its letter.
    std::vector<Role> roles(char kind, const std::vector<std::string>& f) {
        std::vector<Role> r(f.size(), Role::value);
        r[0] = Role::name;
        // The first field not yet given a role. The helpers stop at the end of the card, so a card
        // with too few fields does not run over r.
        std::size_t next = 1;
        const auto set = [&](std::size_t count, Role role) {
            for (std::size_t k = 0; k < count && next < f.size(); ++k) r[next++] = role;
        };
        // Nodes up to a model name, at least `least` and at most `most`.
        const auto nodes_to_model = [&](std::size_t least, std::size_t most) {
            set(least, Role::node);
            // The first `least` fields are nodes even if a model has the same name; after them a
            // known model name ends the list. "Q1 c b e s npn1" has four nodes if npn1 is a model
            // seen here.
            for (std::size_t k = least; k < most && next < f.size() && !model(f[next]); ++k)
                r[next++] = Role::node;
        };
        switch (kind) {
        case 'R':
        case 'C':
        case 'L':
        case 'V':
        case 'I':
        case 'D':
            set(2, Role::node);
            break;
        case 'B':
            set(2, Role::node);
            set(f.size(), Role::kept);
            break;
        case 'E':
        case 'G':
            // Field 3 follows the name and the two output nodes. A polynomial has a pair of
            // controlling nodes for each dimension, so "poly(2)" is followed by 4 nodes and then
            // the coefficients.
            if (const Poly poly = poly_at(f, 3); poly.dimension) {
                set(2, Role::node);
                set(poly.fields, Role::kept);
                set(2 * poly.dimension, Role::node);
            } else if (f.size() >= 6 && f[3].find('=') == std::string::npos && !behavioural(f[3])) {
                set(4, Role::node);
            } else {
                set(2, Role::node);
            }
            break;
        case 'F':
        case 'H':
            set(2, Role::node);
            // Current-controlled sources name one voltage source for each dimension, where E and G
            // take a pair of nodes.
            if (const Poly poly = poly_at(f, 3); poly.dimension) {
                set(poly.fields, Role::kept);
                set(poly.dimension, Role::reference);
            } else {
                set(1, Role::reference);
            }
            break;
        case 'K':
            set(f.size() >= 3 ? f.size() - 2 : f.size() - 1, Role::reference);
            break;
        case 'Q':
            nodes_to_model(3, 5);
            break;
        case 'M':
            nodes_to_model(4, 7);
            break;
        case 'J':
        case 'Z':
        case 'U':
            set(3, Role::node);
            break;
        case 'T':
        case 'O':
        case 'S':
        case 'Y':
            set(4, Role::node);
            break;
        case 'W':
            set(2, Role::node);
            set(1, Role::reference);
            break;
        case 'P':
        case 'N':
            nodes_to_model(2, f.size());
            break;
        case 'A':
            set(f.size(), Role::kept);
            break;
        default:
            break;
        }
        // After a behavioural keyword ("laplace {v(in)} {...}") nothing is a
        // number to evaluate.
        bool behaviour = false;
        for (std::size_t k = next; k < f.size(); ++k) {
            behaviour = behaviour || behavioural(f[k]);
            if (r[k] != Role::value) continue;
            if (behaviour) {
                r[k] = Role::kept;
            } else if (model(f[k])) {
                r[k] = Role::model;
            }
        }
        return r;
    }

    // ---- Expansion.

    bool count_one(const Item& item, const std::string& element) {
        if (over_limit_) return false;
        if (++expanded_ <= max_expanded_cards) return true;
        over_limit_ = true;
        problem(item.index, item.place, element,
                "the subcircuits expand to more than " + std::to_string(max_expanded_cards) +
                    " elements and instances");
        return false;
    }

    void expand_body() {
        // The loop runs over the definition's body, not over anything inside the frame, so it
        // stays valid when expand_instance() pushes frames and the vector moves.
        for (const Item& item : frame().def->body) {
            if (over_limit_) return;
            const std::string word = lower_case(item.fields[0]);
            if (word == ".model") {
                expand_model(item);
            } else if (word.starts_with(".")) {
                expand_control(item);
            } else if (std::toupper(static_cast<unsigned char>(word[0])) == 'X') {
                expand_instance(item);
            } else {
                expand_element(item);
            }
        }
    }

    void expand_control(const Item& item) {
        // Control cards get here from the top level alone, since gather() drops those inside
        // subcircuits, apart from .model.
        Card card{item.place, '.', item.fields};
        if (evaluated_control(lower_case(item.fields[0])))
            for (std::size_t k = 1; k < card.fields.size(); ++k) {
                const auto v = with_values(card.fields[k], item, item.fields[0]);
                // The problem has been raised, and a card with only some of its expressions
                // evaluated is not passed on.
                if (!v) return;
                card.fields[k] = *v;
            }
        out_.cards.push_back(std::move(card));
    }

    void expand_model(const Item& item) {
        Card card{item.place, '.', item.fields};
        // Each instance gets its own copy of the model, as its values may depend on the instance's
        // parameters. The name must be built just as model() builds it, or the elements would
        // refer to a card that does not exist.
        card.fields[1] = frame().prefix + lower_case(item.fields[1]);
        for (std::size_t k = 2; k < card.fields.size(); ++k) {
            const auto v = value_field(card.fields[k], item, card.fields[1]);
            if (!v) return;
            card.fields[k] = *v;
        }
        out_.models.push_back(std::move(card));
    }

    void expand_element(const Item& item) {
        const char kind =
            static_cast<char>(std::toupper(static_cast<unsigned char>(item.fields[0][0])));
        Card card{item.place, kind, item.fields};
        const std::string element = local(item.fields[0]);
        // Counted before the fields are worked on, so an element that fails afterwards still
        // counts towards the limit.
        if (!count_one(item, element)) return;
        // Takes item.fields and not card.fields, which the loop below overwrites one by one.
        const auto r = roles(kind, item.fields);
        for (std::size_t k = 0; k < card.fields.size(); ++k) {
            std::string& f = card.fields[k];
            switch (r[k]) {
            case Role::name:
            case Role::reference:
                f = local(f);
                break;
            case Role::node:
                f = node(f);
                break;
            case Role::model:
                // Can be dereferenced without a test: roles() gives this role only where model()
                // found a name, and the frame has not changed since.
                f = *model(f);
                break;
            case Role::value: {
                const auto v = value_field(f, item, element);
                if (!v) return;
                f = *v;
                break;
            }
            case Role::kept:
                break;
            }
        }
        if (frame().multiplier != 1 && !multiplied(card, item)) return;
        out_.cards.push_back(std::move(card));
    }

    // An element of an instance with m=: R, C and L take it as their own
    // parallel multiplier; ngspice's rule for others, and for an element
    // with an m= of its own (the instance's alone is taken), ZEST does not
    // follow.
    bool multiplied(Card& card, const Item& item) {
        const Frame& fr = frame();
        // Written out as a number, because the expression it came from belongs to the scope of the
        // line that gave the m=.
        const std::string m = deck_number(fr.multiplier);
        if (card.kind != 'R' && card.kind != 'C' && card.kind != 'L') {
            problem(item.index, item.place, card.fields[0],
                    "instance " + fr.multiplied_by + " has m=" + m +
                        ", a parallel multiplier ZEST takes only on R, C and L");
            return false;
        }
        // Looks at the fields after their values have been filled in; returning false here keeps
        // the card out of the result.
        for (const std::string& f : card.fields)
            if (lower_case(f).starts_with("m=")) {
                problem(item.index, item.place, card.fields[0],
                        "an m= of its own inside instance " + fr.multiplied_by +
                            ", which has m=" + m + "; ZEST does not take the one in the other");
                return false;
            }
        card.fields.push_back("m=" + m);
        return true;
    }

    void expand_instance(const Item& item) {
        const auto& f = item.fields;
        const std::string element = local(f[0]);
        // The subcircuit's name: the last field before the parameters.
        std::size_t params_from = f.size();
        // For "X1 a b amp gain=2" this stops at field 4, so the subcircuit is field 3, "amp", and
        // the nodes are the 2 fields between.
        for (std::size_t k = 1; k < f.size(); ++k)
            if (f[k].find('=') != std::string::npos || lower_case(f[k]).starts_with("params:")) {
                params_from = k;
                break;
            }
        // Below 2 there is no field left for the subcircuit's name once the instance's own is
        // taken. It also protects the subtraction of 2 that gives node_count from wrapping around.
        if (params_from < 2) {
            problem(item.index, item.place, element,
                    "an instance needs its nodes and the name of its subcircuit");
            return;
        }
        const std::string& sub_label = f[params_from - 1];
        const Definition* sub = definition(lower_case(sub_label));
        if (!sub) {
            problem(item.index, item.place, element, "there is no subcircuit named " + sub_label);
            return;
        }
        // A definition already being expanded would contain itself without end. Comparing
        // definitions and not names allows an inner subcircuit to share its name with an outer
        // one.
        const auto on_stack = std::find_if(frames_.begin(), frames_.end(),
                                           [&](const Frame& fr) { return fr.def == sub; });
        if (on_stack != frames_.end()) {
            std::string chain;
            for (auto it = on_stack; it != frames_.end(); ++it) chain += it->def->label + " -> ";
            problem(item.index, item.place, element,
                    "subcircuit " + sub->label + " calls itself (" + chain + sub->label + ")");
            return;
        }
        const std::size_t node_count = params_from - 2;
        if (node_count != sub->ports.size()) {
            std::string ports;
            for (const std::string& p : sub->ports) ports += (ports.empty() ? "" : " ") + p;
            problem(item.index, item.place, element,
                    std::to_string(node_count) + (node_count == 1 ? " node" : " nodes") +
                        " for subcircuit " + sub->label + ", which has " +
                        std::to_string(sub->ports.size()) + " (" + ports + ")");
            return;
        }
        if (!count_one(item, element)) return;

        // Starts from the multiplier of the enclosing instance, so an m= reaches elements several
        // levels down.
        std::pair<Real, std::string> multiplier = {frame().multiplier, frame().multiplied_by};
        Scope& scope = scopes_.emplace_back();
        scope.caller = frame().scope;
        // The order of binding sets which value wins: defaults first, then the values on the X
        // line, then the subcircuit's .param lines, each replacing an earlier one of the same
        // name. Defaults and .param lines are evaluated in the new scope, so they see the values
        // the X line gives.
        for (const ParamText& p : sub->defaults) bind(scope, p, &scope);
        for (std::size_t k = params_from; k < f.size(); ++k) {
            std::string field = f[k];
            if (lower_case(field).starts_with("params:")) field = field.substr(7);
            if (field.empty()) continue;
            auto p = param_text(field, item, element);
            if (!p) {
                problem(item.index, item.place, element,
                        field + " is not a parameter's name=value");
                continue;
            }
            const bool declared =
                std::any_of(sub->defaults.begin(), sub->defaults.end(),
                            [&](const ParamText& d) { return d.name == p->name; });
            // Only an m the subcircuit does not declare is the parallel multiplier; a declared one
            // is bound below like other parameters.
            if (!declared && p->name == "m") {
                // Evaluated while the caller's frame is still current, since the expression is
                // written in the caller's terms. An m of 1 changes nothing and leaves an inherited
                // multiplier in force.
                const auto m = value(expression_of(p->value), field, item, element);
                if (!m) return;
                if (*m != 1 && frame().multiplier != 1) {
                    // ngspice then takes the outer instance's m alone.
                    problem(item.index, item.place, element,
                            "m= on an instance inside instance " + frame().multiplied_by +
                                ", which has m= too; ZEST does not take the one in the other");
                    return;
                }
                if (*m != 1) multiplier = {*m, element};
                continue;
            }
            if (!declared) {
                note(item.index, item.place,
                     element + ": " + p->name + " is not a parameter of subcircuit " + sub->label +
                         "; ignored, as ngspice does");
                continue;
            }
            // Evaluated in the caller's scope, unlike the defaults above.
            bind(scope, *p, frame().scope);
        }
        for (const ParamText& p : sub->params) bind(scope, p, &scope);
        for (const FunctionText& fn : sub->functions) scope.functions.insert_or_assign(fn.name, fn);

        Frame child{sub,
                    frame().prefix + lower_case(f[0]) + ".",
                    {},
                    &scope,
                    multiplier.first,
                    multiplier.second};
        // Must run before the child is pushed: node() resolves against the current frame, which is
        // still the caller's, and so gives full names. With "X2 in 5 sub" inside x1, the child's
        // second port is bound to "x1.5" if 5 is a local node there.
        for (std::size_t k = 0; k < node_count; ++k)
            child.ports.emplace(sub->ports[k], node(f[k + 1]));
        frames_.push_back(std::move(child));
        // Waits until all bindings are in place, so that a default can use a value given on the X
        // line and no value is computed from a binding that is then replaced.
        evaluate_all(scope);
        expand_body();
        frames_.pop_back();
    }

    // The definition a name stands for here: this one's, then those around it.
    const Definition* definition(const std::string& name) {
        // Searches outward from the definition being expanded, so an inner subcircuit hides one of
        // the same name further out. The search does not go through the callers: a subcircuit
        // defined inside the caller alone is not seen here.
        for (const Definition* d = frame().def; d; d = d->parent) {
            const auto it = d->children.find(name);
            if (it != d->children.end()) return it->second;
        }
        return nullptr;
    }
};

} // namespace

// Accepts "gnd" in any case. The caller in this unit keeps the spelling it finds, so "GND" is not
// turned into "0".
bool is_ground_node(std::string_view name) {
    return name == "0" || lower_case(name) == "gnd";
}

ExpandedDeck expand_deck(const ReadDeck& deck, std::vector<Problem>& problems,
                         std::vector<Note>& notes) {
    // A new Expander for each call, so the limits and the record of what was said start afresh.
    // Problems and notes are appended to the caller's lists, and what those hold already stays.
    return Expander(deck, problems, notes).run();
}

} // namespace zest::spice
