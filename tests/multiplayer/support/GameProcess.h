// GameProcess: a headless driftgame started with --start race on a relay, with a save folder
// of its own, and the sections of the launch report it leaves when it ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

class GameProcess {
public:
    GameProcess(uint16_t port, int frames, const std::vector<std::string>& extra = {});
    ~GameProcess();

    const std::string& dir() const { return dir_; }
    // Waits for the end (at most timeoutMs without output) and reads the report.
    void finish(int timeoutMs = 60000);
    // The report's flat section `name` as JSON text, "" when there is none.
    std::string section(const std::string& name) const;
    // The JSON text of member `key` of the flat object `section` ("" when absent).
    static std::string value(const std::string& section, const std::string& key);

private:
    std::string dir_;
    std::unique_ptr<ChildProcess> process_;
    std::string report_;
};
