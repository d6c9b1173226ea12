/*
 * Runs the HTTP client against a small loopback server that lives on its own thread and picks a
 * canned answer by request path. A test normally calls fetch, which sends one request and then
 * drives Director frames until the response callback has run, because callbacks are expected on
 * the main thread. The callback copies what it saw into a Result for the test to inspect. Every
 * test gets a new server and a reset Director, and the client is destroyed before the server goes
 * away.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpResponse;

namespace {

// A one-connection-at-a-time HTTP server on 127.0.0.1 that answers by path.
class TinyServer {
public:
    // Binding and listening finish before the thread starts, so a client may connect as soon as
    // the constructor returns; the connection waits in the backlog until run accepts it.
    TinyServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port; getsockname then reads back which one it was.
        addr.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    // The order matters: the flag ends the loop, join waits for the thread, and only then is the
    // listener closed, so the thread never polls a closed descriptor.
    ~TinyServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int port() const { return port_; }
    // Returns a copy under the lock, because the server thread may replace the string while a test
    // reads its own.
    std::string lastRequest() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastRequest_;
    }

private:
    // A hang-up also makes poll return a positive count, so the caller's recv gets to see it. A
    // timeout and a poll error both give false.
    bool waitReadable(int fd, int ms) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }
    // One send may take only part of a large body, so the loop continues from the bytes already
    // sent. MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE could end the
    // whole test process, for instance when the client drops an oversized answer.
    void sendAll(int fd, const std::string& data) {
        size_t sent = 0;
        while (sent < data.size()) {
            ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += size_t(n);
        }
    }
    // Each header in extra must bring its own line ending, as "Location: /ok\r\n" does, because
    // the blank line that ends the headers follows it directly.
    static std::string reply(const std::string& status, const std::string& body, const std::string& extra = "") {
        return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + extra + "\r\n" + body;
    }
    void run() {
        while (!stop_) {
            // Waits in short slices instead of blocking in accept, so an idle server notices stop_
            // within about 20 ms.
            if (!waitReadable(listener_, 20)) continue;
            int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            handle(fd);
            ::close(fd);
        }
    }
    // Collects the headers, then the body, stores the request and answers by path. An early return
    // sends nothing, and run closes the connection.
    void handle(int fd) {
        std::string request;
        char buf[4096];
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        size_t headerEnd = std::string::npos;
        while (headerEnd == std::string::npos && std::chrono::steady_clock::now() < until && !stop_) {
            if (!waitReadable(fd, 20)) continue;
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return;
            request.append(buf, size_t(n));
            // Searches the whole buffer again after each read, since the blank line may be split
            // between two of them.
            headerEnd = request.find("\r\n\r\n");
        }
        if (headerEnd == std::string::npos) return;
        size_t length = 0;
        size_t cl = request.find("Content-Length: ");
        // 16 is the length of "Content-Length: ". A match past headerEnd belongs to the body and
        // is ignored, leaving the length at 0.
        if (cl != std::string::npos && cl < headerEnd) length = std::stoul(request.substr(cl + 16));
        // The first reads may already hold part of the body. The 4 covers the blank-line marker: a
        // 19-byte payload is complete once the buffer holds headerEnd + 23 bytes.
        while (request.size() < headerEnd + 4 + length && waitReadable(fd, 1000)) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, size_t(n));
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Stored before any answer is sent, so a test that has received its answer can already
            // read the request.
            lastRequest_ = request;
        }
        // Takes the text between the first two spaces. In "POST /echo HTTP/1.1" they are at 4 and
        // 10, so this is substr(5, 5), or "/echo".
        const std::string path = request.substr(request.find(' ') + 1, request.find(' ', request.find(' ') + 1) -
                                                                          request.find(' ') - 1);
        if (path == "/ok") {
            sendAll(fd, reply("200 OK", "{\"v\":\"1.2\"}"));
        } else if (path == "/created") {
            sendAll(fd, reply("201 Created", "made"));
        } else if (path == "/empty") {
            sendAll(fd, reply("204 No Content", ""));
        } else if (path == "/echo") {
            sendAll(fd, reply("200 OK", request.substr(headerEnd + 4)));
        } else if (path == "/missing") {
            sendAll(fd, reply("404 Not Found", "no such page"));
        } else if (path == "/error") {
            sendAll(fd, reply("500 Internal Server Error", "oops"));
        } else if (path == "/slow") {
            // Never answers; gives up when the client hangs up or the server stops.
            while (!stop_) {
                // A recv result of 0 or less means the client is gone; bytes that do arrive are
                // thrown away.
                if (waitReadable(fd, 10) && ::recv(fd, buf, sizeof buf, 0) <= 0) break;
            }
        } else if (path == "/big") {
            sendAll(fd, reply("200 OK", std::string(100000, 'x')));
        } else if (path == "/big-unsized") {
            // Without a Content-Length only the close marks the end, so the client cannot judge
            // the size from the headers and has to count what arrives.
            sendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(100000, 'y'));
        } else if (path == "/garbage") {
            sendAll(fd, "\x01\x02 this is not HTTP at all\r\n\r\n\xff\xfe");
        } else if (path == "/half") {
            // Promises 1000 bytes but sends 13 before the connection closes, which makes a
            // truncated transfer.
            sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly a little");
        } else if (path == "/to-ok") {
            sendAll(fd, reply("302 Found", "", "Location: /ok\r\n"));
        } else if (path == "/to-file") {
            sendAll(fd, reply("302 Found", "", "Location: file:///etc/passwd\r\n"));
        } else if (path == "/to-ftp") {
            sendAll(fd, reply("301 Moved", "", "Location: ftp://127.0.0.1/x\r\n"));
        } else if (path == "/loop") {
            // Redirects to itself, so the chain ends only when the client gives up.
            sendAll(fd, reply("302 Found", "", "Location: /loop\r\n"));
        } else {
            sendAll(fd, reply("400 Bad Request", ""));
        }
    }

    int listener_ = -1;
    int port_ = 0;
    // Set by the test's thread and polled by the server's, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::string lastRequest_;
};

// The defaults describe a callback that never ran: done is false and the code is -1, which no HTTP
// answer uses.
struct Result {
    bool done = false;
    bool succeed = false;
    long code = -1;
    std::string body;
    std::string error;
    std::string tag;
    bool onMainThread = false;
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { eng::Director::getInstance()->reset(); }
    // Runs before the fixture's members are destroyed, so the client shuts down while the server
    // is still there.
    void TearDown() override { HttpClient::destroyInstance(); }

    // Sends and runs main-thread frames until the callback ran.
    Result fetch(const std::string& url, float timeout = 5.0f, size_t maxBytes = HttpRequest::kDefaultMaxBodyBytes,
                 HttpRequest* request = nullptr) {
        Result result;
        const std::thread::id mainThread = std::this_thread::get_id();
        // A caller's own request keeps its type, data and headers, but the URL, timeout, size
        // limit, tag and callback are overwritten below.
        if (!request) request = HttpRequest::create();
        request->setUrl(url);
        request->setTimeoutSeconds(timeout);
        request->setMaxBodyBytes(maxBytes);
        request->setTag("t1");
        request->setResponseCallback([&result, mainThread](HttpResponse* response) {
            result.done = true;
            result.succeed = response->isSucceed();
            result.code = response->getResponseCode();
            // Copies the bytes into the Result, so the test does not depend on the response object
            // after the callback.
            result.body.assign(response->getResponseData().begin(), response->getResponseData().end());
            result.error = response->getErrorBuffer();
            result.tag = response->getHttpRequest()->getTag();
            result.onMainThread = std::this_thread::get_id() == mainThread;
        });
        HttpClient::getInstance()->send(request);
        pumpUntil([&] { return result.done; });
        return result;
    }

    // Runs a frame before testing the condition, so a callback delivered in that frame is noticed
    // at once. The limit is in real time, while each frame is told that 1/60 s has passed. Returns
    // false when the time runs out.
    template <class Pred>
    bool pumpUntil(Pred pred, double seconds = 10.0) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            eng::Director::getInstance()->mainLoop(1.0f / 60.0f);
            if (pred()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    TinyServer server;
};

TEST_F(HttpClientTest, SuccessfulAnswersCarryTheirBody) {
    // The /to-ok row expects 200 and the body of /ok, so a followed redirect must report the final
    // answer and not the 302. The 204 row shows that an empty body can still be a success.
    struct Case {
        const char* path;
        long code;
        const char* body;
    } cases[] = {{"/ok", 200, "{\"v\":\"1.2\"}"}, {"/created", 201, "made"}, {"/empty", 204, ""},
                 {"/to-ok", 200, "{\"v\":\"1.2\"}"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Result r = fetch(server.url(c.path));
        ASSERT_TRUE(r.done);
        EXPECT_TRUE(r.succeed) << r.error;
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.tag, "t1");
        EXPECT_TRUE(r.onMainThread);
    }
}

TEST_F(HttpClientTest, FailuresAreNeverEmptySuccesses) {
    // An empty errorPart is found in any string, so those rows require only that some error text
    // exists. The two big rows reach the same limit with and without a declared length.
    struct Case {
        const char* path;
        float timeout;
        size_t maxBytes;
        const char* errorPart;
    } cases[] = {
        {"/missing", 5, HttpRequest::kDefaultMaxBodyBytes, "404"},
        {"/error", 5, HttpRequest::kDefaultMaxBodyBytes, "500"},
        {"/slow", 0.3f, HttpRequest::kDefaultMaxBodyBytes, ""},
        {"/big", 5, 1000, "larger than 1000 bytes"},
        {"/big-unsized", 5, 1000, "larger than 1000 bytes"},
        {"/garbage", 5, HttpRequest::kDefaultMaxBodyBytes, ""},
        {"/half", 5, HttpRequest::kDefaultMaxBodyBytes, ""},
        {"/to-file", 5, HttpRequest::kDefaultMaxBodyBytes, ""},
        {"/to-ftp", 5, HttpRequest::kDefaultMaxBodyBytes, ""},
        {"/loop", 5, HttpRequest::kDefaultMaxBodyBytes, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto start = std::chrono::steady_clock::now();
        Result r = fetch(server.url(c.path), c.timeout, c.maxBytes);
        ASSERT_TRUE(r.done);
        EXPECT_FALSE(r.succeed);
        // Holds even for /missing and /error, whose answers do carry text: a failed response must
        // not hand over its body.
        EXPECT_TRUE(r.body.empty());
        EXPECT_FALSE(r.error.empty());
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
        EXPECT_TRUE(r.onMainThread);
        if (c.timeout < 1) {
            // Applies to the /slow row alone. The bound is loose for busy machines, yet well below
            // the 10 s for which pumpUntil would wait.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        }
    }
}

TEST_F(HttpClientTest, RedirectToAnotherSchemeIsRefusedBeforeReadingIt) {
    Result r = fetch(server.url("/to-file"));
    EXPECT_FALSE(r.succeed);
    // An account file normally has an entry starting with "root:", so finding it would mean the
    // redirect target had been read.
    EXPECT_EQ(r.body.find("root:"), std::string::npos);
}

TEST_F(HttpClientTest, PostSendsBodyAndHeaders) {
    // Built here because fetch would otherwise create a plain request without the type, data and
    // headers under test.
    HttpRequest* request = HttpRequest::create();
    request->setRequestType(HttpRequest::Type::POST);
    const std::string payload = "name=drift&score=12";
    request->setRequestData(payload.data(), payload.size());
    request->setHeaders({"X-Game: drift", "Content-Type: application/x-www-form-urlencoded"});
    Result r = fetch(server.url("/echo"), 5, HttpRequest::kDefaultMaxBodyBytes, request);
    ASSERT_TRUE(r.succeed) << r.error;
    // /echo returns what the server received after the headers, so equality proves that the
    // payload crossed the connection unchanged.
    EXPECT_EQ(r.body, payload);
    std::string seen = server.lastRequest();
    EXPECT_EQ(seen.rfind("POST /echo ", 0), 0u);
    EXPECT_NE(seen.find("X-Game: drift"), std::string::npos);
}

TEST_F(HttpClientTest, InitialSchemes) {
    // The writer below is a temporary, destroyed at the end of its statement, so the file is
    // flushed and closed before the client opens it. A file address is accepted here as the
    // starting URL, though not as a redirect target.
    const std::string path = std::string(DRIFT_BINARY_DIR) + "/http-file-" + std::to_string(::getpid()) + ".json";
    { std::ofstream(path) << "{\"v\":\"2\"}"; }
    Result file = fetch("file://" + path);
    EXPECT_TRUE(file.succeed) << file.error;
    EXPECT_EQ(file.body, "{\"v\":\"2\"}");
    Result missingFile = fetch("file://" + path + ".missing");
    EXPECT_FALSE(missingFile.succeed);
    ::unlink(path.c_str());

    // Unsupported and malformed addresses must still reach the callback with an error text, or the
    // caller would wait forever.
    for (const char* url : {"ftp://127.0.0.1/x", "gopher://127.0.0.1/", "dict://127.0.0.1/", "not a url", ""}) {
        SCOPED_TRACE(url);
        Result r = fetch(url);
        ASSERT_TRUE(r.done);
        EXPECT_FALSE(r.succeed);
        EXPECT_FALSE(r.error.empty());
    }
}

TEST_F(HttpClientTest, ConnectionRefused) {
    int port;
    {
        // Borrows a port that was really assigned, then lets the server's destructor close it, so
        // that nothing is listening there when the request goes out.
        TinyServer other;
        port = other.port();
    }
    Result r = fetch("http://127.0.0.1:" + std::to_string(port) + "/ok", 2);
    ASSERT_TRUE(r.done);
    EXPECT_FALSE(r.succeed);
}

TEST_F(HttpClientTest, RequestsRunInOrderAndTheRequestLivesUntilItsCallback) {
    std::vector<std::string> order;
    // Does not use fetch, which would finish each request before sending the next. All three are
    // queued before the first frame runs, and the failing one in the middle must not disturb the
    // order.
    for (const char* path : {"/ok", "/missing", "/created"}) {
        HttpRequest* request = HttpRequest::create();
        request->setUrl(server.url(path));
        request->setTag(path);
        // Reads the tag through the response, so the request object has to be alive still when its
        // callback runs.
        request->setResponseCallback([&order](HttpResponse* r) { order.push_back(r->getHttpRequest()->getTag()); });
        HttpClient::getInstance()->send(request);
    }
    // The autorelease pool drains every frame; the client keeps the requests alive.
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"/ok", "/missing", "/created"}));
}

TEST_F(HttpClientTest, ShutdownWithRequestsPendingAbortsCleanly) {
    bool called = false;
    for (int i = 0; i < 3; ++i) {
        HttpRequest* request = HttpRequest::create();
        request->setUrl(server.url("/slow"));
        // Far longer than the 3 s allowed below, so a shutdown that waited for the requests to
        // time out would fail the test.
        request->setTimeoutSeconds(30);
        request->setResponseCallback([&called](HttpResponse*) { called = true; });
        HttpClient::getInstance()->send(request);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the first is in flight
    auto start = std::chrono::steady_clock::now();
    HttpClient::destroyInstance();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // The condition is never true, so this just runs frames for 0.1 s, giving any callback left in
    // a queue the chance to show itself.
    pumpUntil([] { return false; }, 0.1);
    EXPECT_FALSE(called);
    // A new client starts afresh.
    Result r = fetch(server.url("/ok"));
    EXPECT_TRUE(r.succeed);
}

}  // namespace
