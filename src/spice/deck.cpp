#include "spice/deck.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "circuit/active.h"

namespace zest::spice {

namespace {

std::string node(NodeNumber n) {
    return std::to_string(static_cast<int>(n));
}

std::string line_of(std::initializer_list<std::string> fields) {
    std::string text;
    for (const auto& f : fields) {
        if (!text.empty()) text += ' ';
        text += f;
    }
    return text;
}

// The sweep's own end: a point meant to fall on fmax is still swept.
constexpr Real end_tolerance = 1e-9;

// The open stub's far end has no other element; ngspice wants a DC path
// there. A resistance of 1e12 Z0 changes the stub's admittance by about
// 1e-12 (tan + cot) relative: below what any comparison sees wherever the
// program's own line is exact (its sine and cosine floored at 1e-6).
constexpr Real dc_path_factor = 1e12;

} // namespace

std::string deck_number(Real x) {
    char text[40];
    const auto result = std::to_chars(text, text + sizeof text, x);
    return std::string(text, result.ptr);
}

std::vector<std::string> element_lines(const EnteredElement& e, int k) {
    const std::string id = std::to_string(k);
    const auto& p = e.nodes;
    const auto& v = e.values;
    switch (e.kind) {
    case 'R':
    case 'C':
    case 'L':
        return {line_of({std::string(1, e.kind) + id, node(p[0]), node(p[1]), deck_number(v[0])})};
    case 'T': {
        // Coupled windings, dotted on their first nodes: Ls = n^2 Lp, K as given.
        const Real lp = v[0], n = v[1], coupling = v[2];
        return {line_of({"LP" + id, node(p[0]), node(p[1]), deck_number(lp)}),
                line_of({"LS" + id, node(p[2]), node(p[3]), deck_number(n * n * lp)}),
                line_of({"KT" + id, "LP" + id, "LS" + id, deck_number(coupling)})};
    }
    case 'A': {
        // The Norton output between pos_out and neg_out: r_out, a current
        // gm v(pos_in, neg_in) driven into pos_out, and the pole's capacitance.
        const OpampModel m = opamp_model(v[0], v[1], v[2]);
        std::vector<std::string> lines = {
            line_of({"RA" + id, node(p[2]), node(p[3]), deck_number(v[1])}),
            line_of(
                {"GA" + id, node(p[3]), node(p[2]), node(p[0]), node(p[1]), deck_number(m.gm)})};
        if (m.pole)
            lines.push_back(line_of({"CA" + id, node(p[2]), node(p[3]), deck_number(m.cc)}));
        return lines;
    }
    case 'Q': {
        // Base-emitter (beta + 1) r_e; a collector current gm v(base, emitter)
        // from the collector through the device into the emitter.
        const BipolarModel m = bipolar_model(v[0], v[1]);
        return {line_of({"RQ" + id, node(p[0]), node(p[1]), deck_number((v[0] + 1) * v[1])}),
                line_of({"GQ" + id, node(p[2]), node(p[1]), node(p[0]), node(p[1]),
                         deck_number(m.gm)})};
    }
    case 'J':
        return {line_of(
            {"GJ" + id, node(p[2]), node(p[1]), node(p[0]), node(p[1]), deck_number(v[0])})};
    case 'X':
    case 'S':
    case 'O': {
        // Lossless, a quarter wave long at the given frequency: TD = 1/(4 f).
        const std::string z0 = "Z0=" + deck_number(v[0]);
        const std::string td = "TD=" + deck_number(1 / (4 * v[1]));
        if (e.kind == 'X')
            return {line_of({"TX" + id, node(p[0]), node(p[1]), node(p[2]), node(p[3]), z0, td})};
        if (e.kind == 'S')
            return {line_of({"TS" + id, node(p[0]), node(p[1]), node(p[1]), node(p[1]), z0, td})};
        const std::string far = "far" + id;
        return {line_of({"TO" + id, node(p[0]), node(p[1]), far, node(p[1]), z0, td}),
                line_of({"RO" + id, far, node(p[1]), deck_number(dc_path_factor * v[0])})};
    }
    default:
        return {};
    }
}

std::string entry_comment(const EnteredElement& e, int k, const std::string& origin) {
    std::string text = std::string(entry_comment_start) + std::to_string(k) + ": " + e.kind;
    for (int i = 0; i < e.node_count; ++i) text += ' ' + node(e.nodes[static_cast<std::size_t>(i)]);
    for (int i = 0; i < e.value_count; ++i)
        text += ' ' + deck_number(e.values[static_cast<std::size_t>(i)]);
    if (!origin.empty()) text += " (" + origin + ")";
    return text;
}

std::vector<Real> sweep_frequencies(const Settings& s) {
    std::vector<Real> fs;
    const Real last = std::min(s.fmax * (1 + end_tolerance), std::numeric_limits<Real>::max());
    for (Real f = s.fmin; f <= last;) {
        fs.push_back(f);
        const Real next = s.fsca ? f * s.fdel : f + s.fdel;
        if (!(next > f) || fs.size() == static_cast<std::size_t>(max_sweep_rows)) break;
        f = next;
    }
    return fs;
}

bool step_derived(const Settings& s) {
    Settings derived = s;
    apply_fdel_rule(derived);
    return derived.fdel == s.fdel;
}

AcLine ac_line(const Settings& s, const std::vector<Real>& frequencies) {
    AcLine ac;
    // The ends to 12 digits: ngspice counts the points from them and steps
    // from the first, so the last digits of the stepped end change nothing.
    const auto end_text = [](Real f) {
        char text[32];
        std::snprintf(text, sizeof text, "%.12g", f);
        return std::string(text);
    };
    const std::string first = deck_number(frequencies.front());
    const std::string last =
        s.fsca ? end_text(frequencies.back()) : deck_number(frequencies.back());
    // One point (a sweep from fmin to itself, or a step that does not
    // advance): ngspice's dec sweep of one frequency has no points, its lin
    // sweep of one point has that frequency.
    if (!s.fsca || frequencies.size() == 1) {
        ac.line = ".ac lin " + std::to_string(frequencies.size()) + ' ' + first + ' ' + last;
        return ac;
    }
    // ngspice steps by 10^(1/n) for a whole n: the step of fstp n.
    const Real per_decade = std::log(10.0) / std::log(s.fdel);
    const Real whole = std::max<Real>(1, std::round(per_decade));
    Settings with_whole = s;
    with_whole.fstp = whole;
    apply_fdel_rule(with_whole);
    ac.exact = std::fabs(with_whole.fdel - s.fdel) <= 1e-12 * s.fdel;
    ac.line = ".ac dec " + deck_number(whole) + ' ' + first + ' ' + last;
    if (!ac.exact)
        ac.note = "the sweep steps by the factor " + deck_number(s.fdel) + ", " +
                  deck_number(per_decade) + " points per decade; ngspice takes whole points per " +
                  "decade, so its frequencies are not the sweep's";
    return ac;
}

std::string display_comment(const Settings& s) {
    const Settings start;
    std::string text;
    // The keyword and its answer, as the MODIFY dialogue spells them.
    const auto answer = [&text](std::string_view keyword, std::string_view value) {
        text.append(" ").append(keyword).append(" ").append(value);
    };
    if (s.disp != start.disp) answer("disp", s.disp ? "plt" : "prn");
    if (s.ysca != start.ysca) answer("ysca", s.ysca ? "db" : "lin");
    if (s.ymax != start.ymax) text += " ymax " + deck_number(s.ymax);
    if (s.ymin != start.ymin) text += " ymin " + deck_number(s.ymin);
    if (s.width != start.width) text += " width " + std::to_string(s.width);
    if (s.ext != start.ext) text += " ext on";
    return text.empty() ? text : std::string(display_comment_start) + text;
}

std::string sweep_comment(const Settings& s) {
    std::string text = std::string(sweep_comment_start) + (s.fsca ? " fsca log" : " fsca lin") +
                       " fstp " + deck_number(s.fstp) + " fmin " + deck_number(s.fmin) + " fmax " +
                       deck_number(s.fmax);
    if (!step_derived(s)) text += " fdel " + deck_number(s.fdel);
    return text;
}

std::string write_deck(const std::string& source, const std::vector<SourcedElement>& elements,
                       const Settings& s, const AcLine& ac) {
    std::string deck;
    const auto add = [&deck](const std::string& line) { deck += line + '\n'; };
    add("* ZEST circuit of " + source + ", written by zest-spice export");
    add("* ZEST node N is node N here; node 0 is the ground.");
    add("* The input: a 1 V AC source at node " + node(s.innode) + ".");
    add("Vin " + node(s.innode) + " 0 DC 0 AC 1");
    int k = 0;
    for (const SourcedElement& e : elements) {
        ++k;
        add(entry_comment(e.element, k, source + " line " + std::to_string(e.line)));
        for (const auto& line : element_lines(e.element, k)) add(line);
    }
    if (const std::string display = display_comment(s); !display.empty()) add(display);
    add(sweep_comment(s));
    if (!ac.note.empty()) add("* " + ac.note);
    add(".options noopac");
    add(ac.line);
    add("* The output: gain in dB and phase (radians) of node " + node(s.outnode) + ".");
    add(".print ac vdb(" + node(s.outnode) + ") vp(" + node(s.outnode) + ")");
    add(".end");
    return deck;
}

} // namespace zest::spice
