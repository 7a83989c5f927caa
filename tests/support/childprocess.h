// Running a piece of a test in a child process, so that a file-size limit
// or another user stays there, and telling apart a child that returned
// from one that the system ended.
#pragma once

#include "base/failure.h"

#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// The user a test running as root takes on, for whom permissions apply.
inline constexpr uid_t kNobody = 65534;

// Runs body (returning a std::string) in a child process and returns that
// text, followed by "ended by signal N" when the system ended the child.
template <class F> std::string inChild(F body) {
    int fds[2];
    if (::pipe(fds) != 0)
        return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string text = body();
        if (::write(fds[1], text.data(), text.size()) < 0)
            _exit(2);
        _exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char block[256];
    ssize_t n;
    while ((n = ::read(fds[0], block, sizeof block)) > 0)
        text.append(block, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        text += "ended by signal " + std::to_string(WTERMSIG(status));
    return text;
}

// In a child running as root, becomes kNobody; elsewhere does nothing.
inline bool dropRoot() {
    return ::geteuid() != 0 ||
           (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0);
}

// The result, the step and the system's error of a failed operation, in
// one line: "0 write 27".
inline std::string outcome(int result, const TFailure& failure) {
    return std::to_string(result) + " " + failure.step + " " + std::to_string(failure.error);
}
