// tourbook-pairtime: times two commands in pairs, one right after the
// other and in alternating order, so that both meet the same state of the
// machine; prints the median time of each, the median of the ratios of
// the pairs and the peak memory of each (from the kernel's accounting of
// each child). Standard output and error of the commands are discarded.
//
// Usage: tourbook-pairtime [--runs N] [--warmup N] [<FILE] A... --vs [<FILE] B...
// A "<FILE" word first gives that command FILE on standard input.
// Prints: median_a_ms median_b_ms ratio peak_a_kb peak_b_kb
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct TCommand {
    std::string input; // empty: /dev/null
    std::vector<char*> argv;
};

struct TRun {
    double seconds;
    long peakKb;
};

TRun runOnce(const TCommand& c) {
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (pid == 0) {
        int in = ::open(c.input.empty() ? "/dev/null" : c.input.c_str(), O_RDONLY);
        int out = ::open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0)
            _exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execvp(c.argv[0], c.argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) < 0) {
        std::perror("wait4");
        std::exit(1);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "tourbook-pairtime: %s failed (status %d)\n", c.argv[0], status);
        std::exit(1);
    }
    return {seconds, usage.ru_maxrss};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int usage() {
    std::fputs("Usage: tourbook-pairtime [--runs N] [--warmup N] [<FILE] A... --vs [<FILE] B...\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 9, warmup = 2;
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--runs")) {
            runs = std::atoi(argv[i + 1]);
        } else if (!std::strcmp(argv[i], "--warmup")) {
            warmup = std::atoi(argv[i + 1]);
        } else {
            break;
        }
    }
    TCommand commands[2];
    int side = 0;
    for (; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--vs")) {
            if (side == 1)
                return usage();
            side = 1;
        } else if (argv[i][0] == '<' && commands[side].argv.empty()) {
            commands[side].input = argv[i] + 1;
        } else {
            commands[side].argv.push_back(argv[i]);
        }
    }
    if (side != 1 || runs < 1 || commands[0].argv.empty() || commands[1].argv.empty())
        return usage();
    for (TCommand& c : commands)
        c.argv.push_back(nullptr);

    for (int w = 0; w < warmup; ++w) {
        runOnce(commands[0]);
        runOnce(commands[1]);
    }
    std::vector<double> a, b, ratios;
    long peak[2] = {0, 0};
    for (int r = 0; r < runs; ++r) {
        TRun got[2];
        // Alternate which runs first, so that neither always follows the
        // other.
        const int first = r % 2;
        got[first] = runOnce(commands[first]);
        got[1 - first] = runOnce(commands[1 - first]);
        a.push_back(got[0].seconds);
        b.push_back(got[1].seconds);
        ratios.push_back(got[0].seconds / got[1].seconds);
        for (int k = 0; k < 2; ++k)
            peak[k] = std::max(peak[k], got[k].peakKb);
    }
    std::printf("%.3f %.3f %.3f %ld %ld\n", median(a) * 1e3, median(b) * 1e3, median(ratios),
                peak[0], peak[1]);
    return 0;
}
