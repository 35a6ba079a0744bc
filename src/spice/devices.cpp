#include "spice/devices.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "forms/value.h"
#include "spice/deck.h"
#include "spice/expand.h"
#include "spice/fields.h"
#include "spice/netlist.h"

namespace zest::spice {

namespace {

constexpr const char* ground = "0";

// A .model card as its type ("npn") and its parameters by lower-case name;
// the parentheses around the parameters, if any, are dropped.
struct ModelCard {
    std::string name;
    std::string type;
    std::map<std::string, std::string> parameters;
};

ModelCard model_card(const Card& card) {
    ModelCard m;
    if (card.fields.size() > 1) m.name = lower_case(card.fields[1]);
    std::string rest;
    for (std::size_t i = 2; i < card.fields.size(); ++i) rest += card.fields[i] + " ";
    for (char& c : rest)
        if (c == '(' || c == ')') c = ' ';
    std::vector<std::string> words;
    std::string word;
    for (const char c : rest + " ") {
        if (c == ' ' || c == '\t' || c == ',') {
            if (!word.empty()) words.push_back(lower_case(word));
            word.clear();
        } else {
            word += c;
        }
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto eq = words[i].find('=');
        if (i == 0 && eq == std::string::npos) {
            m.type = words[i];
        } else if (eq != std::string::npos) {
            m.parameters[words[i].substr(0, eq)] = words[i].substr(eq + 1);
        }
    }
    return m;
}

const Card* find_model(const std::vector<Card>& models, const std::string& name) {
    for (const Card& m : models)
        if (m.fields.size() > 1 && lower_case(m.fields[1]) == lower_case(name)) return &m;
    return nullptr;
}

// A number parameter of a model card as written, or `otherwise`.
double parameter(const ModelCard& m, const std::string& name, double otherwise) {
    const auto it = m.parameters.find(name);
    if (it == m.parameters.end()) return otherwise;
    const auto v = parse_value(it->second);
    return v ? *v : otherwise;
}

std::string node_of(const std::string& field) {
    return is_ground_node(field) ? std::string(ground) : field;
}

std::string short_number(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", x);
    return text;
}

// The cards of one device's equivalent, named after the device ("q1.gm"),
// its own nodes after the device and the terminal they stand behind
// ("q1#b").
struct Builder {
    const Card& device;
    std::vector<Card> cards;

    std::string name(const std::string& part) const { return device.fields[0] + "." + part; }
    std::string node(const std::string& part) const { return device.fields[0] + "#" + part; }

