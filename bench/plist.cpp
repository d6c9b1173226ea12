// Property-list parsing against Python's plistlib on the same level-like file, and the
// cost of one durable key-value store write. The last line of the output gives the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

#include "engine/base/FileUtils.h"
#include "engine/base/PlistReader.h"
#include "engine/base/PlistWriter.h"
#include "engine/base/UserDefault.h"

namespace {

std::string gFolder;
std::string gPlistPath;
size_t gPlistBytes = 0;

std::string point(std::mt19937& rng) {
    std::uniform_real_distribution<float> d(-2000.0f, 2000.0f);
    char buf[64];
    std::snprintf(buf, sizeof buf, "{%.3f, %.3f}", d(rng), d(rng));
    return buf;
}

// One editor node: the mix of keys, strings-as-numbers and nested arrays of a level file.
eng::Value makeNode(std::mt19937& rng, int depth, int& serial) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    eng::ValueMap node;
    int id = serial++;
    node.emplace("nodeType", eng::Value(id % 3 ? "LHSprite" : "LHNode"));
    node.emplace("name", eng::Value("node_" + std::to_string(id)));
    node.emplace("uuid", eng::Value("5F1C9E2A-" + std::to_string(100000 + id) + "-4C1B-9D7E-" + std::to_string(id * 7919)));
    node.emplace("generalPosition", eng::Value(point(rng)));
    node.emplace("size", eng::Value(std::string("{64, 32}")));
    node.emplace("scale", eng::Value(std::string("{1, 1}")));
    node.emplace("anchor", eng::Value(std::string("{0.5, 0.5}")));
    node.emplace("rotation", eng::Value(unit(rng) * 360.0));
    node.emplace("alpha", eng::Value(255.0));
    node.emplace("zOrder", eng::Value(id % 50));
    node.emplace("visible", eng::Value(true));
    node.emplace("colorOverlay", eng::Value(std::string("{{1, 1}, {1, 1}}")));
    node.emplace("imageFileName", eng::Value(std::string("SpriteSheet1.png")));
    node.emplace("spriteName", eng::Value("frame_" + std::to_string(id % 200)));
    eng::ValueVector tags;
    if (id % 4 == 0) tags.emplace_back("COIN");
    if (id % 7 == 0) tags.emplace_back("NITRO");
    node.emplace("tags", eng::Value(std::move(tags)));

    eng::ValueMap body;
    body.emplace("type", eng::Value(id % 3));
    body.emplace("density", eng::Value(0.2 + unit(rng)));
    body.emplace("friction", eng::Value(unit(rng)));
    body.emplace("restitution", eng::Value(0.0));
    body.emplace("sensor", eng::Value(id % 5 == 0));
    eng::ValueVector fixtures;
    for (int f = 0; f < 2; ++f) {
        eng::ValueVector outline;
        for (int p = 0; p < 6; ++p) outline.emplace_back(point(rng));
        fixtures.emplace_back(std::move(outline));
    }
    body.emplace("fixtures", eng::Value(std::move(fixtures)));
    node.emplace("nodePhysics", eng::Value(std::move(body)));

    eng::ValueVector children;
    if (depth < 3)
        for (int c = 0; c < 3; ++c) children.push_back(makeNode(rng, depth + 1, serial));
    node.emplace("children", eng::Value(std::move(children)));
    return eng::Value(std::move(node));
}

bool writeLevel(const std::string& path) {
    std::mt19937 rng(12345);
    int serial = 0;
    eng::ValueVector roots;
    while (serial < 2400) roots.push_back(makeNode(rng, 0, serial));
    eng::ValueMap level;
    level.emplace("children", eng::Value(std::move(roots)));
    level.emplace("designResolution", eng::Value(std::string("{1136, 640}")));
    level.emplace("gameWorld", eng::Value(eng::ValueMap{{"gravity", eng::Value(std::string("{0, -9.8}"))}}));
    std::string text;
    if (!eng::PlistWriter::write(level, text)) return false;
    gPlistBytes = text.size();
    return eng::FileUtils::getInstance().writeStringToFile(text, path);
}

// Python's plistlib on the same bytes (read beforehand, interpreter start not counted): best
// and mean of seven loads. Each load includes freeing its result.
struct PythonTimes {
    double best = -1.0;
    double mean = -1.0;
};

PythonTimes timePlistlib(const std::string& path) {
    std::string cmd =
        "python3 -c \"import plistlib,sys,time\n"
        "data=open(sys.argv[1],'rb').read()\n"
        "times=[]\n"
        "for _ in range(7):\n"
        "    t=time.perf_counter(); plistlib.loads(data); times.append(time.perf_counter()-t)\n"
        "print(min(times), sum(times)/len(times))\" '" + path + "'";
    PythonTimes times;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return times;
    char line[128] = {0};
    bool got = std::fgets(line, sizeof line, p) != nullptr;
    int status = ::pclose(p);
    double best = 0, mean = 0;
    if (got && status == 0 && std::sscanf(line, "%lf %lf", &best, &mean) == 2 && best > 0) {
        times.best = best;
        times.mean = mean;
    }
    return times;
}

