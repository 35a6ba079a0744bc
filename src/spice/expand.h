// The expanding stage of a deck: parameters evaluated and subcircuits
// flattened, so that every card is an element or a control card of the top.
//
// - .param lines give parameters (several "name=value" on a line; a later
//   line of the same name replaces the earlier, and the order of the lines
//   does not matter: a parameter may name one defined below it).
// - .func lines give functions ("name(a, b) {a*b}"): in an expression, the
//   body with the arguments by name, other names looked up where the call is.
// - .subckt NAME nodes [params:] a=1 b=2 ... .ends, nested, and X lines
//   "Xname nodes... NAME [params:] a=3": each instance's element names and
//   internal nodes are made local to it (R1 of X1 is "x1.r1", its node n2
//   "x1.n2", deeper "x1.x2.r1"); the ground (0, gnd) and the nodes of .global
//   lines are the same everywhere. A definition inside another is seen only
//   there. A model inside a subcircuit is local to each instance ("x1.qmod").
// - Parameters, as ngspice finds them: an instance sees its own (the X line's
//   values over the .subckt defaults, and its .param and .func lines), then
//   those of the instance it is in, and so on up to the lines of the top.
//   An X line's "m=" (not a parameter of its subcircuit) is ngspice's
//   parallel multiplier: it goes to each R, C and L inside as their "m=".
// - Every "{expr}" and "'expr'" of an element, a .model card and an analysis
//   card is replaced by its value, written as the shortest decimal text that
//   reads back as the double; so is a bare parameter name where an element
//   has a value ("R1 1 2 rval", "m=mult"). Behavioural values (value=, v=,
//   i=, table, laplace) are kept as written: they are not numbers.
// - Control cards of the top go to the cards with kind '.', the lines of
//   .control blocks (.control and .endc with them) to `control`, the ZEST
//   comments to `zest_comments`.
//
// Refused, each a Problem, in deck order, and the stage goes on: an X of an
// unknown subcircuit, a node count that does not match, a subcircuit that
// calls itself, a .subckt without .ends, an .ends without .subckt, a second
// definition of a subcircuit in one scope, a .param or .func line that is
// not one, a conditional netlist (.if), an m= that ZEST cannot give the
// elements of its instance as ngspice does, and an expression that cannot be
// evaluated (circular, an unknown name, malformed, a division by zero, not
// finite). A card refused here is left out of the cards.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "spice/stages.h"

namespace zest::spice {

// The most elements and instances the subcircuits of a deck may expand to;
// ZEST's 20 nodes need far fewer, and a deck that nests instances many times
// over is refused rather than expanded for ever.
constexpr std::size_t max_expanded_cards = 10000;

// Whether a node name is the ground: "0" or "gnd" in any case.
bool is_ground_node(std::string_view name);

ExpandedDeck expand_deck(const ReadDeck& deck, std::vector<Problem>& problems,
                         std::vector<Note>& notes);

} // namespace zest::spice
