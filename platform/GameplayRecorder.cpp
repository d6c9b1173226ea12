/*
 * Hands frames copied by the caller to a worker thread that scales, encodes and muxes them through
 * FFmpeg functions looked up at run time. The caller asks wantsFrame, passes pixels to pushFrame,
 * and stop queues an end marker behind them; threadLoop takes the queue in order, opening an
 * Encoder on a recording's first frame and closing it at the marker. The queue, the spare buffers,
 * the counters and the busy and quit flags are shared under mutex_. recording_, frameCount_ and
 * path_ are used without it, so start, stop, wantsFrame and pushFrame belong on one thread.
 */
#include "platform/GameplayRecorder.h"

#include <dlfcn.h>

#include <memory>
#include <vector>

#include "engine/base/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {
const char* kTag = "GameplayRecorder";

// FFmpeg's libraries are opened on the first recording instead of being linked: with
// everything they pull in they cost every launch some 40 ms of loading and relocating.
#define FFMPEG_FUNCTIONS(X)                                                                                          \
    X(av_frame_alloc) X(av_frame_free) X(av_frame_get_buffer) X(av_frame_make_writable)                              \
    X(av_interleaved_write_frame) X(av_packet_alloc) X(av_packet_free) X(av_packet_rescale_ts) X(av_write_trailer)   \
    X(avcodec_alloc_context3) X(avcodec_find_encoder) X(avcodec_free_context) X(avcodec_open2)                       \
    X(avcodec_parameters_from_context) X(avcodec_receive_packet) X(avcodec_send_frame)                               \
    X(avformat_alloc_output_context2) X(avformat_free_context) X(avformat_new_stream) X(avformat_write_header)       \
    X(avio_closep) X(avio_open) X(sws_getCachedContext) X(sws_scale) X(sws_freeContext)

// One pointer per name in the list above, typed by decltype from FFmpeg's own header declaration,
// so a call with wrong arguments does not compile. A function added to the list gets its member
// here and its lookup in ffmpeg().
struct Ffmpeg {
#define FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
    FFMPEG_FUNCTIONS(FFMPEG_POINTER)
#undef FFMPEG_POINTER
};

