// Screen recording on the desktop host: every second frame reaches a real MPEG-4 file that
// FFmpeg reads back; a recording without frames (the null backend) leaves no file; the game's
// recording calls reach the host, whose last recording is shown by path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "game/app/iosFunctions.h"
#include "platform/GameplayRecorder.h"
#include "platform/HostActivity.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

std::string scratch(const std::string& name) {
    const std::string dir = std::string(DRIFT_BINARY_DIR) + "/test_recorder_scratch/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

struct VideoInfo {
    int width = 0, height = 0, packets = 0;
    bool ok = false;
};

VideoInfo readBack(const std::string& path) {
    VideoInfo info;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return info;
    if (avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams == 1) {
        info.width = format->streams[0]->codecpar->width;
        info.height = format->streams[0]->codecpar->height;
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(format, packet) >= 0) {
            ++info.packets;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        info.ok = true;
    }
    avformat_close_input(&format);
    return info;
}

// A frame of one colour, changing with n, so the encoder has something to do.
std::vector<uint8_t> frame(int width, int height, int n) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = static_cast<uint8_t>(n * 8);
        rgba[i + 1] = static_cast<uint8_t>(i / 4 % width);
        rgba[i + 2] = 90;
        rgba[i + 3] = 255;
    }
    return rgba;
}

}  // namespace

TEST(GameplayRecorderTest, EverySecondFrameIsEncodedOffTheFrameLoop) {
    const std::string path = scratch("frames") + "/gameplay.mp4";
    GameplayRecorder recorder;
    recorder.start(path);
    int handed = 0;
    for (int f = 0; f < 60; ++f) {
        if (!recorder.wantsFrame()) continue;
        const std::vector<uint8_t> pixels = frame(151, 97, f);  // odd sizes are cut to even ones
        recorder.pushFrame(pixels.data(), 151, 97);
        ++handed;
        recorder.waitIdle();  // no drops: the count is exact
    }
    EXPECT_EQ(handed, 30);
    recorder.stop();
    EXPECT_EQ(recorder.lastRecording(), path);
    EXPECT_EQ(recorder.framesWritten(), 30);
    EXPECT_EQ(recorder.framesDropped(), 0);
    const VideoInfo video = readBack(path);
    ASSERT_TRUE(video.ok);
    EXPECT_EQ(video.width, 150);
    EXPECT_EQ(video.height, 96);
    EXPECT_EQ(video.packets, 30);

    // A second recording replaces the first; a frame of another size is scaled to the first.
    recorder.start(path);
    for (int size : {64, 80}) {
        ASSERT_TRUE(recorder.wantsFrame());
        const std::vector<uint8_t> pixels = frame(size, size, size);
        recorder.pushFrame(pixels.data(), size, size);
        recorder.wantsFrame();
    }
    recorder.stop();
    EXPECT_EQ(recorder.lastRecording(), path);
    const VideoInfo second = readBack(path);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.width, 64);
    EXPECT_EQ(second.packets, 2);
}

TEST(GameplayRecorderTest, NoFramesLeaveNoFile) {
    const std::string path = scratch("empty") + "/gameplay.mp4";
    GameplayRecorder recorder;
    recorder.start(path);
    for (int f = 0; f < 10; ++f) recorder.wantsFrame();
    recorder.stop();
    EXPECT_EQ(recorder.lastRecording(), "");
    EXPECT_FALSE(std::filesystem::exists(path));
    // Frames and stops outside a recording do nothing.
    const std::vector<uint8_t> pixels = frame(8, 8, 1);
    recorder.pushFrame(pixels.data(), 8, 8);
    recorder.stop();
    EXPECT_FALSE(recorder.wantsFrame());
    EXPECT_EQ(recorder.framesWritten(), 0);
}

TEST(GameplayRecorderTest, TheGamesCallsReachTheHost) {
    eng::Director::getInstance()->reset();
    const std::string folder = scratch("host");
    HostActivity* host = HostActivity::getInstance();
    host->install();
    host->setRecordingFolder(folder);
    std::vector<std::string> shown;
    host->setViewer([&shown](const std::string& path) { shown.push_back(path); });
    iosFunctions* bridge = iosFunctions::getInstance();
    bridge->playLastRecording("", 0);  // nothing recorded yet
    EXPECT_TRUE(shown.empty());
    bridge->startRecording();
    GameplayRecorder& recorder = host->getRecorder();
    ASSERT_TRUE(recorder.isRecording());
    for (int f = 0; f < 8; ++f) {
        const std::vector<uint8_t> pixels = frame(32, 48, f);
        if (recorder.wantsFrame()) recorder.pushFrame(pixels.data(), 32, 48);
    }
    // Showing the last recording finishes the one running.
    bridge->playLastRecording("", 0);
    EXPECT_FALSE(recorder.isRecording());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], folder + "/gameplay.mp4");
    EXPECT_TRUE(readBack(shown[0]).ok);
    bridge->stopRecording();  // again: nothing to stop
    host->setViewer(nullptr);
    HostActivity::destroyInstance();
}
