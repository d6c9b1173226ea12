/*
 * Runs queued transfers on one worker thread and brings their results back to the main thread.
 * send() copies a request into a Job under mutex_; workerLoop() takes jobs in order, calls
 * perform() and passes the result in a Delivery through the scheduler to the request's callback.
 * The reference taken in send() travels with the job and is dropped by Delivery or by the
 * destructor. stopping_ ends both the worker's wait and a running transfer, so the destructor can
 * join before it releases what is left.
 */
#include "engine/network/HttpClient.h"

// The calls go through pointers from dlsym, which curl's type-checking macros cannot wrap.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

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

// libcurl is opened by the worker instead of being linked: with the TLS, Kerberos and LDAP
// libraries it pulls in, linking it cost every launch about 8 ms of loading and relocating
// before main, on the way to the first frame.
#define CURL_FUNCTIONS(X)                                                                                     \
    X(curl_global_init) X(curl_global_cleanup) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_perform)  \
    X(curl_easy_getinfo) X(curl_easy_strerror) X(curl_easy_cleanup) X(curl_slist_append) X(curl_slist_free_all)

struct Curl {
// decltype takes each pointer's type from curl's own declaration, so the table cannot drift from
// the header.
#define CURL_POINTER(name) decltype(&::name) name = nullptr;
    CURL_FUNCTIONS(CURL_POINTER)
#undef CURL_POINTER
};

// Opened once per process and kept open (each client starts and ends libcurl's global state
// itself); null when it cannot be, with the reason in why.
const Curl* curlLibrary(std::string& why) {
    static std::string error;
    // A static local is initialised once even with several threads calling, and a failure is
    // remembered too: later calls return null with the same reason and do not retry.
    static const Curl* loaded = []() -> const Curl* {
        const char* const name = "libcurl.so.4";  // the soname of every libcurl 7 and 8
        // RTLD_NOW resolves symbols here, so an unresolved one fails the open instead of a later
        // call; RTLD_LOCAL keeps the library's symbols out of the global scope.
        void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* reason = dlerror();
            error = std::string("cannot open ") + name + " (" + (reason ? reason : "unknown reason") + ")";
            return nullptr;
        }
        static Curl functions;
#define CURL_LOOKUP(symbol)                                                                   \
    functions.symbol = reinterpret_cast<decltype(functions.symbol)>(dlsym(library, #symbol)); \
    if (!functions.symbol) {                                                                  \
        error = std::string(name) + " has no " #symbol;                                       \
        return nullptr;                                                                       \
    }
        // One missing function makes the whole lookup return null, so callers need not test single
        // pointers.
        CURL_FUNCTIONS(CURL_LOOKUP)
#undef CURL_LOOKUP
        return &functions;
    }();
    why = error;
    return loaded;
}

struct Transfer {
    std::vector<char>* data;
    size_t maxBytes;
    bool tooLarge;
    const std::atomic<bool>* stopping;
};

// Appends a chunk unless it would pass the cap: with maxBytes 10 and 8 bytes held, a chunk of 4
// makes 12 and is refused whole.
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

// A nonzero return makes libcurl abort the transfer, which lets the destructor's join finish
// without waiting for the timeout.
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
    // libcurl is opened here, on the first request, not at process start. Not on the worker:
    // a process ending while the worker was inside curl_global_init crashed in OpenSSL's
    // locks, which the exit had already torn down.
    std::string why;
    const Curl* lib = curlLibrary(why);
    // Paired with the curl_global_cleanup in the destructor, which runs only if this succeeded.
    curlStarted_ = lib && lib->curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (lib && !curlStarted_) why = "libcurl did not start";
    if (!curlStarted_) log("HttpClient: %s; every request fails", why.c_str());
    // Started even when libcurl is unavailable, so that requests still get a failure response
    // through their callbacks. It comes last because the worker reads curlStarted_ without a lock.
    worker_ = std::thread([this] { workerLoop(); });
}

