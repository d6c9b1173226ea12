/*
 * Runs a program with its standard output on a pipe, hands that output back line by line within a
 * time limit, and stops the program at the end. Bytes read past a newline wait in buffered_ for
 * the next call. Once waitpid has collected the child, reaped_ stops later calls from signalling
 * or waiting on a pid the system may have reused.
 */
#include "support/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

extern char** environ;

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in this order in the child: standard output must take over the write end
    // before the original descriptors close.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // args[0] is used as a path, with no PATH search. A pid_ of -1 means no child to the other
    // methods.
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    out_ = pipeFds[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGTERM);
        // Up to 3 s (300 × 10 ms) to exit on its own before SIGKILL.
        for (int i = 0; i < 300 && alive(); ++i) ::usleep(10000);
        if (alive()) kill(SIGKILL);
    }
    if (out_ >= 0) ::close(out_);
}

bool ChildProcess::readLine(std::string& line, int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Looked at before the clock, so a buffered line is returned even with a timeout of 0.
        const size_t newline = buffered_.find('\n');
        if (newline != std::string::npos) {
            line = buffered_.substr(0, newline);
            buffered_.erase(0, newline + 1);
            return true;
        }
        // Held at 0 because a negative timeout makes poll wait forever.
        const auto left = std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
        if (out_ < 0) return false;
        pollfd fd{out_, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left)) <= 0) {
            if (left == 0) return false;
            continue;
        }
        char chunk[512];
        const ssize_t got = ::read(out_, chunk, sizeof chunk);
        // At end of output an unfinished last line stays in buffered_ and is not returned.
        if (got <= 0) return false;
        buffered_.append(chunk, static_cast<size_t>(got));
    }
}

// Lines without the prefix are discarded, and one deadline covers them all.
bool ChildProcess::waitForLine(const std::string& prefix, std::string& line, int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !readLine(line, static_cast<int>(left))) return false;
        if (line.rfind(prefix, 0) == 0) return true;
    }
}

// Also collects the child if it has exited, which fills status_.
bool ChildProcess::alive() {
    if (pid_ <= 0 || reaped_) return false;
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
    return !reaped_;
}

int ChildProcess::kill(int signal) {
    if (pid_ <= 0 || reaped_) return status_;
    ::kill(pid_, signal);
    // Waits without limit for the child to end; other signals return at once.
    if (signal == SIGKILL || signal == SIGTERM) {
        if (::waitpid(pid_, &status_, 0) == pid_) reaped_ = true;
    }
    return status_;
}
