#include "engine/network/HttpClient.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>

#include "engine/base/Log.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace eng {

namespace {

HttpClient* s_instance = nullptr;

struct Transfer {
    std::vector<char>* data;
    size_t maxBytes;
    bool tooLarge;
    const std::atomic<bool>* stopping;
};

size_t writeBody(char* ptr, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->data->size() + bytes > transfer->maxBytes) {
        transfer->tooLarge = true;
        return 0;  // aborts with CURLE_WRITE_ERROR
    }
    transfer->data->insert(transfer->data->end(), ptr, ptr + bytes);
    return bytes;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    return transfer->stopping->load() ? 1 : 0;
}

// Owns the request reference on its way back to the main thread; whichever copy goes last
// (on the main thread) releases it.
struct Delivery {
    HttpRequest* request = nullptr;
    bool succeed = false;
    long code = 0;
    std::vector<char> data;
    std::string error;
    ~Delivery() {
        if (request) request->release();
    }
};

}  // namespace

HttpClient* HttpClient::getInstance() {
    if (!s_instance) s_instance = new HttpClient();
    return s_instance;
}

void HttpClient::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

HttpClient::HttpClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    worker_ = std::thread([this] { workerLoop(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    for (Job& job : queue_) job.request->release();
    for (Job& job : abandoned_) job.request->release();
    queue_.clear();
    abandoned_.clear();
    curl_global_cleanup();
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    Job job;
    job.request = request;
    job.scheduler = Director::getInstance()->getScheduler();
    job.url = request->getUrl();
    job.post = request->getRequestType() == HttpRequest::Type::POST;
    job.body = request->getRequestData();
    job.headers = request->getHeaders();
    float seconds = request->getTimeoutSeconds();
    if (!(seconds > 0.0f)) seconds = HttpRequest::kDefaultTimeoutSeconds;
    job.timeoutMs = long(seconds * 1000.0f);
    if (job.timeoutMs < 1) job.timeoutMs = 1;
    job.maxBodyBytes = request->getMaxBodyBytes();
    request->retain();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void HttpClient::workerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_.load() || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        Outcome outcome = perform(job);
        if (stopping_) {
            std::lock_guard<std::mutex> lock(mutex_);
            abandoned_.push_back(std::move(job));
            return;
        }
        auto delivery = std::make_shared<Delivery>();
        delivery->request = job.request;
        delivery->succeed = outcome.succeed;
        delivery->code = outcome.code;
        delivery->data = std::move(outcome.data);
        delivery->error = std::move(outcome.error);
        job.scheduler->performFunctionInMainThread([delivery = std::move(delivery)] {
            auto* response = new HttpResponse(delivery->request);
            response->setSucceed(delivery->succeed);
            response->setResponseCode(delivery->code);
            response->setResponseData(std::move(delivery->data));
            response->setErrorBuffer(delivery->error);
            const HttpRequest::ResponseCallback& callback = delivery->request->getResponseCallback();
            if (callback) callback(response);
            response->release();
        });
    }
}

HttpClient::Outcome HttpClient::perform(const Job& job) {
    Outcome outcome;
    CURL* curl = curl_easy_init();
    if (!curl) {
        outcome.error = "cannot start a transfer";
        return outcome;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    Transfer transfer{&outcome.data, job.maxBodyBytes, false, &stopping_};
    curl_slist* headers = nullptr;
    for (const std::string& line : job.headers) headers = curl_slist_append(headers, line.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, job.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, job.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(job.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (job.post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(job.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.body.empty() ? "" : job.body.data());
    }

    CURLcode result = curl_easy_perform(curl);
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    const char* scheme = nullptr;
    curl_easy_getinfo(curl, CURLINFO_SCHEME, &scheme);
    const bool isFile = scheme && (std::string(scheme) == "FILE" || std::string(scheme) == "file");
    outcome.code = code;

    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        outcome.error = "response larger than " + std::to_string(job.maxBodyBytes) + " bytes";
    } else if (result != CURLE_OK) {
        outcome.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
    } else if (!isFile && (code < 200 || code > 299)) {
        outcome.error = "HTTP status " + std::to_string(code);
    } else {
        outcome.succeed = true;
    }
    if (!outcome.succeed) outcome.data.clear();

    if (headers) curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return outcome;
}

}  // namespace eng