HttpClient::~HttpClient() {
    {
        // Set under the mutex so that the worker cannot test its wait condition, miss the change
        // and then sleep through the notification.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    // After the join no other thread uses the queues, so no lock is needed here.
    for (Job& job : queue_) job.request->release();
    for (Job& job : abandoned_) job.request->release();
    queue_.clear();
    abandoned_.clear();
    std::string why;
    if (curlStarted_) curlLibrary(why)->curl_global_cleanup();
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
    // The negated test catches NaN as well as zero and negative values.
    if (!(seconds > 0.0f)) seconds = HttpRequest::kDefaultTimeoutSeconds;
    job.timeoutMs = long(seconds * 1000.0f);
    // 0.0004 seconds truncates to 0 ms, which libcurl would take as no time limit, so it becomes
    // 1.
    if (job.timeoutMs < 1) job.timeoutMs = 1;
    job.maxBodyBytes = request->getMaxBodyBytes();
    // Must come before the push: once queued, the job may be finished and its reference given up.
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
            // Jobs still queued stay there for the destructor to release.
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        Outcome outcome = perform(job);
        // The result is thrown away on shutdown; the job is parked so that its request is released
        // by the destructor and not on this thread.
        if (stopping_) {
            std::lock_guard<std::mutex> lock(mutex_);
            abandoned_.push_back(std::move(job));
            return;
        }
        // A shared pointer keeps the closure copyable, as std::function requires, while the
        // request reference is released just once.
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
    const Curl* lib = curlLibrary(outcome.error);
    // Keeps the reason from curlLibrary() if there is one; the fallback text covers a library that
    // opened but failed to initialise.
    if (!curlStarted_) {
        if (outcome.error.empty()) outcome.error = "libcurl did not start";
        return outcome;
    }
    CURL* curl = lib->curl_easy_init();
    if (!curl) {
        outcome.error = "cannot start a transfer";
        return outcome;
    }
    // Zeroed so that an empty first byte later shows that libcurl wrote no message.
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    Transfer transfer{&outcome.data, job.maxBodyBytes, false, &stopping_};
    curl_slist* headers = nullptr;
    for (const std::string& line : job.headers) headers = lib->curl_slist_append(headers, line.c_str());

    lib->curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    lib->curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Leaves out file, so that a server cannot redirect a request to a local file.
    lib->curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib->curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib->curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Keeps libcurl from using signals for timeouts, which would not suit a process with several
    // threads.
    lib->curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, job.timeoutMs);
    lib->curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, job.timeoutMs);
    // Refuses early when the size is known in advance; writeBody() enforces the cap for bodies
    // whose size is not announced.
    lib->curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(job.maxBodyBytes));
    lib->curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    lib->curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    lib->curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // libcurl calls the progress function only when this is 0; without it a shutdown could not
    // interrupt the transfer.
    lib->curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib->curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    lib->curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    if (headers) lib->curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (job.post) {
        lib->curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The explicit size lets the body contain zero bytes. libcurl does not copy POSTFIELDS, so
        // job.body must stay unchanged until the transfer ends.
        lib->curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(job.body.size()));
        // An empty vector may return a null pointer, which would make libcurl ask its read
        // callback for the body.
        lib->curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.body.empty() ? "" : job.body.data());
    }

    CURLcode result = lib->curl_easy_perform(curl);
    long code = 0;
    lib->curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    const char* scheme = nullptr;
    lib->curl_easy_getinfo(curl, CURLINFO_SCHEME, &scheme);
    // A file transfer has no HTTP status and leaves code at 0, so it must skip the 200 to 299
    // check.
    const bool isFile = scheme && (std::string(scheme) == "FILE" || std::string(scheme) == "file");
    outcome.code = code;

    // Tested first, because an abort by writeBody() would otherwise be reported as a plain write
    // error.
    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        outcome.error = "response larger than " + std::to_string(job.maxBodyBytes) + " bytes";
    } else if (result != CURLE_OK) {
        outcome.error = errorBuffer[0] ? errorBuffer : lib->curl_easy_strerror(result);
    } else if (!isFile && (code < 200 || code > 299)) {
        outcome.error = "HTTP status " + std::to_string(code);
    } else {
        outcome.succeed = true;
    }
    // A failure carries no partial or error body: a 404 keeps code 404 and its error text, but
    // data is empty.
    if (!outcome.succeed) outcome.data.clear();

    // The handle refers to this list without copying it, so it is freed only after the transfer.
    if (headers) lib->curl_slist_free_all(headers);
    lib->curl_easy_cleanup(curl);
    return outcome;
}

}  // namespace eng
