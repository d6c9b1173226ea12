/*
 * Turns the program's arguments into the fields of CommandLine. One table holds a row per option
 * with its name, value name, help text and a function that checks and stores the value; parse()
 * looks options up in it and usage() prints it, so the two can't disagree on which options exist.
 * Parsing stops at the first problem and leaves its text in error_. A few rows also pass their
 * setting straight on to other parts of the game, so parse() has effects beyond this object, and
 * neither these nor fields already stored are undone when a later option fails.
 */
#include "desktop/CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <functional>

#include "game/app/AppDelegate.h"
#include "game/garage/ProgressKeyText.h"
#include "game/levels/physics/LHPhysicsDebugDraw.h"
#include "platform/HostActivity.h"
#include "platform/PlayServicesPlugin.h"
#include "game/multiplayer/GCBridge.h"
#include "relay/RelayProtocol.h"

namespace {

// Whether valueName is null decides two things: if parse() demands or refuses a value, and if
// usage() prints one. A row without a value has its apply called with an empty string.
struct Flag {
    const char* name;
    const char* valueName;  // null: takes no value
    const char* help;
    // Stores the value; false when it is not acceptable.
    std::function<bool(CommandLine&, const std::string&)> apply;
};

// Accepts decimal digits that fit in 64 bits. A leading '-' is refused up front because strtoull
// would take it and wrap: "-1" would become 18446744073709551615. errno is cleared first since
// strtoull sets it on overflow but doesn't reset it on success, and the *end test turns down
// trailing text such as "12x". out may be written even when the result is false.
bool parseUnsigned(const std::string& text, unsigned long long& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtoull(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

// Built on the first call and constant from then on, so parse() can keep a pointer to a row. The
// order here is the order in the help text.
const std::vector<Flag>& flags() {
    static const std::vector<Flag> table = {
        {"--headless", nullptr, "run without a window", [](CommandLine& c, const std::string&) {
             c.headless = true;
             return true;
         }},
        {"--frames", "N", "run N frames, then exit 0", [](CommandLine& c, const std::string& v) {
             unsigned long long n = 0;
             // The cap of 2^62 keeps the cast to long long from overflowing. 0 is accepted and
             // differs from the default -1, which sets no limit.
             if (!parseUnsigned(v, n) || n > (1ull << 62)) return false;
             c.frames = static_cast<long long>(n);
             return true;
         }},
        {"--data", "DIR", "game data root", [](CommandLine& c, const std::string& v) {
             c.dataDir = v;
             // An empty value can still arrive, as in "--data=", and is turned down here.
             return !v.empty();
         }},
        {"--save-dir", "DIR", "folder for saved progress", [](CommandLine& c, const std::string& v) {
             c.saveDir = v;
             return !v.empty();
         }},
        {"--seed", "N", "seed every random source", [](CommandLine& c, const std::string& v) {
             unsigned long long n = 0;
             if (!parseUnsigned(v, n)) return false;
             c.seed = n;
             // Lets an explicit seed of 0 be told apart from no seed at all.
             c.hasSeed = true;
             return true;
         }},
        {"--remote-url", "URL", "where to fetch the remote version document", [](CommandLine& c, const std::string& v) {
             c.remoteUrl = v;
             return !v.empty();
         }},
        {"--ads", "OUTCOME", "rewarded videos: watched, skipped, failed or none", [](CommandLine& c, const std::string& v) {
             // The parsed outcome is used just to validate the word; the field keeps the text.
             HostActivity::AdOutcome outcome;
             c.ads = v;
             return HostActivity::parseAdOutcome(v, outcome);
         }},
        {"--relay", "HOST:PORT", "the room relay multiplayer searches go to (default 127.0.0.1:7346)",
         [](CommandLine& c, const std::string& v) {
             std::string host;
             uint16_t port = 0;
             // A malformed address returns before either the field or the plugin is touched.
             if (!RelayProtocol::parseAddress(v, host, port)) return false;
             c.relay = v;
             PlayServicesPlugin::getInstance()->setRelayAddress(host, port);
             return true;
         }},
        {"--race-map", "N", "when this side hosts a race, race on map N (one the draw can pick) instead of a drawn one",
         [](CommandLine& c, const std::string& v) {
             char* end = nullptr;
             const long n = std::strtol(v.c_str(), &end, 10);
             // The first test is needed for text without digits: on an empty value *end is already
             // '\0', so the second test alone would let it through as 0.
             if (end == v.c_str() || *end != '\0' || !GCBridge::isDrawableMap(static_cast<int>(n))) return false;
             c.raceMap = static_cast<int>(n);
             GCBridge::setHostMap(c.raceMap);
             return true;
         }},
        {"--scene", "PATH", "open a level (.lhplist) or piece (.lhasset) in the level viewer (as given, else in the data folder)",
         [](CommandLine& c, const std::string& v) {
             c.scenePath = v;
             return !v.empty();
         }},
        {"--physics-debug", nullptr, "with --scene: outline every physics fixture over the level",
         [](CommandLine& c, const std::string&) {
             c.physicsDebug = true;
             // Switches the outlines on during parsing, whether or not --scene is given as well.
             LHPhysicsDebugDraw::setEnabled(true);
             return true;
         }},
        {"--dump", nullptr, "with --scene: print the level's node tree as JSON (after --frames N frames), then exit",
         [](CommandLine& c, const std::string&) {
             c.dump = true;
             return true;
         }},
        {"--validate", nullptr, "check every data file the game names (see --data), then exit",
         [](CommandLine& c, const std::string&) {
             c.validate = true;
             return true;
         }},
        {"--screenshot", "FILE", "write the last frame as PNG", [](CommandLine& c, const std::string& v) {
             c.screenshot = v;
             return !v.empty();
         }},
        {"--size", "WxH", "window size (headless: pixels), each side 1 to 16384, default 450x800",
         [](CommandLine& c, const std::string& v) {
             // Splits at the first 'x': "450x800" gives 450 and 800. "x800" fails on its empty
             // left half, and "450x800x2" on the right half "800x2".
             const size_t x = v.find('x');
             unsigned long long w = 0, h = 0;
             if (x == std::string::npos || !parseUnsigned(v.substr(0, x), w) || !parseUnsigned(v.substr(x + 1), h))
                 return false;
             // Zero can't be allowed as a size because a width or height of 0 in the fields stands
             // for the default.
             if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;
             c.width = static_cast<int>(w);
             c.height = static_cast<int>(h);
             return true;
         }},
        {"--stats", nullptr, "print frames, draw calls and frame times (mean, p99, worst) on exit",
         [](CommandLine& c, const std::string&) {
             c.stats = true;
             return true;
         }},
        {"--no-gl", nullptr, "no window or GL: count what would be drawn (the null backend)",
         [](CommandLine& c, const std::string&) {
             c.noGL = true;
             return true;
         }},
        {"--start", "SCENE", "skip the loading scenes and start there: a run (run), the garage (garage), the upgrade scene (upgrade) or a quick-match search (race)", [](CommandLine& c, const std::string& v) {
             c.startScene = v;
             // The accepted names come from AppDelegate, so a scene added there works here at
             // once, but the help text above lists the names by hand.
             for (const AppDelegate::StartScene& scene : AppDelegate::startScenes())
                 if (v == scene.name) return true;
             return false;
         }},
        {"--set", "KEY=VALUE", "store a progress value before the launch (repeatable)",
         [](CommandLine& c, const std::string& v) {
             // Splits at the first '=', so "a=b=c" stores key "a" with value "b=c". An empty key
             // is refused here; whether the key and value make sense is checked in parse().
             const size_t eq = v.find('=');
             if (eq == std::string::npos || eq == 0) return false;
             c.settings.emplace_back(v.substr(0, eq), v.substr(eq + 1));
             return true;
         }},
        {"--input", "FILE", "play scripted input from FILE", [](CommandLine& c, const std::string& v) {
             c.inputFile = v;
             return !v.empty();
         }},
        {"--record", "FILE", "write the live input to FILE in the --input format", [](CommandLine& c, const std::string& v) {
             c.recordFile = v;
             return !v.empty();
         }},
        {"--report", "FILE", "write a JSON report of the launch to FILE at exit", [](CommandLine& c, const std::string& v) {
             c.reportFile = v;
             return !v.empty();
         }},
        {"--help", nullptr, "show this text", [](CommandLine& c, const std::string&) {
             c.help = true;
             return true;
         }},
    };
    return table;
}

}  // namespace

// Skips argv[0], the program's name; the other overload expects a list without it.
bool CommandLine::parse(int argc, const char* const argv[]) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parse(args);
}

// Only error_ is reset, not the fields: a repeated option overwrites its earlier value, while
// --set entries add up, also across calls.
bool CommandLine::parse(const std::vector<std::string>& args) {
    error_.clear();
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        bool inlineValue = false;
        const size_t eq = name.find('=');
        // Splits "--size=450x800" into name and value. As the first '=' counts, "--set=missionL=5"
        // yields the value "missionL=5".
        if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        const Flag* flag = nullptr;
        for (const Flag& f : flags())
            if (name == f.name) flag = &f;
        if (!flag) {
            error_ = "unknown option '" + args[i] + "'";
            return false;
        }
        // Tests inlineValue rather than an empty value, so that "--data=" is reported as a bad
        // value instead of swallowing the next argument.
        if (flag->valueName && !inlineValue) {
            if (i + 1 >= args.size()) {
                error_ = std::string("option ") + flag->name + " needs a value " + flag->valueName;
                return false;
            }
            // Takes the next argument whatever it looks like, even one that begins with "--", and
            // moves i past it so that it isn't read as an option.
            value = args[++i];
        } else if (!flag->valueName && inlineValue) {
            error_ = std::string("option ") + flag->name + " takes no value";
            return false;
        }
        if (!flag->apply(*this, value)) {
            error_ = std::string("bad value '") + value + "' for " + flag->name;
            return false;
        }
        std::string why;
        // Checked here and not in the row's apply, which can only return false, so that the
        // message can give the reason. back() is the pair that apply has just appended.
        if (std::string(flag->name) == "--set" &&
            !ProgressKeyText::check(settings.back().first, settings.back().second, why)) {
            error_ = "--set " + value + ": " + why;
            return false;
        }
    }
    return true;
}

std::string CommandLine::usage(const std::string& program) {
    std::string text = "usage: " + program + " [options]\n";
    for (const Flag& f : flags()) {
        std::string left = std::string("  ") + f.name + (f.valueName ? std::string(" ") + f.valueName : "");
        // Pads short entries so the help texts line up. The size test matters because resize would
        // cut off a longer entry; such a one just pushes its help to the right.
        if (left.size() < 20) left.resize(20, ' ');
        text += left + " " + f.help + "\n";
    }
    return text;
}
