// GameplayRecorder: the desktop host's screen recording. While it records, the host hands it
// every second drawn frame (RGBA, top row first); a thread of its own converts the frames and
// encodes them with FFmpeg's libraries into an MPEG-4 video, so the frame loop only pays for a
// copy. A full queue drops frames rather than wait. The file is made on the first frame: a
// recording that never got one (no GL frames to read) leaves nothing behind.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class GameplayRecorder {
public:
    static constexpr int kMaxQueued = 8;
    static constexpr int kFramesPerSecond = 30;  // every second frame of a 60 fps game

    GameplayRecorder();
    ~GameplayRecorder();
    GameplayRecorder(const GameplayRecorder&) = delete;
    GameplayRecorder& operator=(const GameplayRecorder&) = delete;

    // Starts a recording into path (a running one is finished first).
    void start(const std::string& path);
    // Finishes the recording; the encoder closes the file on its own thread.
    void stop();
    bool isRecording() const { return recording_; }
    // Called once a drawn frame: true for every second frame of a recording.
    bool wantsFrame();
    // Copies one frame into the queue.
    void pushFrame(const uint8_t* rgba, int width, int height);

    // The last finished recording ("" when none); waits for the encoder to finish it.
    std::string lastRecording();
    // Blocks until every queued frame is written and a stopped file is closed.
    void waitIdle();
    int framesWritten() const;
    int framesDropped() const;

private:
    struct Frame {
        std::vector<uint8_t> pixels;
        int width = 0, height = 0;
        bool last = false;  // ends the recording
        std::string path;   // the recording this frame belongs to
    };
    class Encoder;

    void threadLoop();

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Frame> queue_;
    std::vector<std::vector<uint8_t>> spare_;  // buffers to reuse, so a frame does not allocate
    bool busy_ = false;
    bool quit_ = false;
    bool recording_ = false;  // main thread
    unsigned frameCount_ = 0;  // main thread
    std::string path_;         // main thread
    std::string lastFinished_;
    int written_ = 0, dropped_ = 0;
    std::thread thread_;
};
