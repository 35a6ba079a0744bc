/*
 * Finds an executable, runs it in a forked child and collects what it prints. run_program resolves
 * argv[0] through find_program, makes two pipes, forks, polls both pipes until each ends or the
 * deadline passes, and last reaps the child. A failure up to the fork returns early with `started`
 * false and `error` set; one in the child before the new program runs shows only as exit status
 * 127. TemporaryFolder ties a folder's life to an object.
 */
#include "platform/run_program.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zest {

namespace {

// Reads errno, so it must run before another call can change it: after a failed second pipe the
// text is made first and the closes follow.
std::string os_error(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// The file run_program would execute for `name`, or empty.
std::string find_program(const std::string& name) {
    const auto runnable = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
    };
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return runnable(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The test is <= so that an empty last entry still counts, as the current folder: with "/bin:"
    // the size is 5, start reaches 5 and the candidate is "./" and the name.
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (runnable(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

} // namespace

bool program_on_path(const std::string& name) {
    return !find_program(name).empty();
}

ProgramRun run_program(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                       int timeout_ms) {
    ProgramRun run;
    const std::string program = argv.empty() ? std::string() : find_program(argv[0]);
    if (program.empty()) {
        run.error = (argv.empty() ? std::string("no program") : argv[0]) + " is not installed";
        return run;
    }
    // Everything the child needs is built before the fork: after it, only
    // async-signal-safe calls.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::string dir = folder.string();

    // Close-on-exec keeps these descriptors out of the new program. The copies that dup2 makes on
    // 1 and 2 do not carry the flag and stay open.
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        run.error = os_error("pipe");
        return run;
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        run.error = os_error("pipe");
        ::close(out[0]);
        ::close(out[1]);
        return run;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        run.error = os_error("fork");
        for (const int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
        return run;
    }
    if (pid == 0) {
        const int null_in = ::open("/dev/null", O_RDONLY);
        if (null_in < 0 || ::dup2(null_in, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0)
            ::_exit(127);
        if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(127);
        ::setpgid(0, 0); // its own group, so that a kill at the time limit reaches its children
        ::execv(program.c_str(), args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    run.started = true;

    // Both streams read as they come, until both end (every writer closed).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // Both pipes are watched together: reading one to its end first could leave the child blocked
    // on the other once that is full.
    pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&run.output, &run.errors};
    int open_streams = 2;
    char buffer[4096];
    while (open_streams > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The time left is cut to whole milliseconds, so less than 1 ms counts as none. A poll
        // that runs out finds no events and comes back here to be marked.
        if (left.count() <= 0) {
            run.timed_out = true;
            break;
        }
        const int ready = ::poll(streams, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            run.error = os_error("poll");
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (streams[i].fd < 0 || streams[i].revents == 0) continue;
            const ssize_t n = ::read(streams[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                ::close(streams[i].fd);
                streams[i].fd = -1; // poll skips it from now on
                --open_streams;
            }
        }
    }
    // Reached with a stream open only after a timeout or a failed poll. The group kill misses a
    // child that has not yet got to setpgid, so its own pid is signalled too.
    if (open_streams > 0) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        for (const pollfd& p : streams)
            if (p.fd >= 0) ::close(p.fd);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (run.timed_out) run.error = argv[0] + " did not finish in " + std::to_string(timeout_ms / 1000) + " s";
    return run;
}

TemporaryFolder::TemporaryFolder() {
    std::error_code ec;
    // mkdtemp replaces the six X's in place, so `pattern` then holds the real name. If it fails,
    // path_ stays empty and the destructor removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "zest-XXXXXX").string();
    if (ec) pattern = "/tmp/zest-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

} // namespace zest
