// The questions that name a file to write: the overwrite question, and the
// result file's name at the start of an analysis with the external dump on.
#pragma once

#include <string>

#include "session/zest.h"

namespace zest {

// Asks whether the file `name`, which exists, may be overwritten: true for an
// answer that starts with Y or y.
bool overwrite_confirmed(Zest& z, const std::string& name);

// Whether the file `name` is the file the keyboard is read from or the
// screen written to (a redirection): writes the refusal, with two bells, and
// true then. Nothing is opened, so a FIFO or a device never blocks.
bool refused_as_console(Zest& z, const std::string& name);

// Whether the file `name` must not be written: the logfile being written, a
// command file being read, the keyboard's or the screen's file (each a
// refusal with two bells), or something that exists and is not a regular
// file. Writes the refusal; true then. Nothing is opened.
bool refused_for_writing(Zest& z, const std::string& name);

// Asks for the printfile (print display) or plotfile (plot display) name at
// the keyboard, until the file is created empty and open for writing.
void open_result_file(Zest& z);

} // namespace zest
