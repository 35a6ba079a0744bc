// A close that fails is a write that fails: a disk (a network one, say) may
// report a write error only when the file is closed, and the lines written
// before are then not all on it. The program says so, as for any write.
//
// The fault is injected under the file seam: this test program's own fclose
// stands in front of the system's and, while a fault is armed, makes the
// close of the file named fail with EIO once it has really closed it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include "support/session.h"
#include "support/text.h"

namespace {
// The file name whose next closes fail; empty while no fault is armed.
std::string failing_close;
} // namespace

extern "C" int fclose(FILE* file) {
    using Close = int (*)(FILE*);
    static const Close system_fclose = reinterpret_cast<Close>(::dlsym(RTLD_NEXT, "fclose"));
    bool fail = false;
    if (!failing_close.empty() && file) {
        char path[PATH_MAX];
        const std::string link = "/proc/self/fd/" + std::to_string(::fileno(file));
        const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
        const std::string name = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "";
        fail = name.ends_with("/" + failing_close);
    }
    const int closed = system_fclose(file);
    if (!fail) return closed;
    errno = EIO;
    return EOF;
}

namespace zest::testing {
namespace {

// While it lives, every close of a file of that name fails.
class CloseFault {
  public:
    explicit CloseFault(std::string name) { failing_close = std::move(name); }
    ~CloseFault() { failing_close.clear(); }
    CloseFault(const CloseFault&) = delete;
    CloseFault& operator=(const CloseFault&) = delete;
};

const std::string rc = "R\n1 2 1000\nC\n2 0 1e-6\n";

TEST(CloseFaults, a_failing_close_is_reported_as_a_failing_write) {
    const struct {
        const char* file;
        std::string typed;
    } cases[] = {
        // Closed by N, by B, by P, and by an F that moves to another logfile.
        {"log.scr", "F\nlog.scr\n" + rc + "N\nP\n"},
        {"log.scr", "F\nlog.scr\n" + rc + "B\nP\n"},
        {"log.scr", "F\nlog.scr\n" + rc + "P\n"},
        {"log.scr", "F\nlog.scr\n" + rc + "F\nnext.scr\nP\n"},
        // Closed at the end of the sweep, whole or interrupted by nothing.
        {"t.tbl", rc + "M\ndisp\nprn\next\nnone\nN\nt.tbl\nP\n"},
        {"t.plt", rc + "M\next\nnone\nN\nt.plt\nP\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SessionResult r;
        {
            const CloseFault fault(c.file);
            r = run_session(c.typed);
        }
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(count_of(r.screen, "cannot write " + std::string(c.file) + "\n"), 1u) << r.screen;
        // The session goes on to its end.
        EXPECT_NE(r.screen.find("exiting the program"), std::string::npos);
    }
    // Without the fault, nothing is said.
    const auto fine = run_session("F\nlog.scr\n" + rc + "N\nP\n");
    EXPECT_EQ(fine.screen.find("cannot write"), std::string::npos);
}

} // namespace
} // namespace zest::testing
