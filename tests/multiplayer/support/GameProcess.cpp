/*
 * Launches the game headless against a loopback relay, drains its output until it ends or falls
 * silent, then picks sections and values out of its JSON report by plain text search. finish() has
 * to run before section(), which otherwise searches an empty string.
 */
#include "support/GameProcess.h"

#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

GameProcess::GameProcess(uint16_t port, int frames, const std::vector<std::string>& extra) {
    char pattern[] = "/tmp/multiplayer-game-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    std::vector<std::string> argv{DRIFTGAME_PATH, "--headless", "--start", "race", "--relay",
                                  "127.0.0.1:" + std::to_string(port), "--save-dir", dir_, "--frames",
                                  std::to_string(frames), "--report", dir_ + "/report.json"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    process_ = std::make_unique<ChildProcess>(argv);
}

GameProcess::~GameProcess() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void GameProcess::finish(int timeoutMs) {
    std::string line;
    while (process_->readLine(line, timeoutMs)) {
    }
    // This waits for the process to end, so the report is not read while the game could still be
    // writing it.
    process_->kill(SIGTERM);
    std::ifstream in(dir_ + "/report.json");
    report_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string GameProcess::section(const std::string& name) const {
    const size_t at = report_.find("\"" + name + "\":{");
    // The section stops at the first closing brace, so an object nested inside it would cut it
    // short.
    return at == std::string::npos ? "" : report_.substr(at, report_.find('}', at) - at + 1);
}

std::string GameProcess::value(const std::string& section, const std::string& key) {
    const std::string tag = "\"" + key + "\":";
    const size_t at = section.find(tag);
    if (at == std::string::npos) return "";
    const size_t from = at + tag.size();
    // A quoted value keeps its quotes: in {"a":"x","b":3} key a gives "x" with both quote marks
    // and key b gives 3.
    const size_t to = section[from] == '"' ? section.find('"', from + 1) + 1 : section.find_first_of(",}", from);
    return section.substr(from, to - from);
}
