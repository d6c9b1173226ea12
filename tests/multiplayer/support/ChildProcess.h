// ChildProcess: a program started for a test, its standard output read line by line, and
// stopped (SIGTERM, then SIGKILL) and reaped when the object goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The next whole line of output within timeoutMs; false on time-out or end of output.
    bool readLine(std::string& line, int timeoutMs);
    // The next line starting with `prefix` (earlier lines are skipped).
    bool waitForLine(const std::string& prefix, std::string& line, int timeoutMs);
    // Still running (not exited, not killed)?
    bool alive();
    // Sends `signal` and, for SIGKILL or SIGTERM, waits for the end. Returns the wait status.
    int kill(int signal);

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffered_;
    bool reaped_ = false;
    int status_ = 0;
};
