#include "platform/GameplayRecorder.h"

#include <memory>

#include "engine/base/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {
const char* kTag = "GameplayRecorder";
}

// One video file: MPEG-4 part 2 (in every FFmpeg build) in an MP4 container, YUV 4:2:0 at the
// size of the first frame rounded down to even numbers; later frames of another size are scaled.
class GameplayRecorder::Encoder {
public:
    ~Encoder() { finish(); }

    bool open(const std::string& path, int width, int height) {
        width_ = width & ~1;
        height_ = height & ~1;
        if (width_ < 2 || height_ < 2) return false;
        if (avformat_alloc_output_context2(&format_, nullptr, "mp4", path.c_str()) < 0 || !format_) return false;
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        stream_ = codec ? avformat_new_stream(format_, nullptr) : nullptr;
        context_ = stream_ ? avcodec_alloc_context3(codec) : nullptr;
        if (!context_) return false;
        context_->width = width_;
        context_->height = height_;
        context_->pix_fmt = AV_PIX_FMT_YUV420P;
        context_->time_base = AVRational{1, kFramesPerSecond};
        context_->framerate = AVRational{kFramesPerSecond, 1};
        context_->bit_rate = 2000000;
        context_->gop_size = kFramesPerSecond;
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) context_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(context_, codec, nullptr) < 0) return false;
        if (avcodec_parameters_from_context(stream_->codecpar, context_) < 0) return false;
        stream_->time_base = context_->time_base;
        if (avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
        if (avformat_write_header(format_, nullptr) < 0) return false;
        headerWritten_ = true;
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!frame_ || !packet_) return false;
        frame_->format = AV_PIX_FMT_YUV420P;
        frame_->width = width_;
        frame_->height = height_;
        return av_frame_get_buffer(frame_, 0) >= 0;
    }

    bool encode(const uint8_t* rgba, int width, int height) {
        scaler_ = sws_getCachedContext(scaler_, width, height, AV_PIX_FMT_RGBA, width_, height_, AV_PIX_FMT_YUV420P,
                                       SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler_ || av_frame_make_writable(frame_) < 0) return false;
        const uint8_t* planes[1] = {rgba};
        const int strides[1] = {width * 4};
        sws_scale(scaler_, planes, strides, 0, height, frame_->data, frame_->linesize);
        frame_->pts = pts_++;
        return send(frame_);
    }

    void finish() {
        if (headerWritten_) {
            send(nullptr);  // drains the encoder
            av_write_trailer(format_);
            headerWritten_ = false;
        }
        if (format_ && format_->pb) avio_closep(&format_->pb);
        sws_freeContext(scaler_);
        scaler_ = nullptr;
        av_packet_free(&packet_);
        av_frame_free(&frame_);
        avcodec_free_context(&context_);
        avformat_free_context(format_);
        format_ = nullptr;
    }

private:
    bool send(AVFrame* frame) {
        if (avcodec_send_frame(context_, frame) < 0) return false;
        while (avcodec_receive_packet(context_, packet_) == 0) {
            av_packet_rescale_ts(packet_, context_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            if (av_interleaved_write_frame(format_, packet_) < 0) return false;
        }
        return true;
    }

    int width_ = 0, height_ = 0;
    int64_t pts_ = 0;
    bool headerWritten_ = false;
    AVFormatContext* format_ = nullptr;
    AVStream* stream_ = nullptr;
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
};

GameplayRecorder::GameplayRecorder() = default;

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
        queue_.push_back(std::move(end));
    }
    wake_.notify_all();
}

bool GameplayRecorder::wantsFrame() { return recording_ && frameCount_++ % 2 == 0; }

void GameplayRecorder::pushFrame(const uint8_t* rgba, int width, int height) {
    if (!recording_ || !rgba || width <= 0 || height <= 0) return;
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    Frame frame;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (static_cast<int>(queue_.size()) >= kMaxQueued) {
            ++dropped_;
            return;
        }
        if (!spare_.empty()) {
            frame.pixels = std::move(spare_.back());
            spare_.pop_back();
        }
    }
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
        busy_ = true;
        lock.unlock();
        if (frame.last) {
            if (encoder) encoder->finish();
            encoder.reset();
            lock.lock();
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
        if (spare_.size() < static_cast<size_t>(kMaxQueued) && !frame.pixels.empty()) spare_.push_back(std::move(frame.pixels));
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
    lock.unlock();
    if (encoder) encoder->finish();
    idle_.notify_all();
}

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
