// The analysis settings: one record for the whole run.
#pragma once

#include <cstdint>
#include <string>

#include "real.h"

namespace zest {

struct Settings {
    NodeNumber innode = 1;
    NodeNumber outnode = 1;
    NodeNumber highnode = 1;
    Real fmin = 100;
    Real fmax = 100000;
    Real fstp = 3;
    Real fdel = 2.1544;
    bool fsca = true; // true: log, false: lin
    bool disp = true; // true: plot, false: print table
    bool ysca = true; // true: dB, false: V/V
    Real ymax = 0;
    Real ymin = -50;
    std::int16_t width = 80;
    int plotwidth = 60; // wider than 16 bits: the width rule can leave that range
    int tick = 6;
    bool ext = false;
    bool logging = false;
    bool scripting = false;
    std::string logfile_name = "ckt.scr";
    std::string printfile_name = "ckt.plt";
    std::string plotfile_name = "ckt.prn";
    std::string command_file_name = "ckt.scr";
    std::string gridline; // "|" and ten groups of tick-1 "-" and a "+"
    std::string dotline;  // the same with "." for "-"
};

// Capacity of every file name.
constexpr std::size_t name_capacity = 12;

// Rows a sweep may write before it stops counting.
constexpr int max_sweep_rows = 32767;

// Sets tick from plotwidth and rebuilds gridline and dotline.
void make_templates(Settings& s);

// fdel from fstp: 10^(1/fstp) on the log scale, fstp itself on the lin scale.
void apply_fdel_rule(Settings& s);

// plotwidth from width, then make_templates.
void apply_width(Settings& s, std::int16_t width);

} // namespace zest
