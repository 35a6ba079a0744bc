// The small-signal circuits of transistors and diodes at their operating
// point, one function per kind: each takes the values ngspice reports for
// the device (instance values such as "gm", model values such as "rc") and
// writes the device as R, C, L and G cards between its terminals and nodes
// of its own.
//
// Two constructions carry everything a device's admittance holds:
// - a transconductance is a G card (a current g*(vc - vd) from p into q);
// - a transcapacitance, a current j*omega*Ct*(vc - vd) leaving a node, uses
//   one node of the device's own per controlling voltage, with only 1 H to
//   the ground and driven by 1 S from (vc - vd), so that its voltage is
//   -j*omega*(vc - vd); a G card of -Ct from that node gives the current.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "spice/stages.h"

namespace zest::spice {

enum class DeviceKind { diode, bipolar, jfet, mesfet, mosfet, bsim3, bsim4 };

// A device card with its model: the kind and polarity the model gives, the
// device's terminals in the order its equivalent takes them (diode: anode,
// cathode; bipolar: collector, base, emitter, substrate; JFET: drain, gate,
// source, and a MESFET so; MOSFET: drain, gate, source, bulk; the ground
// is "0").
struct Device {
    const Card* card = nullptr;
    DeviceKind kind = DeviceKind::diode;
    std::string model;
    std::vector<std::string> terminals;
    bool lateral = false; // a bipolar whose substrate faces the base
    bool p_type = false;  // PNP, P-channel: ngspice reports its voltages as of the N form
};

// The device of a D, Q, J or M card, or why it cannot be written exactly.
// `models` are the deck's .model cards.
struct DeviceReading {
    std::optional<Device> device;
    std::string refusal;
};
DeviceReading read_device(const Card& card, const std::vector<Card>& models);

// What the equivalent of a kind needs from ngspice: instance values (asked
// as @device[name]) and model values (@model[name]).
struct NeededValues {
    std::vector<std::string> instance;
    std::vector<std::string> model;
};
const NeededValues& needed_values(DeviceKind kind);

// The values ngspice gave, instance values by their name and model values
// by "model." and their name.
using DeviceValues = std::map<std::string, double>;

// A device's equivalent: its cards, or why it has none; and the note of its
// operating point (voltages and currents with their signs in the circuit),
// the values written and the nodes of its own it adds to the circuit.
struct Equivalent {
    std::vector<Card> cards;
    std::string refusal;
    std::string note;
    std::size_t own_nodes = 0;
};
Equivalent device_equivalent(const Device& device, const DeviceValues& values);

} // namespace zest::spice
