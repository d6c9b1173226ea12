// Runs a shell command for a test and hands back its exit status and standard output.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct ShellOutcome {
    int status = -1;  // the exit status; -1 when it did not exit normally
    std::string out;
};

inline ShellOutcome runShell(const std::string& command) {
    ShellOutcome r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
