// Splitting a command line into arguments and starting the program without a shell.
#include "setup/command.h"

#include "setup/setupscript.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the program named by one command line and reports what goes wrong as a TFailure of step
// "run". startCommand splits the line, resolves the program to an absolute path, forks, and learns
// through a pipe whether the child got as far as its exec; waitCommand then collects the exit
// status, and runCommand does both. A pid returned by startCommand is a child that must still be
// waited for. The arguments and paths are built before the fork, as the child may not allocate.
extern char** environ;

namespace {

// The regular-file test is needed because access with X_OK also succeeds on a folder that may be
// searched.
bool isExecutableFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty())
        return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Resolves against the caller's current folder, because the child changes folder before the exec
// and would look up a relative path from there. If getcwd fails, the path is returned unchanged.
std::string absolute(const std::string& path) {
    if (!path.empty() && path.front() == '/')
        return path;
    char* cwd = ::getcwd(nullptr, 0);
    std::string result = cwd ? joinPath(cwd, path) : path;
    std::free(cwd);
    return result;
}

TFailure commandFailure(const std::string& commandLine, std::string detail, int error = 0) {
    TFailure f;
    f.step = "run";
    f.path = commandLine;
    f.error = error;
    f.detail = std::move(detail);
    return f;
}

} // namespace

// A name with a slash is tried in one place only, with no fallback to searchDirs or the PATH.
std::string findProgram(const std::string& program, const std::string& workingDir,
                        const std::vector<std::string>& searchDirs) {
    if (program.empty())
        return {};
    if (program.find('/') != std::string::npos) {
        std::string path = program.front() == '/' ? program : joinPath(workingDir, program);
        return isExecutableFile(path) ? absolute(path) : std::string();
    }
    for (const std::string& dir : searchDirs) {
        std::string path = joinPath(dir, program);
        if (isExecutableFile(path))
            return absolute(path);
    }
    const char* env = std::getenv("PATH");
    std::string paths = env ? env : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // For "/usr/bin:/bin", of size 13, start goes 0, 9, 14 and the loop ends. Empty entries are
    // skipped, not taken as the current folder.
    while (start <= paths.size()) {
        size_t end = paths.find(':', start);
        if (end == std::string::npos)
            end = paths.size();
        std::string dir = paths.substr(start, end - start);
        if (!dir.empty()) {
            std::string path = joinPath(dir, program);
            if (isExecutableFile(path))
                return absolute(path);
        }
        start = end + 1;
    }
    return {};
}

pid_t startCommand(const TCommandStart& command, TFailure* failure) {
    std::vector<std::string> args = splitCommandLine(command.commandLine);
    if (args.empty()) {
        fail(failure, commandFailure(command.commandLine, "the command line is empty"));
        return -1;
    }
    std::string program = findProgram(args[0], command.workingDir, command.searchDirs);
    if (program.empty()) {
        fail(failure,
             commandFailure(command.commandLine, "the program \"" + args[0] + "\" was not found"));
        return -1;
    }
    // argv points into the strings of args, which must stay unchanged until the exec. args[0]
    // remains as the command line has it, while execve gets the resolved path.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The child reports a failed chdir or exec through this pipe, which
    // closes by itself when the exec succeeds.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        fail(failure, commandFailure(command.commandLine, {}, errno));
        return -1;
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        // Saved first, as close may change errno.
        int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        fail(failure, commandFailure(command.commandLine, {}, error));
        return -1;
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        int error = 0;
        if (!command.workingDir.empty() && ::chdir(command.workingDir.c_str()) != 0) {
            error = errno;
        } else {
            ::execve(program.c_str(), argv.data(), environ);
            error = errno;
        }
        ssize_t written = ::write(report[1], &error, sizeof error);
        (void)written;
        ::_exit(127);
    }
    ::close(report[1]);
    int error = 0;
    ssize_t n;
    // Blocks until the child writes its errno or the exec closes the last write end. The parent
    // must have closed its own copy before this, or the read would never end after a successful
    // exec.
    do {
        n = ::read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    // A whole int means that the chdir or exec failed, so the child is reaped here and no pid is
    // handed out; 0 bytes mean that the exec succeeded.
    if (n == static_cast<ssize_t>(sizeof error)) {
        int status;
        ::waitpid(pid, &status, 0);
        fail(failure, commandFailure(command.commandLine, {}, error));
        return -1;
    }
    return pid;
}

// An exit status lies between 0 and 255, so -1 cannot be confused with one.
int waitCommand(pid_t pid, const std::string& commandLine, TFailure* failure) {
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
        fail(failure, commandFailure(commandLine, {}, errno));
        return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    fail(failure, commandFailure(commandLine, "the program ended by signal " +
                                                  std::to_string(WTERMSIG(status))));
    return -1;
}

int runCommand(const TCommandStart& command, TFailure* failure) {
    pid_t pid = startCommand(command, failure);
    if (pid < 0)
        return 0;
    int status = waitCommand(pid, command.commandLine, failure);
    if (status < 0)
        return 0;
    if (status != 0) {
        return fail(failure, commandFailure(command.commandLine, "the program ended with status " +
                                                                     std::to_string(status)));
    }
    return 1;
}