PythonTimes gPython;

// Our side, over every iteration of every run: the parse alone (the tree handed back) and
// parse plus freeing the tree (what plistlib's figure includes).
struct OurTimes {
    double bestParse = 1e9;
    double sumParse = 0;
    double sumWithFree = 0;
    long runs = 0;
} gOurs;

void BM_ParsePlistFile(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    size_t nodes = 0;
    double best = 1e9;  // this run's; gOurs keeps every run's
    for (auto _ : state) {
        auto start = Clock::now();
        double parse;
        {
            eng::Value v = eng::PlistReader::readFile(gPlistPath);
            parse = std::chrono::duration<double>(Clock::now() - start).count();
            nodes = v.asValueMap().at("children").asValueVector().size();
            benchmark::DoNotOptimize(v);
        }
        double withFree = std::chrono::duration<double>(Clock::now() - start).count();
        best = std::min(best, parse);
        gOurs.bestParse = std::min(gOurs.bestParse, parse);
        gOurs.sumParse += parse;
        gOurs.sumWithFree += withFree;
        ++gOurs.runs;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gPlistBytes));
    state.counters["file_MB"] = gPlistBytes / 1e6;
    state.counters["top_nodes"] = static_cast<double>(nodes);
    state.counters["ours_best_ms"] = best * 1e3;
    if (gPython.best > 0) {
        state.counters["plistlib_best_ms"] = gPython.best * 1e3;
        state.counters["speedup_vs_plistlib"] = gPython.best / best;
    }
}
BENCHMARK(BM_ParsePlistFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ParsePlistInMemory(benchmark::State& state) {
    std::string text = eng::FileUtils::getInstance().getStringFromFile(gPlistPath);
    for (auto _ : state) {
        eng::Value v;
        eng::PlistReader::parse(text.data(), text.size(), v);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParsePlistInMemory)->Unit(benchmark::kMillisecond);

void BM_WritePlist(benchmark::State& state) {
    eng::Value v = eng::PlistReader::readFile(gPlistPath);
    std::string text;
    for (auto _ : state) {
        eng::PlistWriter::write(v, text);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WritePlist)->Unit(benchmark::kMillisecond);

// One set on a store the size of the game's progress record (~300 keys of Base64 text): the
// caller's part, the whole file made and handed to the writer thread, which rewrites it
// atomically and fsynced (the newest state only, when sets come faster than the disk).
void BM_UserDefaultSet(benchmark::State& state) {
    eng::UserDefault& store = eng::UserDefault::getInstance();
    store.setStorePath(gFolder + "UserDefault.plist");
    for (int i = 0; i < 300; ++i) store.setStringForKey("key" + std::to_string(i), "MTIzNDU2Nzg5MA==");
    int n = 0;
    for (auto _ : state) store.setIntegerForKey("ccuha", ++n);
    state.counters["keys"] = 300;
    store.flush();  // before the folder goes
}
BENCHMARK(BM_UserDefaultSet)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // On disk beside the build (not tmpfs), so fsync costs what it costs on a real save folder.
    std::string base = std::filesystem::current_path().string() + "/bench_plist_XXXXXX";
    std::vector<char> pattern(base.begin(), base.end());
    pattern.push_back('\0');
    if (!::mkdtemp(pattern.data())) return 1;
    gFolder = std::string(pattern.data()) + "/";
    gPlistPath = gFolder + "level.plist";
    if (!writeLevel(gPlistPath)) return 1;
    gPython = timePlistlib(gPlistPath);
    std::printf("plist file: %.2f MB; Python plistlib of 7 loads: best %.1f ms, mean %.1f ms\n",
                gPlistBytes / 1e6, gPython.best * 1e3, gPython.mean * 1e3);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (gOurs.runs > 0 && gPython.best > 0) {
        double meanParse = gOurs.sumParse / gOurs.runs;
        double meanWithFree = gOurs.sumWithFree / gOurs.runs;
        // The ratio on one basis: means of whole loads, each freeing what it built, as plistlib's are.
        std::printf("plist parse vs plistlib, mean vs mean with freeing: %.1fx (%.2f / %.1f ms; aim: at least 20x); "
                    "parse alone %.1fx mean (%.2f ms), %.1fx best (%.2f / %.1f ms); %ld runs\n",
                    gPython.mean / meanWithFree, meanWithFree * 1e3, gPython.mean * 1e3, gPython.mean / meanParse,
                    meanParse * 1e3, gPython.best / gOurs.bestParse, gOurs.bestParse * 1e3, gPython.best * 1e3,
                    gOurs.runs);
    } else if (gOurs.runs > 0) {
        std::printf("plist parse vs plistlib: no ratio (python3 with plistlib did not run)\n");
    }

    std::error_code ec;
    std::filesystem::remove_all(gFolder, ec);
    return 0;
}
