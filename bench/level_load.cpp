// Loading a scene with 4 terrain-piece assets of a few hundred nodes each (sprites with
// bodies, nested nodes, traced fixtures: the shape of the game's pieces), against Python's
// plistlib parsing the same five files. Aim: the whole load faster than plistlib's parse.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHPlistReader.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHUtils.h"

namespace {

// Writes a generated level into a scratch folder once, then times the full scene load and the
// plist parse alone on the same files. The string builders make the scene, its pieces, the sheet
// and the image; Fixture writes them, adds the folder to the search paths and measures plistlib.
// Both benchmarks reach it through fixture(), so whichever runs first builds it, ahead of its
// timed loop. Each also adds up its own seconds, because the ratio to plistlib needs a time per
// pass. The autorelease pool is emptied after each pass with the timer paused, so teardown is not
// counted and loads do not pile up.
constexpr int kPieces = 4;
constexpr int kNodesPerPiece = 300;
constexpr int kFrames = 16;

// Opens the plist element and leaves it open; each builder that uses it writes the closing tag.
std::string header() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n";
}

// The value goes in unescaped, so it must hold no markup characters. Booleans pass their value as
// the type with empty text: "true" gives <true></true>, the same XML as <true/>.
std::string key(const std::string& k, const std::string& type, const std::string& v) {
    return "<key>" + k + "</key><" + type + ">" + v + "</" + type + ">\n";
}

// The same pair gives the same text on every run: (0, 1) gives
// 00000001-0001-4e1a-9c3b-00000000001f. Callers keep their pairs apart, so ids do not clash.
std::string uuid(int a, int b) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%08x-%04x-4e1a-9c3b-%012x", a * 7919 + b, b & 0xffff, a * 104729 + b * 31);
    return buf;
}

std::string genericKeys(const std::string& type, const std::string& name, int piece, int i, float ux, float uy) {
    char pos[64], dev[64], size[64];
    std::snprintf(pos, sizeof pos, "{%.4f, %.4f}", ux, uy);
    std::snprintf(dev, sizeof dev, "{%.4f, %.4f}", ux + 0.001f, uy);
    std::snprintf(size, sizeof size, "{%.3f, %.3f}", 40.0f + i % 17, 30.0f + i % 11);
    return key("nodeType", "string", type) + key("name", "string", name) + key("uuid", "string", uuid(piece, i)) +
           "<key>tags</key><array><string>" + (i % 5 == 0 ? "COIN" : "ROAD") + "</string></array>\n" +
           key("size", "string", size) + key("colorOverlay", "string", "{{1, 1}, {1, 1}}") +
           key("alpha", "real", "255") + key("rotation", "real", std::to_string(i % 90)) +
           key("zOrder", "integer", std::to_string(i % 4)) + key("scale", "string", "{1, 1}") +
           key("anchor", "string", "{0.5, 0.5}") + key("generalPosition", "string", pos) +
           "<key>devicePositions</key><dict>" + key("750x1334", "string", dev) + key("640x1136", "string", dev) +
           key("1536x2048", "string", dev) + "</dict>\n";
}

std::string physics(int i) {
    return "<key>nodePhysics</key><dict>" + key("shape", "integer", std::to_string(i % 3 == 0 ? 1 : 0)) +
           key("type", "integer", "0") + key("fixedRotation", "false", "") + key("gravityScale", "real", "1") +
           key("allowSleep", "true", "") + key("bullet", "false", "") + key("angularDamping", "real", "0") +
           key("linearDamping", "real", "0") + "<key>genericFixture</key><dict>" + key("name", "string", "fx") +
           key("shapeID", "integer", "0") + key("density", "real", "1") + key("friction", "real", "0.2") +
           key("restitution", "real", "0") + key("sensor", "false", "") + key("category", "integer", "1") +
           key("mask", "integer", "65535") + "</dict></dict>\n";
}

std::string piece(int p) {
    std::ostringstream out;
    out << header() << "<dict>\n<key>tracedFixtures</key><dict>";
    for (int t = 0; t < 8; ++t) {
        // Ids start at 9000 to stay clear of the piece's nodes, which use 0 to 299.
        out << "<key>" << uuid(p, 9000 + t) << "</key><array><array>";
        for (int k = 0; k < 12; ++k) out << "<string>{" << k * 3 << ", " << (k * 7) % 40 << "}</string>";
        out << "</array></array>";
    }
    out << "</dict>\n<key>children</key><array>\n";
    // Groups of one node holding nine sprites: 30 groups of 10 nodes.
    int made = 0;
    // made counts groups and sprites together, and the inner loop checks it too, so a total that
    // is no multiple of ten still comes out exact: 25 would give groups of 10, 10 and 5.
    for (int g = 0; made < kNodesPerPiece; ++g) {
        // The groups lie in rows of ten: g = 23 gives 0.3 across and 0.2 up, the second by integer
        // division.
        out << "<dict>" << genericKeys("LHNode", "Group" + std::to_string(g), p, made, 0.1f * (g % 10), 0.1f * (g / 10));
        ++made;
        out << "<key>children</key><array>\n";
        for (int s = 0; s < 9 && made < kNodesPerPiece; ++s, ++made) {
            // Frame names wrap at kFrames and must match those that sheet writes: sprite 20 uses
            // f4.
            out << "<dict>" << genericKeys("LHSprite", "Sprite" + std::to_string(made), p, made, 0.01f * s, 0.02f * s)
                << key("imageFileName", "string", "BenchSheet.png") << key("relativeImagePath", "string", "res/")
                << key("spriteName", "string", "f" + std::to_string(made % kFrames)) << physics(made) << "</dict>\n";
        }
        out << "</array></dict>\n";
    }
    out << "</array>\n</dict>\n</plist>\n";
    return out.str();
}

