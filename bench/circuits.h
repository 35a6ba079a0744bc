// The circuits that the benchmarks time. The RC ladders of 2 to 20 nodes are
// stamped directly (support/test_circuit.h); the three circuits of the
// comparison with ngspice are command files in bench/circuits, entered by
// playing them into the program as a user's keys, so that the benchmarks
// time exactly the circuit that the program builds from them.
#pragma once

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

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

} // namespace zest::bench
