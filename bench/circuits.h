// The circuits that the benchmarks time. The ladders of 2 to 20 nodes are
// stamped directly; the three circuits of the comparison with ngspice are
// command files in bench/circuits, entered by playing them into the program
// as a user's keys, so that the benchmarks time exactly the circuit that the
// program builds from them.
#pragma once

#include <fstream>
#include <iterator>
#include <sstream>
#include <streambuf>
#include <string>

#include "circuit/store.h"
#include "ladder.h"
#include "platform/platform.h"
#include "shell/main_loop.h"
#include "session/settings.h"
#include "session/zest.h"

namespace zest::bench {

// A screen that takes everything and keeps nothing.
class Discard : public std::streambuf {
  protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Plays the command file at `path` into the program (with pauses that return
// at once and a screen that discards), then STOP, and keeps the circuit and
// settings it left. The gain is from node 1 to highnode. False when the file
// cannot be read.
inline bool load_circuit(const std::string& path, TestCircuit& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::istringstream keyboard(text + "\nP\n");
    Discard sink;
    std::ostream screen(&sink);
    Platform io{keyboard, screen, false, [](int) {}, {}, nullptr};
    Zest z(io);
    if (run_zest(z) != 0) return false;
    out.settings = z.settings;
    out.circuit = z.circuit;
    return true;
}

} // namespace zest::bench
