#include "shell/main_loop.h"

#include <ostream>
#include <string>

#include "circuit/store.h"
#include "platform/console.h"
#include "platform/failure.h"
#include "session/echo.h"
#include "session/input.h"
#include "shell/analyze.h"
#include "shell/menu.h"
#include "shell/script.h"

namespace zest {

namespace {
// A Ctrl-C cuts a pause of the start short; the start goes on.
void pause_at_start(Zest& z, int ms) {
    wait_ms(z.io, ms);
    if (interrupted(z.io)) forget_interrupt(z.io);
}
} // namespace

void set_defaults(Zest& z) {
    z.action = action_none;
    z.settings = Settings{};
    make_templates(z.settings);
    write_refusal(z.io, "logfile generation is off");
    pause_at_start(z, 1000);
}

void welcome(Zest& z) {
    clear_screen(z.io);
    for (int i = 0; i < 12; ++i) write_line(z.io);
    write_line(z.io, "                                welcome to ZEST.");
    write_line(z.io, "             It won't do as much as SPICE would, but it's tasty");
    pause_at_start(z, 3000);
    clear_screen(z.io);
}

void close_outputs(Zest& z) {
    close_written(z.io, z.printfile);
    close_written(z.io, z.plotfile);
    end_logging(z);
    end_command_input(z);
}

void clear_circuit(Zest& z) {
    clear_store(z.circuit, z.settings);
    z.entered.clear();
    z.action = action_none;
    close_outputs(z);
}

namespace {

// Ctrl-C: what was being typed or shown is dropped (its lines with it, by
// log_step), a command file being read ends, and the menu comes back.
void abandon_command(Zest& z) {
    z.action = action_none;
    forget_interrupt(z.io);
    write_line(z.io);
    if (z.settings.scripting) end_command_file(z);
}

// Reads and runs commands until one leaves an action. A command file that
// runs out ends command-file input; what was being read is dropped.
void read_commands(Zest& z) {
    do {
        try {
            // A command is logged once it is whole: its letter and all it read.
            log_step(z, [&z] { menu(z); });
        } catch (const CommandFileEnded&) {
            z.action = action_none;
            end_command_file(z);
        } catch (const Interrupted&) {
            abandon_command(z);
        }
    } while (z.action == action_none);
}

// Closes every file on the way out of a failure. A screen that fails again
// while a failed write or close is reported has that file closed already;
// the next attempt goes on with the files after it. Each of the four files
// can fail once, so the fifth attempt meets none.
void close_outputs_after_failure(Zest& z) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        try {
            close_outputs(z);
            return;
        } catch (const IoFailure&) {
        }
    }
}

// The last line of a failure, on the screen when it still takes text.
void report_failure(Zest& z, const IoFailure& failure) {
    const std::string line =
        std::string(failure.what()) + " (code " + std::to_string(failure.code) + ")";
    if (failure.code != code_write_failed) {
        z.io.screen << line << '\n';
        z.io.screen.flush();
        if (z.io.screen) return;
    }
    if (z.io.errors) *z.io.errors << line << '\n' << std::flush;
}

} // namespace

int run_zest(Platform& io) {
    Zest z(io);
    return run_zest(z);
}

namespace {
int run_to_the_end(Zest& z) {
    try {
        try {
            set_defaults(z);
            welcome(z);
            for (;;) {
                clear_circuit(z); // restart point
                for (;;) {
                    read_commands(z);
                    if (z.action == action_stop) {
                        close_outputs(z);
                        flush_screen(z.io);
                        return 0;
                    }
                    if (z.action == action_restart) break;
                    try {
                        sweep(z);
                    } catch (const Interrupted&) {
                        abandon_command(z); // at the result file's name
                    }
                }
            }
        } catch (const KeyboardEnded&) {
            write_line(z.io, "end of input");
            close_outputs(z);
            flush_screen(z.io);
            return 0;
        }
    } catch (const IoFailure& failure) {
        close_outputs_after_failure(z);
        report_failure(z, failure);
        return failure.code;
    }
}
} // namespace

int run_zest(Zest& z) {
    // Ctrl-C is caught for the whole run, and given back its meaning after.
    watch_interrupts(z.io, true);
    const int status = run_to_the_end(z);
    watch_interrupts(z.io, false);
    return status;
}

} // namespace zest
