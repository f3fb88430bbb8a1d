// Runs a program and reports its peak memory and CPU time.
//   peakrun REPORT PROGRAM ARGS...
// A child forked straight from the benchmark would inherit the benchmark's own
// memory high-water mark in its rusage; forked from this small process it does not.
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: peakrun REPORT PROGRAM ARGS...\n");
        return 2;
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(argv[2], argv + 2);
        _exit(127);
    }
    if (pid < 0)
        return 127;
    int status = 0;
    rusage ru{};
    if (::wait4(pid, &status, 0, &ru) != pid)
        return 127;
    if (FILE* f = std::fopen(argv[1], "w")) {
        std::fprintf(f, "%ld %ld.%06ld %ld.%06ld\n", ru.ru_maxrss, long(ru.ru_utime.tv_sec), long(ru.ru_utime.tv_usec),
                     long(ru.ru_stime.tv_sec), long(ru.ru_stime.tv_usec));
        std::fclose(f);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
