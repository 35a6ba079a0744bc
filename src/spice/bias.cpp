#include "spice/bias.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>

#include "platform/run_program.h"
#include "spice/devices.h"
#include "spice/fields.h"

namespace zest::spice {

namespace {

// The dot cards that change an operating point; every other one (analyses,
// prints, measures) has no part in it.
bool keeps_operating_point(const Card& card) {
    if (card.fields.empty()) return false;
    const std::string word = lower_case(card.fields[0]);
    return word == ".options" || word == ".option" || word == ".opt" || word == ".temp" || word == ".nodeset";
}

std::string joined(const std::vector<std::string>& fields) {
    std::string line;
    for (const std::string& f : fields) {
        if (!line.empty()) line += ' ';
        line += f;
    }
    return line;
}

} // namespace

std::string ngspice_line(const Card& card) {
    if (card.kind == '.') {
        // savecurrents changes only what ngspice saves, but it makes each
        // device's currents vectors of the AC plot, printed complex in place
        // of the operating point's values: it is left out.
        std::vector<std::string> f;
        for (const std::string& w : card.fields)
            if (lower_case(w) != "savecurrents") f.push_back(w);
        return joined(f);
    }
    std::vector<std::string> f = card.fields;
    if (f.empty()) return {};
    f[0] = element_name(card.kind, f[0]);
    if (card.kind == 'K')
        for (std::size_t i = 1; i < 3 && i < f.size(); ++i) f[i] = element_name('L', f[i]);
    if ((card.kind == 'F' || card.kind == 'H') && f.size() > 3) f[3] = element_name('V', f[3]);
    return joined(f);
}

namespace {

// The vector ngspice prints a value under: "@q1[gm]", or "@qn[rc]" for a
// value of the model.
std::string vector_name(const std::string& owner, const std::string& value) {
    return "@" + owner + "[" + value + "]";
}

struct Biased {
    Device device;
    std::string ngspice_name;
};

std::string control_lines(const std::vector<Biased>& devices) {
    std::string text = ".control\nset numdgt=17\nac lin 1 1 1\n";
    for (const Biased& b : devices) {
        const NeededValues& needed = needed_values(b.device.kind);
        for (const std::string& v : needed.instance) text += "print " + vector_name(b.ngspice_name, v) + "\n";
        for (const std::string& v : needed.model) text += "print " + vector_name(b.device.model, v) + "\n";
    }
    return text + ".endc\n";
}

// The deck ngspice is given: the circuit with its supplies and models, each
// element named as ngspice takes it (element_name), and the control lines
// that print every value the devices' equivalents need.
std::string deck_text(const ExpandedDeck& deck, const std::vector<Biased>& devices) {
    // A title of our own: ngspice 39 falls over some titles (one holding
    // "r=", "c=" or "l=").
    std::string text = "zest-spice: the operating point of a deck\n";
    for (const Card& c : deck.cards) {
        // Elements of the letters ngspice has, and the dot cards that make
        // an operating point.
        const bool element = c.kind >= 'A' && c.kind <= 'Z' && !c.fields.empty();
        if (element || (c.kind == '.' && keeps_operating_point(c))) text += ngspice_line(c) + "\n";
    }
    for (const Card& m : deck.models) text += joined(m.fields) + "\n";
    return text + control_lines(devices) + ".end\n";
}

// The lines of ngspice's output.
std::vector<std::string> lines_of(const std::string& output) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The values of the lines "@q1[gm] = 5.17644997723472819e-02" of ngspice's
// output, by lower-case vector name; a value that is not finite (ngspice
// prints "nan" where its analysis failed) is none.
std::map<std::string, double> printed_values(const std::string& output) {
    std::map<std::string, double> values;
    for (const std::string& line : lines_of(output)) {
        const auto eq = line.find(" = ");
        if (line.empty() || line[0] != '@' || eq == std::string::npos) continue;
        const std::string number = line.substr(eq + 3);
        double x = 0;
        const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), x);
        if (ec == std::errc() && ptr == number.data() + number.size() && std::isfinite(x))
            values[lower_case(line.substr(0, eq))] = x;
    }
    return values;
}

// Why ngspice found no operating point, in its own words (the first
// singular matrix or error it names), or "" when its analysis ran.
std::string ngspice_failure(const std::string& output) {
    const bool failed = output.find("simulation(s) aborted") != std::string::npos ||
                        output.find("DC solution failed") != std::string::npos;
    if (!failed) {
        // A singular matrix that gmin stepping got past is no failure. When gmin
        // and source stepping both fail, ngspice takes the state a transient run
        // ends in: no DC solution (capacitors not settled, a node with no DC path
        // to the ground wherever the run left it), and not the same from one
        // analysis to the next, so no bias is taken from it.
        if (output.find("Transient op started") != std::string::npos)
            return "ngspice found no DC operating point: gmin and source stepping failed, and the state "
                   "its transient fallback ends in is no DC solution (is a node held only by capacitors?)";
        return {};
    }
    std::string first_error;
    for (const std::string& line : lines_of(output)) {
        const std::string l = lower_case(line);
        if (l.find("singular matrix") != std::string::npos) return "ngspice found no operating point: " + line;
        if (first_error.empty() && l.find("error") != std::string::npos) first_error = line;
    }
    return "ngspice found no operating point" + (first_error.empty() ? std::string() : ": " + first_error);
}

