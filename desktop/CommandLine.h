// CommandLine: the flags of driftgame. Each flag is one entry in the table in
// CommandLine.cpp; a new flag adds a field here and an entry there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CommandLine {
public:
    bool headless = false;
    long long frames = -1;  // -1: until the game ends
    std::string dataDir;    // game data root (added as a search path)
    std::string saveDir;    // writable folder; empty: the default one
    bool hasSeed = false;
    uint64_t seed = 0;
    bool help = false;
    std::string scenePath;  // --scene: open this level or piece in the level viewer
    bool dump = false;      // --dump: print the level's tree as JSON and exit
    bool physicsDebug = false;  // --physics-debug: the viewer outlines every fixture
    std::string remoteUrl;  // remote version document; empty: the build's DRIFT_REMOTE_URL
    bool validate = false;  // --validate: check the game data, print its problems and exit
    int raceMap = 0;         // --race-map N: the map this side races on when it hosts; 0: drawn
    std::string relay;       // --relay HOST:PORT: where multiplayer searches go; empty: the default
    std::string ads = "watched";  // what the host's rewarded videos do: watched|skipped|failed|none
    std::string screenshot;  // --screenshot: write the last frame here as PNG
    int width = 0;           // --size: window (headless: surface) size; 0: the default
    int height = 0;
    bool stats = false;      // --stats: frames, draw calls and frame times on exit
    bool noGL = false;       // --no-gl: draw into the null backend, no window or GL at all
    std::string startScene;  // --start: skip the loading scenes and start here ("run")
    std::vector<std::pair<std::string, std::string>> settings;  // --set KEY=VALUE, in order
    std::string inputFile;   // --input: scripted input
    std::string recordFile;  // --record: write the live input here
    std::string reportFile;  // --report: the launch's JSON report at exit

    explicit CommandLine(std::string defaultDataDir) : dataDir(std::move(defaultDataDir)) {}

    // False with error() set on an unknown flag or a bad value.
    bool parse(int argc, const char* const argv[]);
    bool parse(const std::vector<std::string>& args);
    const std::string& error() const { return error_; }
    static std::string usage(const std::string& program);

private:
    std::string error_;
};
