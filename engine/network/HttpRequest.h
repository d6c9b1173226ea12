// HttpRequest: what to fetch and whom to tell. Filled in on the main thread and handed to
// HttpClient::send, which copies what it needs; changing it afterwards affects nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

class HttpResponse;

class HttpRequest : public Ref {
public:
    enum class Type { GET, POST };
    // Runs on the main thread with the finished response (never null).
    using ResponseCallback = std::function<void(HttpResponse*)>;

    static constexpr float kDefaultTimeoutSeconds = 30.0f;
    static constexpr size_t kDefaultMaxBodyBytes = 4u * 1024u * 1024u;

    // Autoreleased.
    static HttpRequest* create();
    bool init() { return true; }

    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }
    // The POST body.
    void setRequestData(const char* data, size_t size) { data_.assign(data, data + size); }
    const std::vector<char>& getRequestData() const { return data_; }
    // Whole header lines, "Name: value".
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::vector<std::string>& getHeaders() const { return headers_; }
    // Limit for the whole exchange, connection included.
    void setTimeoutSeconds(float seconds) { timeoutSeconds_ = seconds; }
    float getTimeoutSeconds() const { return timeoutSeconds_; }
    // A larger body aborts the transfer and fails the request.
    void setMaxBodyBytes(size_t bytes) { maxBodyBytes_ = bytes; }
    size_t getMaxBodyBytes() const { return maxBodyBytes_; }
    void setResponseCallback(ResponseCallback callback) { callback_ = std::move(callback); }
    const ResponseCallback& getResponseCallback() const { return callback_; }
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }

    HttpRequest() = default;

private:
    std::string url_;
    Type type_ = Type::GET;
    std::vector<char> data_;
    std::vector<std::string> headers_;
    float timeoutSeconds_ = kDefaultTimeoutSeconds;
    size_t maxBodyBytes_ = kDefaultMaxBodyBytes;
    ResponseCallback callback_;
    std::string tag_;
};

}  // namespace eng
