// The circuits that the benchmarks time. The RC ladders of 2 to 20 nodes are
// stamped directly (support/test_circuit.h); the three circuits of the
// comparison with ngspice are command files in bench/circuits, entered by
// playing them into the program as a user's keys, so that the benchmarks
// time exactly the circuit that the program builds from them.
#pragma once

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

#include "platform/platform.h"
#include "session/zest.h"
#include "shell/main_loop.h"
#include "support/screen_buffer.h"
#include "support/test_circuit.h"

namespace zest::bench {

using testing::RcLadder;
using testing::ScreenBuffer;
using testing::TestCircuit;

// Plays the command file at `path` into the program (with pauses that return
// at once and a screen that discards), then STOP, and keeps the circuit and
// settings it left. The gain is from node 1 to highnode. False when the file
// cannot be read.
inline bool load_circuit(const std::string& path, TestCircuit& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::istringstream keyboard(text + "\nP\n");
    ScreenBuffer sink(ScreenBuffer::Keep::nothing, ScreenBuffer::Buffering::unbuffered);
    std::ostream screen(&sink);
    Platform io{.keyboard = keyboard, .screen = screen, .pause = [](int) {}};
    Zest z(io);
    if (run_zest(z) != 0) return false;
    out.settings = z.settings;
    out.circuit = z.circuit;
    return true;
}

// An RC ladder of `nodes` nodes (2 to 20), 1 kohm in series and 1 nF to the
// common node: the gain is taken from node 1 to the last node.
inline TestCircuit ladder(int nodes) {
    return RcLadder{nodes - 1, 1000, 1e-9}.stamped();
}

// A dense circuit of `nodes` nodes (2 to 20): every node coupled by R and C
// to the common node, to the next node and to the sixth after it, counted
// round (node nodes is followed by node 1), as the nodes of
// bench/circuits/dense20.cmd are, without its active devices; the gain is
// taken from node 1 to the last node. A coupling that comes back to its own
// node stamps nothing.
inline TestCircuit dense(int nodes) {
    TestCircuit c;
    clear_store(c.circuit, c.settings);
    const auto after = [nodes](int node, int step) {
        return static_cast<NodeNumber>((node - 1 + step) % nodes + 1);
    };
    for (int k = 1; k <= nodes; ++k) {
        const auto node = static_cast<NodeNumber>(k);
        c.resistor(node, 0, 10000.0 * (1 + k % 3));
        c.capacitor(node, 0, 10e-12 * (1 + k % 4));
        for (const int step : {1, 6}) {
            c.resistor(node, after(k, step), 1000.0 * (1 + (k + step) % 5));
            c.capacitor(node, after(k, step), 1e-12 * (1 + (k + step) % 3));
        }
    }
    c.settings.innode = 1;
    c.settings.outnode = static_cast<NodeNumber>(nodes);
    return c;
}

// A fully coupled circuit of `nodes` nodes (2 to 20): every node coupled by R
// and C to the common node and to every other node, so that every entry of
// its matrix is an admittance from the start and the work of a point grows
// with the node count alone, as the sum of the squares of the rows below each
// pivot; the gain is taken from node 1 to the last node.
inline TestCircuit full(int nodes) {
    TestCircuit c;
    clear_store(c.circuit, c.settings);
    for (int k = 1; k <= nodes; ++k) {
        const auto node = static_cast<NodeNumber>(k);
        c.resistor(node, 0, 10000.0 * (1 + k % 3));
        c.capacitor(node, 0, 10e-12 * (1 + k % 4));
        for (int other = k + 1; other <= nodes; ++other) {
            c.resistor(node, static_cast<NodeNumber>(other), 1000.0 * (1 + (k + other) % 5));
            c.capacitor(node, static_cast<NodeNumber>(other), 1e-12 * (1 + (k + other) % 3));
        }
    }
    c.settings.innode = 1;
    c.settings.outnode = static_cast<NodeNumber>(nodes);
    return c;
}

// A circuit by name: "ladder:N", "dense:N" or "full:N" for N nodes (2 to 20), else
// a command file as load_circuit reads it. False when there is none.
inline bool circuit_named(const std::string& name, TestCircuit& out) {
    for (const auto& [family, make] :
         {std::pair{"ladder:", &ladder}, std::pair{"dense:", &dense}, std::pair{"full:", &full}}) {
        const std::string prefix = family;
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string count = name.substr(prefix.size());
        int nodes = 0;
        const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), nodes);
        if (ec != std::errc{} || end != count.data() + count.size() || nodes < 2 || nodes > max_node)
            return false;
        out = make(nodes);
        return true;
    }
    return load_circuit(name, out);
}

} // namespace zest::bench
