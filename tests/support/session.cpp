/*
 * Plays a session by wiring string streams, a ScreenBuffer and recording hooks into a Platform,
 * then running the program on a Zest built over it. The run_session functions differ in folder,
 * screen room and interrupt hook, and all end in run(), which gathers the screen, errors and
 * status once the program returns. The Ctrl-C makers supply hooks that remember what has fired,
 * and the text helpers at the end cut the resulting screens and files into lines.
 */
#include "support/session.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "shell/main_loop.h"
#include "support/text.h"

namespace zest::testing {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zest-test-XXXXXX").string();
    // mkdtemp() creates the folder and writes its name over the X's in place, so path_ can be set
    // only afterwards.
    if (!::mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // With an error code, a failed removal is not thrown out of the destructor, which would end
    // the test program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string SessionResult::file(const std::string& name) const {
    return read_file(folder->path() / name);
}

bool SessionResult::has_file(const std::string& name) const {
    return std::filesystem::exists(folder->path() / name);
}

std::string SessionResult::screen_after(std::string_view marker) const {
    const auto at = screen.rfind(marker);
    return at == std::string::npos ? screen : screen.substr(at + marker.size());
}

namespace {
SessionResult run(std::shared_ptr<TempFolder> folder, std::string_view keyboard,
                  std::size_t screen_room, InterruptHook interrupt) {
    SessionResult r;
    r.folder = std::move(folder);
    // The streams live on the heap because the platform refers to them: their addresses stay the
    // same when the result is moved to the caller.
    r.keyboard = std::make_unique<std::istringstream>(std::string(keyboard));
    r.screen_buffer = std::make_unique<ScreenBuffer>(
        ScreenBuffer::Keep::text, ScreenBuffer::Buffering::buffered, screen_room);
    r.program_screen = std::make_unique<std::ostream>(r.screen_buffer.get());
    r.errors_stream = std::make_unique<std::ostringstream>();
    auto* pauses = &r.pauses;
    auto* at_pauses = &r.screen_at_pauses;
    const ScreenBuffer* buffer = r.screen_buffer.get();
    const auto pause = [pauses, at_pauses, buffer](int ms) {
        pauses->push_back(ms);
        // Written counts the waiting text too: 100 characters handed on and 20 in the buffer are
        // recorded as 120 written, 100 shown.
        at_pauses->push_back({buffer->shown() + buffer->waiting().size(), buffer->shown()});
    };
    r.platform = std::make_unique<Platform>(Platform{.keyboard = *r.keyboard,
                                                     .screen = *r.program_screen,
                                                     .pause = pause,
                                                     .folder = r.folder->path(),
                                                     .errors = r.errors_stream.get()});
    if (interrupt) {
        auto raised = std::make_shared<bool>(false);
        // Either argument clears the flag, and until then the hook is not asked again.
        r.platform->watch_interrupts = [raised](bool) { *raised = false; };
        r.platform->interrupted = [pauses, interrupt, raised, buffer] {
            if (!*raised) {
                // Handed-on and waiting text are joined because a Moment needs one contiguous
                // view. The view lasts only for this call, so a hook must copy what it wants to
                // keep.
                const std::string screen = buffer->shown_text() + std::string(buffer->waiting());
                *raised = interrupt(Moment{*pauses, screen});
            }
            return *raised;
        };
    }
    r.state = std::make_unique<Zest>(*r.platform);
    r.status = run_zest(*r.state);
    r.screen = r.screen_buffer->shown_text() + std::string(r.screen_buffer->waiting());
    r.errors = r.errors_stream->str();
    return r;
}
} // namespace

InterruptHook ctrl_c_once(std::function<bool(const Moment&)> when) {
    // Shared, so that copies of the returned hook count as one and cannot each fire.
    auto fired = std::make_shared<bool>(false);
    return [when = std::move(when), fired](const Moment& m) {
        if (*fired || !when(m)) return false;
        *fired = true;
        return true;
    };
}

InterruptHook ctrl_c_when_screen_ends_with(std::vector<std::string> moments) {
    auto next = std::make_shared<std::size_t>(0);
    return [moments = std::move(moments), next](const Moment& m) {
        if (*next >= moments.size()) return false;
        // Only the current moment is tested; a later text that appears early does not count, and
        // the hook waits until its turn comes.
        const std::string& text = moments[*next];
        if (m.screen.size() < text.size() ||
            m.screen.substr(m.screen.size() - text.size()) != text)
            return false;
        ++*next;
        return true;
    };
}

SessionResult run_session_in(std::shared_ptr<TempFolder> folder, std::string_view keyboard,
                             InterruptHook interrupt) {
    return run(std::move(folder), keyboard, ScreenBuffer::unlimited, std::move(interrupt));
}

SessionResult run_session_losing_screen(std::string_view keyboard, std::size_t screen_room) {
    return run(std::make_shared<TempFolder>(), keyboard, screen_room, {});
}

SessionResult run_session(std::string_view keyboard, const FileMap& files, InterruptHook interrupt) {
    auto folder = std::make_shared<TempFolder>();
    for (const auto& [name, content] : files) {
        // Binary mode keeps line ends as given. Each stream closes at the end of its turn, so the
        // files are complete before the session starts.
        std::ofstream out(folder->path() / name, std::ios::binary);
        out << content;
    }
    return run_session_in(std::move(folder), keyboard, std::move(interrupt));
}

namespace {
std::vector<std::string> split(const std::string& text, std::string_view end) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(end, start);
        if (at == std::string::npos) break;
        lines.push_back(text.substr(start, at - start));
        start = at + end.size();
    }
    // Text after the last line end is a line of its own, but a closing line end adds no empty one:
    // "a\nb" and "a\nb\n" both give two lines.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}
} // namespace

std::vector<std::string> screen_lines(const std::string& text) { return split(text, "\n"); }
std::vector<std::string> file_lines(const std::string& text) { return split(text, "\r\n"); }

std::vector<std::string> table_rows(const std::string& screen, std::size_t from) {
    const std::string_view heading =
        "       FREQUENCY        GAIN V/V        DB     PHASE       DELAY      PERIOD\n";
    const auto at = screen.find(heading, from);
    if (at == std::string::npos) return {};
    const auto start = at + heading.size();
    // The search starts after the heading, so a menu shown before the table cannot end it.
    const auto end = screen.find("ENTER ELEMENT TYPE", start);
    return screen_lines(screen.substr(start, end == std::string::npos ? end : end - start));
}

std::string crlf(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (const auto line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

} // namespace zest::testing