std::string scene() {
    std::ostringstream out;
    // The one device is twice the design size, with ratio 2. Its suffix "hd" matches the res/hd
    // folder into which Fixture writes the sheet and image.
    out << header() << "<dict>\n" << key("aspect", "integer", "0") << key("designResolution", "string", "{750, 1334}")
        << "<key>devices</key><array><dict>" << key("size", "string", "{1500, 2668}") << key("suffix", "string", "hd")
        << key("ratio", "real", "2") << "</dict></array>\n"
        << "<key>gameWorld</key><dict>" << key("general", "string", "{{0, 0}, {4, 4}}") << "</dict>\n"
        << "<key>children</key><array>\n<dict>" << key("nodeType", "string", "LHGameWorldNode")
        << key("name", "string", "World") << "<key>children</key><array>\n";
    for (int p = 0; p < kPieces; ++p) {
        // The 99 takes the place of a piece number, so these ids differ from those inside pieces 0
        // to 3. The asset name lacks the ".plist" that Fixture adds to the file; change the two
        // together.
        out << "<dict>" << genericKeys("LHAsset", "Piece" + std::to_string(p), 99, p, 0.5f * p, 0.0f)
            << key("assetFile", "string", "Terrain" + std::to_string(p) + ".lhasset") << "</dict>\n";
    }
    out << "</array></dict>\n<dict>" << key("nodeType", "string", "LHUINode") << key("name", "string", "UI")
        << "</dict>\n</array>\n</dict>\n</plist>\n";
    return out.str();
}

// An 64 × 64 RGBA PNG of one colour.
std::string png() {
    const int w = 64, h = 64;
    std::string raw;
    for (int y = 0; y < h; ++y) {
        // PNG puts a filter byte before each row, and 0 means unfiltered. A row is 1 + 64 × 4 =
        // 257 bytes.
        raw += '\0';
        for (int x = 0; x < w; ++x) raw += std::string("\x80\x80\x80\xff", 4);
    }
    // compressBound gives the worst case. compress then sets len to the real size, and the resize
    // drops the unused tail, which would otherwise end up in the IDAT chunk.
    uLongf len = compressBound(raw.size());
    std::string z(len, '\0');
    compress(reinterpret_cast<Bytef*>(&z[0]), &len, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    z.resize(len);
    // PNG integers are big-endian: 64 becomes the bytes 00 00 00 40.
    auto be = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    auto chunk = [&](const std::string& type, const std::string& data) {
        std::string td = type + data;
        // The length counts the data alone, while the checksum covers type and data together.
        return be(data.size()) + td + be(crc32(0, reinterpret_cast<const Bytef*>(td.data()), td.size()));
    };
    // The explicit length is needed because the literal holds zero bytes, at which a plain
    // conversion would stop.
    std::string ihdr = be(w) + be(h) + std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", z) + chunk("IEND", "");
}

std::string sheet() {
    std::ostringstream out;
    out << header() << "<dict><key>frames</key><dict>\n";
    // Sixteen cells of 16 pixels fill the 64 × 64 image in rows of four: f = 6 gives
    // {{32,16},{16,16}}. With more frames the cells would run past the image.
    for (int f = 0; f < kFrames; ++f) {
        out << "<key>f" << f << "</key><dict>" << key("frame", "string",
                                                        "{{" + std::to_string((f % 4) * 16) + "," +
                                                            std::to_string((f / 4) * 16) + "},{16,16}}")
            << "<key>body</key><dict>" << key("type", "integer", "0")
            << "<key>shapes</key><array><dict><key>points</key><array><array><string>{0,0}</string>"
               "<string>{16,0}</string><string>{16,16}</string></array></array></dict></array></dict></dict>\n";
    }
    out << "</dict><key>metadata</key><dict>" << key("format", "integer", "2")
        << key("textureFileName", "string", "BenchSheet.png") << "</dict></dict></plist>\n";
    return out.str();
}

struct Fixture {
    std::string folder;
    std::vector<std::string> levelFiles;  // the scene and its four pieces
    // Stays negative when no time could be had, which addPlistlibCounters checks for.
    double plistlibSeconds = -1;

    Fixture() {
        char pattern[] = "/tmp/bench_level_XXXXXX";
        const char* dir = mkdtemp(pattern);
        folder = std::string(dir ? dir : "/tmp") + "/";
        eng::FileUtils& files = eng::FileUtils::getInstance();
        // Must come before the writes below, since ofstream does not create folders.
        files.createDirectory(folder + "res/hd");
        auto write = [&](const std::string& name, const std::string& text) {
            // The temporary stream closes at the end of this statement, so the file is complete
            // before anyone reads it.
            std::ofstream(folder + name, std::ios::binary) << text;
            return folder + name;
        };
        // The scene has to be first: the load benchmark opens levelFiles[0].
        levelFiles.push_back(write("Bench.lhplist", scene()));
        for (int p = 0; p < kPieces; ++p) {
            levelFiles.push_back(write("Terrain" + std::to_string(p) + ".lhasset.plist", piece(p)));
        }
        write("res/hd/BenchSheet.png", png());
        write("res/hd/BenchSheet.plist", sheet());
        // The scene names its pieces without a folder, so the folder they lie in joins the search
        // paths.
        files.addSearchPath(folder);
        // Comes last because it reads the files just written.
        plistlibSeconds = measurePlistlib();
    }

    ~Fixture() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Best of five passes of plistlib over the five files, seconds per pass.
    double measurePlistlib() const {
        // The script reads the files before its clock starts, so only parsing is timed, as in
        // BM_ParseFiveFiles.
        std::string cmd =
            "python3 -c 'import plistlib,sys,time\n"
            "data=[open(f,\"rb\").read() for f in sys.argv[1:]]\n"
            "best=1e9\n"
            "for _ in range(5):\n"
            "  t=time.perf_counter()\n"
            "  for d in data: plistlib.loads(d)\n"
            "  best=min(best,time.perf_counter()-t)\n"
            "print(best)'";
        for (const std::string& f : levelFiles) cmd += " " + f;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return -1;
        double seconds = -1;
        // popen succeeds as long as a shell starts, so a missing python3 shows up here, as output
        // without a number.
        if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
        pclose(p);
        return seconds;
    }
};

// Built on the first call and kept until the program exits, so files and plistlib figure are made
// once for both benchmarks.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void addPlistlibCounters(benchmark::State& state, double ourSecondsPerIteration) {
    double py = fixture().plistlibSeconds;
    state.counters["plistlib_ms"] = py * 1e3;
    // Below 1 means faster than plistlib: 20 ms against 40 ms gives 0.5. Without a plistlib time
    // the ratio is left out.
    if (py > 0) state.counters["ratio_vs_plistlib"] = ourSecondsPerIteration / py;
}

