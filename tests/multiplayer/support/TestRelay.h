// TestRelay: a real driftrelay on 127.0.0.1, on a free port unless one is given.
#pragma once

#include <cstdint>
#include <memory>

#include "support/ChildProcess.h"

class TestRelay {
public:
    explicit TestRelay(uint16_t port = 0);
    // Listening (its "listening on" line came)?
    bool ok() const { return port_ != 0; }
    uint16_t port() const { return port_; }
    ChildProcess& process() { return *process_; }

private:
    std::unique_ptr<ChildProcess> process_;
    uint16_t port_ = 0;
};
