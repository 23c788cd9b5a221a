/*
 * Starts a program with fork and execv; both ways of running one end in runWithLimit. The child
 * redirects its standard streams, then sets up variables, folder and descriptor limit before it
 * turns into the program. The parent waits for it to end and only then reads the output files,
 * whose fixed names mean that runs sharing a scratch folder must not overlap.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cli/process.h"
#include "core/os/native_system.h"

namespace wegnetz::testing {

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// descriptors: 0 for the test's own limit.
ProcessResult runWithLimit(const std::string& program, const std::vector<std::string>& args,
                           const std::string& scratch, const std::string& workingDirectory,
                           const std::map<std::string, std::string>& environment, int descriptors) {
    const std::string outPath = scratch + "/stdout.txt";
    const std::string errPath = scratch + "/stderr.txt";
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    // execv takes pointers to writable characters, so cargv points into the copies in argv, which
    // must stay unchanged until the call.
    std::vector<char*> cargv;
    cargv.reserve(argv.size() + 1);
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Setup failures end in 126, a failed execv in 127. _exit skips the exit handlers and
        // stream buffers that the child holds as copies of the test's.
        if (in < 0 || out < 0 || err < 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        for (const auto& [name, value] : environment) {
            if (value.empty())
                ::unsetenv(name.c_str());
            else
                ::setenv(name.c_str(), value.c_str(), 1);
        }
        // After the opens, so a relative scratch still counts from the test's folder, while a
        // relative program counts from the new one.
        if (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0) ::_exit(126);
        // Comes last so that the opens above are not held to the limit.
        if (descriptors > 0) {
            const rlimit limit{static_cast<rlim_t>(descriptors), static_cast<rlim_t>(descriptors)};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(126);
        }
        ::execv(program.c_str(), cargv.data());
        ::_exit(127);
    }
    ProcessResult r;
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return r;
    // A child ended by a signal gives -1 like a failed fork, but its output is still read.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    return r;
}

}  // namespace

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& scratch, const std::string& workingDirectory,
                         const std::map<std::string, std::string>& environment) {
    return runWithLimit(program, args, scratch, workingDirectory, environment, 0);
}

ProcessResult runProcessWithDescriptorLimit(int descriptors, const std::string& program,
                                            const std::vector<std::string>& args,
                                            const std::string& scratch) {
    return runWithLimit(program, args, scratch, {}, {}, descriptors);
}

bool runningUnderWine() { return false; }

std::string wegnetzLstProgram() { return NativeSystem().programFolder() + "/wegnetz-lst"; }

}  // namespace wegnetz::testing