    void add(char kind, std::vector<std::string> fields) {
        cards.push_back(Card{device.place, kind, std::move(fields)});
    }
    // A conductance g between a and b: a resistor of 1/g (negative ones
    // too); nothing for 0 or for both ends on one node.
    void conductance(const std::string& part, const std::string& a, const std::string& b, double g) {
        if (g == 0 || a == b) return;
        add('R', {name(part), a, b, deck_number(1 / g)});
    }
    void capacitance(const std::string& part, const std::string& a, const std::string& b, double c) {
        if (c == 0 || a == b) return;
        add('C', {name(part), a, b, deck_number(c)});
    }
    // A current g*(vc - vd) from p through the device into q.
    void transconductance(const std::string& part, const std::string& p, const std::string& q,
                          const std::string& c, const std::string& d, double g) {
        if (g == 0 || p == q || c == d) return;
        add('G', {name(part), p, q, c, d, deck_number(g)});
    }
    // The node whose voltage is -j*omega*(vc - vd).
    std::string derivative_node(const std::string& part, const std::string& c, const std::string& d) {
        const std::string t = node(part);
        add('L', {name(part + ".l"), t, ground, "1"});
        add('G', {name(part + ".g"), t, ground, c, d, "1"});
        return t;
    }
    // A current j*omega*ct*(vc - vd) leaving node i, through node t of
    // derivative_node(c, d).
    void transcapacitance(const std::string& part, const std::string& i, const std::string& t, double ct) {
        if (ct == 0 || i == ground) return;
        add('G', {name(part), i, ground, t, ground, deck_number(-ct)});
    }
};

double value(const DeviceValues& v, const std::string& name) {
    const auto it = v.find(name);
    return it == v.end() ? 0.0 : it->second;
}

// The node behind a series resistance r of `copies` in parallel: one of
// the device's own, or the terminal itself for r = 0.
std::string behind(Builder& b, const std::string& part, const std::string& terminal, double r, double copies) {
    if (!(r > 0)) return terminal;
    const std::string inner = b.node(part);
    b.conductance("r" + part, terminal, inner, copies / r);
    return inner;
}

// The equivalent of b's cards, its note ended by the nodes of its own.
Equivalent done(Builder& b, std::string note) {
    std::vector<std::string> own;
    const std::string mark = b.device.fields[0] + "#";
    for (const Card& c : b.cards)
        for (std::size_t i = 1; i < c.fields.size(); ++i)
            if (c.fields[i].starts_with(mark) && std::find(own.begin(), own.end(), c.fields[i]) == own.end())
                own.push_back(c.fields[i]);
    if (!own.empty()) {
        note += "; " + std::to_string(own.size()) + (own.size() == 1 ? " node" : " nodes") + " of its own (";
        for (std::size_t i = 0; i < own.size(); ++i) note += (i > 0 ? ", " : "") + own[i];
        note += ")";
    }
    Equivalent e;
    e.cards = std::move(b.cards);
    e.note = std::move(note);
    e.own_nodes = own.size();
    return e;
}

Equivalent refused(std::string reason) {
    Equivalent e;
    e.refusal = std::move(reason);
    return e;
}

std::string label(const Device& d) {
    return d.card->fields[0];
}

// A device's multiplier (parallel copies): 1 when ngspice reports none.
double multiplier(const DeviceValues& v) {
    const auto it = v.find("m");
    return it == v.end() || it->second == 0 ? 1.0 : it->second;
}

// A series resistance of the model at the device's temperature, by its
// coefficients ("trc" for trc1, trc2): r (1 + tc1 dt + tc2 dt^2), dt the
// temperature above the model's nominal one.
double at_temperature(const DeviceValues& v, const std::string& r, const std::string& tc) {
    const double dt = value(v, "temp") - value(v, "model.tnom");
    return value(v, "model." + r) * (1 + value(v, "model." + tc + "1") * dt + value(v, "model." + tc + "2") * dt * dt);
}

// The sign that turns a voltage ngspice reports into the circuit's.
double polarity(const Device& d) {
    return d.p_type ? -1.0 : 1.0;
}

double area(const DeviceValues& v) {
    const auto it = v.find("area");
    return it == v.end() || it->second == 0 ? 1.0 : it->second;
}

} // namespace

DeviceReading read_device(const Card& card, const std::vector<Card>& models) {
    DeviceReading r;
    const auto& f = card.fields;
    const auto refuse = [&](std::string reason) {
        r.refusal = std::move(reason);
        return r;
    };
    std::size_t nodes = 0;
    switch (card.kind) {
    case 'D':
        nodes = 2;
        break;
    case 'J':
    case 'Z':
        nodes = 3;
        break;
    case 'M':
        nodes = 4;
        break;
    case 'Q':
        // A fourth node (the substrate) when the field after the three is
        // not a model.
        nodes = f.size() > 5 && find_model(models, f[4]) == nullptr ? 4 : 3;
        break;
    default:
        return refuse("not a transistor or diode");
    }
    if (f.size() < nodes + 2) return refuse("needs " + std::to_string(nodes) + " nodes and a model name");
    const std::string model_name = lower_case(f[nodes + 1]);
    const Card* model = find_model(models, model_name);
    if (model == nullptr) return refuse("no .model card named " + f[nodes + 1]);
    const ModelCard m = model_card(*model);
    // A level is a whole number (ngspice drops a fraction); one far past
    // any model's ("1t", a trillion) is none.
    const double level_value = parameter(m, "level", 1);
    if (!(std::fabs(level_value) < 1000))
        return refuse("model " + m.name + " has no model level " + m.parameters.at("level"));
    const int level = static_cast<int>(level_value);

    Device d;
    d.card = &card;
    d.model = m.name;
    for (std::size_t i = 1; i <= nodes; ++i) d.terminals.push_back(node_of(f[i]));
    d.p_type = m.type == "pnp" || m.type == "pjf" || m.type == "pmos" || m.type == "pmf";
    const std::string level_text = std::to_string(level);
    switch (card.kind) {
    case 'D':
        if (m.type != "d") return refuse("model " + m.name + " is not a diode model");
        if (level != 1 && level != 3) return refuse("diode level " + level_text + " is not checked against ngspice");
        d.kind = DeviceKind::diode;
        break;
    case 'Q':
        if (m.type != "npn" && m.type != "pnp")
            return refuse("model " + m.name + " is not a bipolar model");
        if (level == 4 || level == 9)
            return refuse("a VBIC transistor has no exact ZEST form: ngspice reports neither its "
                          "internal nodes nor its parasitic transistor");
        if (level != 1) return refuse("bipolar level " + level_text + " is not checked against ngspice");
        if (parameter(m, "ptf", 0) != 0)
            return refuse("excess phase (PTF) has no exact ZEST form: ngspice delays gm by a "
                          "pure time delay");
        if (m.parameters.count("rco") != 0)
            return refuse("quasi-saturation (RCO) is not checked against ngspice: ngspice reports "
                          "neither its inner collector node nor its conductances");
        // The substrate of a lateral transistor faces its base: ngspice's
        // default for a PNP.
        d.lateral = parameter(m, "subs", m.type == "npn" ? 1 : -1) < 0;
        if (nodes == 3) d.terminals.push_back(ground);
        d.kind = DeviceKind::bipolar;
        break;
    case 'J':
        if (m.type != "njf" && m.type != "pjf") return refuse("model " + m.name + " is not a JFET model");
        if (level != 1 && level != 2) return refuse("JFET level " + level_text + " is not checked against ngspice");
        d.kind = DeviceKind::jfet;
        break;
    case 'Z':
        if (m.type != "nmf" && m.type != "pmf") return refuse("model " + m.name + " is not a MESFET model");
        if (level != 1)
            return refuse("a MESA MESFET has no exact ZEST form: ngspice reports no gate capacitances "
                          "of it, and its output conductance is dispersive");
        d.kind = DeviceKind::mesfet;
        break;
    default: // 'M'
        if (m.type != "nmos" && m.type != "pmos")
            return refuse("model " + m.name + " is not a MOSFET model");
        if (level >= 1 && level <= 3) {
            d.kind = DeviceKind::mosfet;
        } else if (level == 8 || level == 49) {
            d.kind = DeviceKind::bsim3;
        } else if (level == 14 || level == 54) {
            d.kind = DeviceKind::bsim4;
        } else {
            return refuse("MOSFET level " + level_text + " is not checked against ngspice");
        }
        break;
    }
    r.device = std::move(d);
    return r;
}

const NeededValues& needed_values(DeviceKind kind) {
    static const NeededValues diode{{"id", "vd", "gd", "cd", "area", "temp"}, {"rs", "tnom", "trs1", "trs2"}};
    static const NeededValues bipolar{{"ic", "vbe", "vbc", "gm", "gpi", "gmu", "gx", "go", "cpi", "cmu",
                                       "cbx", "csub", "cexbc", "area", "m", "temp"},
                                      {"rc", "re", "tnom", "trc1", "trc2", "tre1", "tre2"}};
    // ngspice keeps a JFET's capacitances at the operating point where its
    // charges are kept in a transient (qgs, qgd).
    static const NeededValues jfet{
        {"id", "vgs", "vgd", "gm", "gds", "ggs", "ggd", "qgs", "qgd", "area"}, {"rd", "rs"}};
    // A MESFET as a JFET: ngspice names its drain current cd.
    static const NeededValues mesfet{
        {"cd", "vgs", "vgd", "gm", "gds", "ggs", "ggd", "qgs", "qgd", "area"}, {"rd", "rs"}};
    static const NeededValues mosfet{{"id", "vgs", "vds", "vbs", "gm", "gds", "gmbs", "gbd", "gbs", "cbd",
                                      "cbs", "cgs", "cgd", "cgb", "rd", "rs"},
                                     {}};
    static const NeededValues bsim4{
        {"id",  "vgs", "vds", "vbs", "gm",  "gds", "gmbs", "gbd", "gbs", "capbd", "capbs", "cgg",
         "cgd", "cgs", "cgb", "cdg", "cdd", "cds", "cdb", "csg", "csd", "css",   "csb",   "cbg",
         "cbd", "cbs", "cbb", "m", "nf",  "w",   "l",    "trnqsmod", "acnqsmod", "rbodymod",
         "rgatemod", "isub", "igidl", "igisl", "igs", "igd", "igb", "igcs", "igcd"},
        {"cgso", "cgdo", "cgbo", "cf", "cgsl", "cgdl", "rdsmod", "xl", "xw", "dlc", "llc", "lwc", "lwlc",
         "lln", "lwn", "dwc", "wlc", "wwc", "wwlc", "wln", "wwn", "lcf", "wcf", "pcf"}};
    static const NeededValues bsim3{
        {"id", "vgs", "vds", "vbs", "gm", "gds", "gmbs", "gbd", "gbs", "capbd", "capbs", "cgg", "cgd", "cgs",
         "cdg", "cdd", "cds", "cbg", "cbd", "cbs", "m", "w", "l", "nqsmod", "acnqsmod"},
        {"cgso", "cgdo", "cgbo", "cf", "cgsl", "cgdl", "xl", "xw", "dlc", "llc", "lwc", "lwlc", "lln", "lwn", "dwc",
         "wlc", "wwc", "wwlc", "wln", "wwn", "lcf", "wcf", "pcf"}};
    switch (kind) {
    case DeviceKind::diode:
        return diode;
    case DeviceKind::bsim3:
        return bsim3;
    case DeviceKind::bipolar:
        return bipolar;
    case DeviceKind::jfet:
        return jfet;
    case DeviceKind::mesfet:
        return mesfet;
    case DeviceKind::mosfet:
        return mosfet;
    case DeviceKind::bsim4:
        break;
    }
    return bsim4;
}

namespace {

// Anode A, cathode K; the series resistance RS/area to an inner anode A',
// the junction's conductance and its junction and diffusion capacitance
// (cd) on A'-K. ngspice's values of a diode of m in parallel are those of
// all of them, and the area it reports has the multiplier in it.
Equivalent diode_equivalent(const Device& device, const DeviceValues& v) {
    Builder b{*device.card, {}};
    const std::string& k = device.terminals[1];
    const std::string a = behind(b, "a", device.terminals[0], at_temperature(v, "rs", "trs") / area(v), 1);
    b.conductance("gd", a, k, value(v, "gd"));
    b.capacitance("cd", a, k, value(v, "cd"));
    return done(b, label(device) + ": Id " + short_number(value(v, "id")) + " A, Vd " +
                       short_number(value(v, "vd")) + " V; gd " + short_number(value(v, "gd")) +
                       " S, cd " + short_number(value(v, "cd")) + " F");
}

// Gummel-Poon: B-B' 1/gx, C-C' RC/area, E-E' RE/area; gpi and cpi on B'-E',
// gmu and cmu on B'-C', go on C'-E', gm from C' to E' by B'-E', cbx from B
// to C', csub from C' (B' for a lateral transistor) to the substrate, and
// cexbc, the current j*omega*cexbc*(vB' - vC') from B' into E'. The substrate junction's
// conductance (gdsub) is left out, as ngspice's AC analysis leaves it out:
// with it a stage of 10 kohm differed by 1e-8. ngspice's values of m in
// parallel are those of all of them, but for RC and RE (divided by m here).
Equivalent bipolar_equivalent(const Device& device, const DeviceValues& v) {
    Builder b{*device.card, {}};
    const std::string& c_ext = device.terminals[0];
    const std::string& b_ext = device.terminals[1];
    const std::string& e_ext = device.terminals[2];
    const std::string& s = device.terminals[3];
    const double gx = value(v, "gx");
    const std::string bi = gx > 0 ? b.node("b") : b_ext;
    b.conductance("rb", b_ext, bi, gx);
    const std::string ci = behind(b, "c", c_ext, at_temperature(v, "rc", "trc") / area(v), multiplier(v));
    const std::string ei = behind(b, "e", e_ext, at_temperature(v, "re", "tre") / area(v), multiplier(v));
    b.conductance("gpi", bi, ei, value(v, "gpi"));
    b.capacitance("cpi", bi, ei, value(v, "cpi"));
    b.conductance("gmu", bi, ci, value(v, "gmu"));
    b.capacitance("cmu", bi, ci, value(v, "cmu"));
    b.conductance("go", ci, ei, value(v, "go"));
    b.transconductance("gm", ci, ei, bi, ei, value(v, "gm"));
    b.capacitance("cbx", b_ext, ci, value(v, "cbx"));
    b.capacitance("csub", device.lateral ? bi : ci, s, value(v, "csub"));
    const double cexbc = value(v, "cexbc");
    if (cexbc != 0 && bi != ci) {
        const std::string t = b.derivative_node("dbc", bi, ci);
        b.transcapacitance("cexbc", bi, t, cexbc);
        b.transcapacitance("cexbc.e", ei, t, -cexbc);
    }
    // ngspice's collector current has its sign in the circuit already.
    const double vce = polarity(device) * (value(v, "vbe") - value(v, "vbc"));
    return done(b, label(device) + ": Ic " + short_number(value(v, "ic")) + " A, Vbe " +
                       short_number(polarity(device) * value(v, "vbe")) + " V, Vce " + short_number(vce) + " V; gm " +
                       short_number(value(v, "gm")) + " S, gpi " + short_number(value(v, "gpi")) +
                       " S, go " + short_number(value(v, "go")) + " S, cpi " +
                       short_number(value(v, "cpi")) + " F, cmu " + short_number(value(v, "cmu")) + " F");
}

// D-D' RD/area, S-S' RS/area; ggd and its capacitance on G-D', ggs and its
// capacitance on G-S', gds on D'-S', gm from D' to S' by G-S'. ngspice's
// values of a JFET of m in parallel are those of all of them, and the area
// it reports has the multiplier in it.
Equivalent jfet_equivalent(const Device& device, const DeviceValues& v) {
    Builder b{*device.card, {}};
    const std::string& g = device.terminals[1];
    const std::string d = behind(b, "d", device.terminals[0], value(v, "model.rd") / area(v), 1);
    const std::string s = behind(b, "s", device.terminals[2], value(v, "model.rs") / area(v), 1);
    b.conductance("ggd", g, d, value(v, "ggd"));
    b.capacitance("cgd", g, d, value(v, "qgd"));
    b.conductance("ggs", g, s, value(v, "ggs"));
    b.capacitance("cgs", g, s, value(v, "qgs"));
    b.conductance("gds", d, s, value(v, "gds"));
    b.transconductance("gm", d, s, g, s, value(v, "gm"));
    const double p = polarity(device);
    const double vds = p * (value(v, "vgs") - value(v, "vgd"));
    return done(b, label(device) + ": Id " + short_number(p * value(v, "id")) + " A, Vgs " +
                       short_number(p * value(v, "vgs")) + " V, Vds " + short_number(vds) + " V; gm " +
                       short_number(value(v, "gm")) + " S, gds " + short_number(value(v, "gds")) + " S");
}

// A Statz MESFET (level 1): the JFET's circuit.
Equivalent mesfet_equivalent(const Device& device, const DeviceValues& v) {
    DeviceValues as_jfet = v;
    as_jfet["id"] = value(v, "cd");
    return jfet_equivalent(device, as_jfet);
}

std::string mosfet_note(const Device& device, const DeviceValues& v) {
    const double p = polarity(device);
    return label(device) + ": Id " + short_number(p * value(v, "id")) + " A, Vgs " +
           short_number(p * value(v, "vgs")) + " V, Vds " + short_number(p * value(v, "vds")) + " V; gm " + short_number(value(v, "gm")) + " S, gds " +
           short_number(value(v, "gds")) + " S, gmbs " + short_number(value(v, "gmbs")) + " S";
}

// The channel's conductances between D' and S': gds, and gm and gmbs from
// the gate and the bulk against the source, or against the drain when the
// device runs reversed (ngspice's values are then those of the swapped
// device).
void channel(Builder& b, const std::string& d, const std::string& g, const std::string& s, const std::string& bulk,
             const DeviceValues& v) {
    b.conductance("gds", d, s, value(v, "gds"));
    if (value(v, "vds") >= 0) {
        b.transconductance("gm", d, s, g, s, value(v, "gm"));
        b.transconductance("gmbs", d, s, bulk, s, value(v, "gmbs"));
    } else {
        b.transconductance("gm", s, d, g, d, value(v, "gm"));
        b.transconductance("gmbs", s, d, bulk, d, value(v, "gmbs"));
    }
}

// Levels 1 to 3: D-D' rd and S-S' rs; the channel between D' and S'; the
// junctions gbd, cbd on B-D' and gbs, cbs on B-S'; the gate capacitances
// (ngspice's include the overlaps) cgs on G-S', cgd on G-D', cgb on G-B.
// ngspice's values of m in parallel are those of all of them.
Equivalent mosfet_equivalent(const Device& device, const DeviceValues& v) {
    Builder b{*device.card, {}};
    const std::string& g = device.terminals[1];
    const std::string& bulk = device.terminals[3];
    const std::string d = behind(b, "d", device.terminals[0], value(v, "rd"), 1);
    const std::string s = behind(b, "s", device.terminals[2], value(v, "rs"), 1);
    channel(b, d, g, s, bulk, v);
    b.conductance("gbd", bulk, d, value(v, "gbd"));
    b.capacitance("cbd", bulk, d, value(v, "cbd"));
    b.conductance("gbs", bulk, s, value(v, "gbs"));
    b.capacitance("cbs", bulk, s, value(v, "cbs"));
    b.capacitance("cgs", g, s, value(v, "cgs"));
    b.capacitance("cgd", g, d, value(v, "cgd"));
    b.capacitance("cgb", g, bulk, value(v, "cgb"));
    return done(b, mosfet_note(device, v));
}

// The BSIM models, quasi-static, the resistances folded into the channel:
// the channel, the junctions (gbd, capbd on B-D; gbs, capbs on B-S), the
// overlaps from the model, and the intrinsic capacitances cXY = dQX/dVY
// (rows and columns sum to zero): their symmetric part as capacitors, the
// rest as transcapacitances against the source. Either way round. ngspice's
// values of m in parallel are those of all of them; the overlaps from the
// model are of one (multiplied by m here).
Equivalent charge_mosfet(const Device& device, const DeviceValues& v) {
    Builder b{*device.card, {}};
    const std::string& d = device.terminals[0];
    const std::string& g = device.terminals[1];
    const std::string& s = device.terminals[2];
    const std::string& bulk = device.terminals[3];
    channel(b, d, g, s, bulk, v);
    b.conductance("gbd", bulk, d, value(v, "gbd"));
    b.capacitance("capbd", bulk, d, value(v, "capbd"));
    b.conductance("gbs", bulk, s, value(v, "gbs"));
    b.capacitance("capbs", bulk, s, value(v, "capbs"));

    // The overlaps over the effective width and length of the capacitance
    // model, for each finger (nf; BSIM3 has one).
    const auto model = [&](const char* name) { return value(v, std::string("model.") + name); };
    const double fingers = std::max(1.0, value(v, "nf"));
    const double l_new = value(v, "l") + model("xl");
    const double w_new = value(v, "w") / fingers + model("xw");
    const double pl_l = std::pow(l_new, model("lln")), pw_l = std::pow(w_new, model("lwn"));
    const double dlc = model("dlc") + model("llc") / pl_l + model("lwc") / pw_l + model("lwlc") / (pl_l * pw_l);
    const double pl_w = std::pow(l_new, model("wln")), pw_w = std::pow(w_new, model("wwn"));
    const double dwc = model("dwc") + model("wlc") / pl_w + model("wwc") / pw_w + model("wwlc") / (pl_w * pw_w);
    const double leff = l_new - 2 * dlc;
    const double weff = w_new - 2 * dwc;
    const double cgso = fingers * (model("cgso") + model("cf")) * weff;
    const double cgdo = fingers * (model("cgdo") + model("cf")) * weff;
    const double cgbo = fingers * model("cgbo") * leff;

    // The intrinsic capacitance matrix, terminals in the order d g s b of
    // the device as ngspice runs it: reversed (Vds below 0), its d is the
    // source of the circuit and its s the drain, as for gm. The junctions
    // and overlaps keep their places.
    const bool reversed = value(v, "vds") < 0;
    const std::array<std::string, 4> at{reversed ? s : d, g, reversed ? d : s, bulk};
    const std::string& reference = at[2];
    const char* const names = "dgsb";
    std::array<std::array<double, 4>, 4> c{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            c[i][j] = value(v, std::string("c") + names[i] + names[j]);
    const std::array<double, 4> overlap_to_gate{reversed ? cgso : cgdo, 0, reversed ? cgdo : cgso, cgbo};
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j) {
            double between = -(c[i][j] + c[j][i]) / 2;
            if (i == 1 || j == 1) between += multiplier(v) * overlap_to_gate[i + j - 1];
            b.capacitance(std::string("c") + names[i] + names[j], at[i], at[j], between);
        }
    }
    // The antisymmetric part: the current leaving X is
    // j*omega*sum over Y of a[X][Y]*(vY - vS), as its rows sum to zero.
    for (int j : {0, 1, 3}) {
        std::array<double, 4> a{};
        bool any = false;
        for (int i = 0; i < 4; ++i) {
            a[i] = (c[i][j] - c[j][i]) / 2;
            any = any || (a[i] != 0 && at[i] != ground);
        }
        if (!any || at[j] == reference) continue;
        const std::string t = b.derivative_node(std::string("d") + names[j] + "s", at[j], reference);
        for (int i = 0; i < 4; ++i)
            b.transcapacitance(std::string("c") + names[i] + names[j] + ".t", at[i], t, a[i]);
    }
    return done(b, mosfet_note(device, v));
}

// BSIM4 with rdsmod, rgatemod and rbodymod 0, no substrate, GIDL or gate
// currents, overlaps that do not depend on the bias; of one finger or more
// (nf: the overlaps of each finger's width).
Equivalent bsim4_equivalent(const Device& device, const DeviceValues& v) {
    const auto nonzero = [&](const char* name) { return value(v, name) != 0; };
    for (const char* mode : {"trnqsmod", "acnqsmod"})
        if (nonzero(mode)) return refused("a non-quasi-static BSIM4 (" + std::string(mode) + ") is not checked against ngspice");
    for (const char* mode : {"rgatemod", "rbodymod", "model.rdsmod"})
        if (nonzero(mode))
            return refused("a BSIM4 gate, body or source/drain resistance network is not checked against ngspice");
    for (const char* current : {"isub", "igidl", "igisl", "igs", "igd", "igb", "igcs", "igcd"})
        if (nonzero(current))
            return refused("BSIM4 substrate, GIDL and gate currents are not checked against ngspice");
    if (nonzero("model.cgsl") || nonzero("model.cgdl"))
        return refused("bias-dependent BSIM4 overlap capacitance (cgsl, cgdl) is not checked against ngspice");
    if (nonzero("model.lcf") || nonzero("model.wcf") || nonzero("model.pcf"))
        return refused("size-dependent BSIM4 fringe capacitance (lcf, wcf, pcf) is not checked against ngspice");

    return charge_mosfet(device, v);
}

// BSIM3: ngspice reports nine of the sixteen capacitances; rows and columns
// that sum to zero give the rest.
Equivalent bsim3_equivalent(const Device& device, const DeviceValues& v) {
    const auto nonzero = [&](const char* name) { return value(v, name) != 0; };
    for (const char* mode : {"nqsmod", "acnqsmod"})
        if (nonzero(mode)) return refused("a non-quasi-static BSIM3 (" + std::string(mode) + ") is not checked against ngspice");
    if (nonzero("model.cgsl") || nonzero("model.cgdl"))
        return refused("bias-dependent BSIM3 overlap capacitance (cgsl, cgdl) is not checked against ngspice");
    if (nonzero("model.lcf") || nonzero("model.wcf") || nonzero("model.pcf"))
        return refused("size-dependent BSIM3 fringe capacitance (lcf, wcf, pcf) is not checked against ngspice");
    DeviceValues all = v;
    for (const char* x : {"g", "d", "b"}) {
        const std::string row = std::string("c") + x;
        all[row + "b"] = -(value(v, row + "g") + value(v, row + "d") + value(v, row + "s"));
    }
    for (const char* y : {"g", "d", "s", "b"}) {
        const std::string col = y;
        all["cs" + col] = -(all["cg" + col] + all["cd" + col] + all["cb" + col]);
    }
    return charge_mosfet(device, all);
}

} // namespace

Equivalent device_equivalent(const Device& device, const DeviceValues& values) {
    switch (device.kind) {
    case DeviceKind::diode:
        return diode_equivalent(device, values);
    case DeviceKind::bipolar:
        return bipolar_equivalent(device, values);
    case DeviceKind::jfet:
        return jfet_equivalent(device, values);
    case DeviceKind::mesfet:
        return mesfet_equivalent(device, values);
    case DeviceKind::mosfet:
        return mosfet_equivalent(device, values);
    case DeviceKind::bsim3:
        return bsim3_equivalent(device, values);
    case DeviceKind::bsim4:
        break;
    }
    return bsim4_equivalent(device, values);
}

} // namespace zest::spice