// The whole load: five files read and parsed, 1,200+ nodes built, sprites framed.
void BM_LoadSceneWithFourPieces(benchmark::State& state) {
    Fixture& f = fixture();
    std::FILE* quiet = std::fopen("/dev/null", "w");
    // Loader messages go to the null device during the runs. The output is reset before the file
    // is closed, so LHUtils is not left with a closed stream.
    LHUtils::setMessageOutput(quiet);
    size_t nodes = 0;
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        LHScene* scene = LHScene::createWithContentOfFile(f.levelFiles[0]);
        if (!scene) {
            state.SkipWithError("the bench level did not load");
            break;
        }
        benchmark::DoNotOptimize(scene);
        // Added up before the tag count and the teardown, so neither enters the ratio.
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Counted on the first pass only, as a check that the level really loaded: the files hold
        // 4 × 300 nodes plus 4 assets, 1,204 tagged entries.
        if (nodes == 0) nodes = scene->getChildrenWithTags({"ROAD", "COIN"}, true).size();
        state.PauseTiming();
        eng::AutoreleasePool::getInstance().clear();  // the scene goes
        state.ResumeTiming();
    }
    LHUtils::setMessageOutput(nullptr);
    if (quiet) std::fclose(quiet);
    state.counters["tagged_nodes"] = static_cast<double>(nodes);
    // A skipped run can end with no iterations, and this guards the division.
    if (state.iterations() > 0) addPlistlibCounters(state, total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LoadSceneWithFourPieces)->Unit(benchmark::kMillisecond);

// The parse alone, like for like with plistlib.
void BM_ParseFiveFiles(benchmark::State& state) {
    Fixture& f = fixture();
    // Read into memory ahead of the loop, so disk time stays out of the parse.
    std::vector<std::string> texts;
    for (const std::string& path : f.levelFiles) {
        std::ifstream in(path, std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    size_t bytes = 0;
    for (const std::string& t : texts) bytes += t.size();
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (const std::string& t : texts) benchmark::DoNotOptimize(LHPlistReader::dictionaryFromData(t.data(), t.size()));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        eng::AutoreleasePool::getInstance().clear();
        state.ResumeTiming();
    }
    // Bytes of one pass times the passes, from which the library reports a throughput.
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    if (state.iterations() > 0) addPlistlibCounters(state, total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ParseFiveFiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