// The libraries of the versions we were built against; null (logged once) when one is missing.
const Ffmpeg* ffmpeg() {
    // The static initializer runs once, even with several threads arriving together, and a null
    // result is kept too: after a failed load, later recordings fail without another try.
    static const Ffmpeg* loaded = []() -> const Ffmpeg* {
        // Dependencies come before the libraries that use them. The major version is part of the
        // file name because struct layouts may change between majors: a build against major 60
        // asks for libavcodec.so.60.
        const char* const names[] = {"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
                                     "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
                                     "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
                                     "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)};
        std::vector<void*> libraries;
        for (const char* name : names) {
            // RTLD_NOW makes unresolved symbols fail here instead of in the middle of a recording.
            // RTLD_LOCAL keeps the names out of the global scope, which is why lookups go through
            // the handles.
            void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (!library) {
                eng::logTagged(kTag, "cannot record without %s (%s)", name, dlerror());
                return nullptr;
            }
            libraries.push_back(library);
        }
        auto find = [&libraries](const char* symbol) -> void* {
            for (void* library : libraries)
                if (void* found = dlsym(library, symbol)) return found;
            eng::logTagged(kTag, "cannot record: FFmpeg has no %s", symbol);
            return nullptr;
        };
        static Ffmpeg functions;
#define FFMPEG_LOOKUP(name)                                                                 \
    functions.name = reinterpret_cast<decltype(functions.name)>(find(#name));               \
    if (!functions.name) return nullptr;
        FFMPEG_FUNCTIONS(FFMPEG_LOOKUP)
#undef FFMPEG_LOOKUP
        return &functions;  // the libraries stay open for the process
    }();
    return loaded;
}

}  // namespace

// One video file: MPEG-4 part 2 (in every FFmpeg build) in an MP4 container, YUV 4:2:0 at the
// size of the first frame rounded down to even numbers; later frames of another size are scaled.
class GameplayRecorder::Encoder {
public:
    ~Encoder() { finish(); }

    // Any false return leaves partly built state behind; finish, also run by the destructor,
    // releases whatever exists by then.
    bool open(const std::string& path, int width, int height) {
        // 4:2:0 chroma has half the resolution both ways, so both sides must be even: 853x481
        // becomes 852x480, and a side of 1 becomes 0 and is refused below.
        width_ = width & ~1;
        height_ = height & ~1;
        if (!ff_ || width_ < 2 || height_ < 2) return false;
        if (ff_->avformat_alloc_output_context2(&format_, nullptr, "mp4", path.c_str()) < 0 || !format_) return false;
        const AVCodec* codec = ff_->avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        stream_ = codec ? ff_->avformat_new_stream(format_, nullptr) : nullptr;
        context_ = stream_ ? ff_->avcodec_alloc_context3(codec) : nullptr;
        if (!context_) return false;
        context_->width = width_;
        context_->height = height_;
        context_->pix_fmt = AV_PIX_FMT_YUV420P;
        // One tick is one frame, so pts can simply count frames: pts 45 lies at 45/30 = 1.5
        // seconds.
        context_->time_base = AVRational{1, kFramesPerSecond};
        context_->framerate = AVRational{kFramesPerSecond, 1};
        context_->bit_rate = 2000000;
        // At least one key frame a second, which bounds how far a player must decode after a seek.
        context_->gop_size = kFramesPerSecond;
        // MP4 keeps the codec configuration in the file header rather than in the packets, and the
        // encoder must know this before it is opened.
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) context_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (ff_->avcodec_open2(context_, codec, nullptr) < 0) return false;
        // Must follow avcodec_open2, which fills in the configuration data copied here, and
        // precede the header that stores it.
        if (ff_->avcodec_parameters_from_context(stream_->codecpar, context_) < 0) return false;
        stream_->time_base = context_->time_base;
        // The file comes into being here; the failures above leave nothing on disk.
        if (ff_->avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
        if (ff_->avformat_write_header(format_, nullptr) < 0) return false;
        // From here on the file needs a trailer, so finish must drain and write it.
        headerWritten_ = true;
        frame_ = ff_->av_frame_alloc();
        packet_ = ff_->av_packet_alloc();
        if (!frame_ || !packet_) return false;
        frame_->format = AV_PIX_FMT_YUV420P;
        frame_->width = width_;
        frame_->height = height_;
        return ff_->av_frame_get_buffer(frame_, 0) >= 0;
    }

    bool encode(const uint8_t* rgba, int width, int height) {
        // Returns the same scaler while the sizes stay the same and replaces it when the input
        // size changes; the output size stays fixed for the file.
        scaler_ = ff_->sws_getCachedContext(scaler_, width, height, AV_PIX_FMT_RGBA, width_, height_, AV_PIX_FMT_YUV420P,
                                            SWS_BILINEAR, nullptr, nullptr, nullptr);
        // The encoder may still hold a reference to the previous picture's buffer; this gives the
        // frame a buffer of its own before it is overwritten.
        if (!scaler_ || ff_->av_frame_make_writable(frame_) < 0) return false;
        const uint8_t* planes[1] = {rgba};
        // Packed RGBA is a single plane without row padding: a 640 pixel row takes 2560 bytes.
        const int strides[1] = {width * 4};
        ff_->sws_scale(scaler_, planes, strides, 0, height, frame_->data, frame_->linesize);
        frame_->pts = pts_++;
        return send(frame_);
    }

    // Can run twice, once from threadLoop and again from the destructor: the flag and the pointers
    // are reset, so the second pass finds nothing to release.
    void finish() {
        if (!ff_) return;
        if (headerWritten_) {
            // Must come before the trailer, whose index has to cover the last packets.
            send(nullptr);  // drains the encoder
            ff_->av_write_trailer(format_);
            headerWritten_ = false;
        }
        // pb is a member of the format context, so it is closed before that context is freed.
        if (format_ && format_->pb) ff_->avio_closep(&format_->pb);
        ff_->sws_freeContext(scaler_);
        scaler_ = nullptr;
        ff_->av_packet_free(&packet_);
        ff_->av_frame_free(&frame_);
        ff_->avcodec_free_context(&context_);
        ff_->avformat_free_context(format_);
        format_ = nullptr;
    }

private:
    // Passes one frame, or null for end of stream, to the encoder and writes the packets that are
    // ready. One frame may yield no packet yet, which still counts as success.
    bool send(AVFrame* frame) {
        if (ff_->avcodec_send_frame(context_, frame) < 0) return false;
        while (ff_->avcodec_receive_packet(context_, packet_) == 0) {
            // Writing the header may change the stream's time base. If the muxer picks 1/15360,
            // pts 45 in 1/30 units becomes 23040, still 1.5 seconds.
            ff_->av_packet_rescale_ts(packet_, context_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            if (ff_->av_interleaved_write_frame(format_, packet_) < 0) return false;
        }
        return true;
    }

    const Ffmpeg* ff_ = ffmpeg();
    int width_ = 0, height_ = 0;
    int64_t pts_ = 0;
    bool headerWritten_ = false;
    AVFormatContext* format_ = nullptr;
    // Owned by format_ and freed with it.
    AVStream* stream_ = nullptr;
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
};

GameplayRecorder::GameplayRecorder() = default;

// The end marker goes into the queue before quit_ is set, and the thread leaves only on an empty
// queue, so a running recording is still completed.
GameplayRecorder::~GameplayRecorder() {
    stop();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void GameplayRecorder::start(const std::string& path) {
    // Queues the old recording's end marker ahead of the new frames, so one thread can serve both
    // files in order.
    stop();
    if (!thread_.joinable()) thread_ = std::thread([this] { threadLoop(); });
    recording_ = true;
    path_ = path;
    frameCount_ = 0;
}

void GameplayRecorder::stop() {
    if (!recording_) return;
    recording_ = false;
    Frame end;
    end.last = true;
    end.path = path_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Not subject to kMaxQueued: a dropped marker would let the next recording's frames run on
        // into this file.
        queue_.push_back(std::move(end));
    }
    wake_.notify_all();
}

// Frames 0, 2, 4 and so on of a recording are taken. The counter stands still while nothing
// records, and start resets it, so the first frame is always wanted.
bool GameplayRecorder::wantsFrame() { return recording_ && frameCount_++ % 2 == 0; }

void GameplayRecorder::pushFrame(const uint8_t* rgba, int width, int height) {
    if (!recording_ || !rgba || width <= 0 || height <= 0) return;
    // Widened before multiplying, so the product is not computed in int; 640x480 gives 1228800
    // bytes.
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    Frame frame;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The frame being encoded has already left the queue, so up to kMaxQueued frames wait
        // besides it.
        if (static_cast<int>(queue_.size()) >= kMaxQueued) {
            ++dropped_;
            return;
        }
        if (!spare_.empty()) {
            frame.pixels = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    // The large copy runs without the lock, so the worker is not held up. With one pushing thread
    // the queue can only shrink meanwhile, so the limit checked above still holds. A reused buffer
    // keeps its capacity.
    frame.pixels.assign(rgba, rgba + bytes);
    frame.width = width;
    frame.height = height;
    frame.path = path_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(frame));
    }
    wake_.notify_all();
}

void GameplayRecorder::threadLoop() {
    std::unique_ptr<Encoder> encoder;
    bool failed = false;  // this recording could not be written; its frames are dropped
    int framesInFile = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
        if (queue_.empty()) break;  // quitting, and everything is written
        Frame frame = std::move(queue_.front());
        queue_.pop_front();
        // Set in the same locked section as the pop; otherwise waitIdle could see an empty queue
        // while this frame is still being written.
        busy_ = true;
        lock.unlock();
        if (frame.last) {
            if (encoder) encoder->finish();
            encoder.reset();
            lock.lock();
            // A recording in which no frame was encoded leaves the previous result in place.
            if (framesInFile > 0) lastFinished_ = frame.path;
            lock.unlock();
            failed = false;
            framesInFile = 0;
        } else if (!failed) {
            if (!encoder) {
                encoder = std::make_unique<Encoder>();
                if (!encoder->open(frame.path, frame.width, frame.height)) {
                    eng::logTagged(kTag, "cannot write %s", frame.path.c_str());
                    encoder.reset();
                    // Keeps the following frames from retrying the open and logging again; the end
                    // marker clears it for the next recording.
                    failed = true;
                }
            }
            if (encoder && encoder->encode(frame.pixels.data(), frame.width, frame.height)) {
                ++framesInFile;
                std::lock_guard<std::mutex> count(mutex_);
                ++written_;
            }
        }
        lock.lock();
        // End markers carry no pixels and are not kept. The cap bounds the memory held in spare
        // buffers.
        if (spare_.size() < static_cast<size_t>(kMaxQueued) && !frame.pixels.empty()) spare_.push_back(std::move(frame.pixels));
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
    lock.unlock();
    if (encoder) encoder->finish();
    idle_.notify_all();
}

// Waits for queued work, not for the end of a recording: while one is running this returns with
// its file still open, and lastRecording then names an earlier one.
void GameplayRecorder::waitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!thread_.joinable()) return;
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

std::string GameplayRecorder::lastRecording() {
    waitIdle();
    std::lock_guard<std::mutex> lock(mutex_);
    return lastFinished_;
}

int GameplayRecorder::framesWritten() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return written_;
}

int GameplayRecorder::framesDropped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dropped_;
}
