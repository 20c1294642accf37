// Starts a program and reports what it cost, for bench/startup.py:
//
//     orvane_launcher program [arguments...]
//
// forks, execs the program with its standard output on /dev/null, waits for it and prints one
// line, "<exit code> <wall time in ns> <peak RSS in KiB>". The child's peak resident set starts
// from what this small process holds when it forks, not from what the benchmark's interpreter
// holds, so a program smaller than the interpreter is measured as it is. Exit code -1 when the
// program could not be started, 128 + n when it ended by signal n.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

long long NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s program [arguments...]\n", argv[0]);
        return 2;
    }
    const long long start = NowNs();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        return 2;
    }
    if (pid == 0) {
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, STDOUT_FILENO);
            close(devnull);
        }
        execv(argv[1], argv + 1);
        std::perror(argv[1]);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        std::perror("wait4");
        return 2;
    }
    const long long elapsed = NowNs() - start;
    const int code = WIFEXITED(status)     ? WEXITSTATUS(status)
                     : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                           : -1;
    std::printf("%d %lld %ld\n", code, elapsed, usage.ru_maxrss);
    return 0;
}