std::vector<Biased> devices_of(const ExpandedDeck& deck) {
    std::vector<Biased> devices;
    for (const Card& c : deck.cards) {
        if (!needs_operating_point(c) || c.fields.empty()) continue;
        DeviceReading r = read_device(c, deck.models);
        if (r.device) devices.push_back({std::move(*r.device), element_name(c.kind, c.fields[0])});
    }
    return devices;
}

} // namespace

bool needs_operating_point(const Card& card) {
    return card.kind == 'D' || card.kind == 'Q' || card.kind == 'J' || card.kind == 'M' || card.kind == 'Z';
}

std::string element_name(char kind, const std::string& name) {
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(kind)));
    const std::string n = lower_case(name);
    if (!n.empty() && n[0] == letter) return n;
    return std::string(1, letter) + "." + n;
}

ExpandedDeck bias_deck(const ExpandedDeck& deck, const RunNgspice& run, std::vector<Problem>& problems,
                       std::vector<Note>& notes) {
    bool any = false;
    for (const Card& c : deck.cards) any = any || needs_operating_point(c);
    if (!any) return deck;

    ExpandedDeck out = deck;
    out.cards.clear();
    const std::vector<Biased> devices = devices_of(deck);

    std::map<std::string, double> values;
    std::optional<std::string> output;
    std::string error;
    if (!devices.empty()) output = run(deck_text(deck, devices), error);
    const std::string failure = output ? ngspice_failure(*output) : error;
    if (output) values = printed_values(*output);

    // Each device in its card's place; a card without an equivalent is left
    // out and its problem listed, in deck order. When ngspice could not be
    // run, the first device says why.
    bool told = false;
    std::size_t biased = 0;
    std::size_t own_nodes = 0;
    // The devices are in the order of their cards, one a card at most.
    std::size_t next = 0;
    for (const Card& c : deck.cards) {
        if (!needs_operating_point(c)) {
            out.cards.push_back(c);
            continue;
        }
        const std::string name = c.fields.empty() ? std::string() : c.fields[0];
        const Biased* b =
            next < devices.size() && devices[next].device.card == &c ? &devices[next++] : nullptr;
        if (b == nullptr) {
            problems.push_back({c.place, name, read_device(c, deck.models).refusal});
            continue;
        }
        if (output && !failure.empty()) {
            problems.push_back({c.place, name, failure});
            continue;
        }
        if (!output) {
            if (!told) problems.push_back({c.place, name, failure});
            told = true;
            continue;
        }
        DeviceValues v;
        std::string missing;
        const NeededValues& needed = needed_values(b->device.kind);
        for (const std::string& n : needed.instance) {
            const auto it = values.find(vector_name(b->ngspice_name, n));
            if (it != values.end()) v[n] = it->second;
            else if (missing.empty()) missing = n;
        }
        for (const std::string& n : needed.model) {
            const auto it = values.find(vector_name(b->device.model, n));
            if (it != values.end()) v["model." + n] = it->second;
            else if (missing.empty()) missing = n;
        }
        if (!missing.empty()) {
            problems.push_back({c.place, name, "ngspice gave no value of " + missing + " for it"});
            continue;
        }
        Equivalent e = device_equivalent(b->device, v);
        if (!e.refusal.empty()) {
            problems.push_back({c.place, name, e.refusal});
            continue;
        }
        for (Card& k : e.cards) out.cards.push_back(std::move(k));
        notes.push_back({c.place, e.note});
        ++biased;
        own_nodes += e.own_nodes;
    }
    out.biased = biased;
    out.own_nodes = own_nodes;
    if (biased > 0) {
        // The temperature the devices were biased at, when the deck sets one.
        std::string at;
        for (const Card& c : deck.cards)
            if (c.kind == '.' && c.fields.size() > 1 && lower_case(c.fields[0]) == ".temp")
                at = " (at " + c.fields[1] + " degrees, its .temp)";
        notes.push_back({{devices.front().device.card->place.file, 0},
                         std::to_string(biased) + (biased == 1 ? " device" : " devices") +
                             " biased by ngspice at the deck's operating point" + at + "; " +
                             (biased == 1 ? "it adds " : "they add ") + std::to_string(own_nodes) +
                             (own_nodes == 1 ? " node" : " nodes") + " of " + (biased == 1 ? "its" : "their") +
                             " own"});
    }
    return out;
}

RunNgspice ngspice_program(int timeout_ms) {
    return [timeout_ms](const std::string& deck, std::string& error) -> std::optional<std::string> {
        if (!program_on_path("ngspice")) {
            error = ngspice_missing;
            return std::nullopt;
        }
        const TemporaryFolder folder;
        if (folder.path().empty()) {
            error = "no temporary folder for ngspice";
            return std::nullopt;
        }
        {
            std::ofstream file(folder.path() / "deck.cir", std::ios::binary);
            file << deck;
            if (!file.flush()) {
                error = "cannot write the deck for ngspice";
                return std::nullopt;
            }
        }
        const ProgramRun r = run_program({"ngspice", "-b", "deck.cir"}, folder.path(), timeout_ms);
        if (!r.started || r.timed_out) {
            error = r.error;
            return std::nullopt;
        }
        // Its errors after its output: each stream whole, line by line.
        return r.output + "\n" + r.errors;
    };
}

} // namespace zest::spice
