/*
 * Turns the record's screen stream and optional hooks into checked operations. Output goes through
 * write_text, write_line or flush_screen, which test the stream afterwards and throw IoFailure
 * when it has failed. The pause and interrupt helpers test each hook before calling it, so an
 * empty one does nothing.
 */
#include "platform/console.h"

#include <ostream>
#include <string>

#include "platform/failure.h"

namespace zest {

namespace {
void check(Platform& io) {
    if (!io.screen) throw IoFailure(code_write_failed, std::string(screen_write_failed));
}
} // namespace

void write_text(Platform& io, std::string_view text) {
    io.screen.write(text.data(), static_cast<std::streamsize>(text.size()));
    check(io);
}

void write_line(Platform& io, std::string_view text) {
    write_text(io, text);
    io.screen.put('\n');
    check(io);
}

void write_refusal(Platform& io, std::string_view text) {
    write_text(io, text);
    write_line(io, two_bells);
}

void flush_screen(Platform& io) {
    io.screen.flush();
    check(io);
}

void write_cannot_write(Platform& io, std::string_view name) {
    write_line(io, "cannot write " + std::string(name));
}

void close_written(Platform& io, TextFile& file) {
    if (!file.close()) write_cannot_write(io, file.name());
}

void clear_screen(Platform& io) {
    if (io.screen_is_terminal) write_text(io, "\x1b[2J\x1b[H");
}

void wait_ms(Platform& io, int ms) {
    flush_screen(io);
    if (io.pause) io.pause(ms);
}

void wait_or_interrupt(Platform& io, int ms) {
    if (!interrupted(io)) wait_ms(io, ms);
    if (interrupted(io)) throw Interrupted{};
}

// The test comes before the watch is renewed because watch_interrupts(true) forgets the Ctrl-C: in
// the other order the half-typed line would not be dropped.
void forget_interrupt(Platform& io) {
    if (interrupted(io) && io.drop_unended_line) io.drop_unended_line();
    watch_interrupts(io, true);
}

void watch_interrupts(Platform& io, bool on) {
    if (io.watch_interrupts) io.watch_interrupts(on);
}

bool interrupted(Platform& io) { return io.interrupted && io.interrupted(); }

} // namespace zest
