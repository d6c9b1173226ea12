// What recording costs the frame loop: for a recorded frame, reading the drawn frame back
// from GL (Mesa's software rasteriser here) and handing it to the recorder, whose encoder
// thread runs meanwhile. Target: under 2 ms a recorded frame at the window sizes below.
//  - BM_HandOver: the copy into the recorder's queue alone (no GL);
//  - BM_ReadBackAndHandOver: captureFrame of an offscreen GL surface plus the hand-over.
// Counters: dropped (none: every hand-over waits for an empty queue, outside the timing) and
// encode_ms, the encoder thread's time a frame (at 30 recorded frames a second it keeps up
// while under 33 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/OffscreenGL.h"
#include "platform/GameplayRecorder.h"

namespace {

double encodeSeconds = 0.0;

std::string videoPath() {
    const std::string dir = std::filesystem::temp_directory_path().string() + "/bench_recording";
    std::filesystem::create_directories(dir);
    return dir + "/gameplay.mp4";
}

// The encoder's work is not the frame loop's: it is left out of the time, and the queue never
// fills, so every frame is a real copy. encode_ms is the encoder's time a frame.
void drain(benchmark::State& state, GameplayRecorder& recorder) {
    state.PauseTiming();
    const auto begin = std::chrono::steady_clock::now();
    recorder.waitIdle();
    encodeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.ResumeTiming();
}

void BM_HandOver(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 128);
    GameplayRecorder recorder;
    recorder.start(videoPath());
    for (auto _ : state) {
        recorder.pushFrame(pixels.data(), w, h);
        drain(state, recorder);
    }
    state.counters["dropped"] = recorder.framesDropped();
    state.counters["encode_ms"] = 1000.0 * encodeSeconds / static_cast<double>(state.iterations());
    encodeSeconds = 0.0;
    recorder.stop();
    recorder.waitIdle();
}
BENCHMARK(BM_HandOver)->Args({450, 800})->Args({750, 1334})->ArgNames({"w", "h"})->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReadBackAndHandOver(benchmark::State& state) {
    OffscreenGL gl;
    if (!gl.start(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) return;
    GameplayRecorder recorder;
    recorder.start(videoPath());
    std::vector<uint8_t> frame;
    for (auto _ : state) {
        int fw = 0, fh = 0;
        if (gl.backend->captureFrame(fw, fh, frame)) recorder.pushFrame(frame.data(), fw, fh);
        drain(state, recorder);
    }
    state.counters["dropped"] = recorder.framesDropped();
    state.counters["encode_ms"] = 1000.0 * encodeSeconds / static_cast<double>(state.iterations());
    encodeSeconds = 0.0;
    state.SetLabel(gl.surface->getRenderer());
    recorder.stop();
    recorder.waitIdle();
}
BENCHMARK(BM_ReadBackAndHandOver)->Args({450, 800})->Args({750, 1334})->ArgNames({"w", "h"})->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
