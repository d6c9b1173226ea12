// HttpClient: runs requests one after another on a worker thread with libcurl and hands
// each response to its request's callback on the main thread (through the director's
// scheduler queue). Initial URLs may be http, https or file; redirects are followed only
// to http and https. A transport error, a status outside 200..299, a body over the
// request's cap or a refused redirect is reported as a failure, never as a success.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eng {

class HttpRequest;
class Scheduler;

class HttpClient {
public:
    static HttpClient* getInstance();
    // Aborts the transfer under way, drops queued requests (their callbacks never run)
    // and joins the worker. Call on the main thread before the director goes away.
    static void destroyInstance();

    // Main thread. Retains the request until its callback has run.
    void send(HttpRequest* request);

private:
    struct Job {
        HttpRequest* request = nullptr;  // touched on the main thread only
        Scheduler* scheduler = nullptr;
        std::string url;
        bool post = false;
        std::vector<char> body;
        std::vector<std::string> headers;
        long timeoutMs = 0;
        size_t maxBodyBytes = 0;
    };
    struct Outcome {
        bool succeed = false;
        long code = 0;
        std::vector<char> data;
        std::string error;
    };

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void workerLoop();
    Outcome perform(const Job& job);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    std::vector<Job> abandoned_;  // in flight when stopping; released by destroyInstance
    std::atomic<bool> stopping_{false};
    bool curlStarted_ = false;  // set before the worker starts
    std::thread worker_;
};

}  // namespace eng
