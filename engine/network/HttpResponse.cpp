/*
 * Keeps the request alive as long as the response by pairing one retain with one release.
 */
#include "engine/network/HttpResponse.h"

namespace eng {

HttpResponse::HttpResponse(HttpRequest* request) : request_(request) {
    if (request_) request_->retain();
}

HttpResponse::~HttpResponse() {
    if (request_) request_->release();
}

}  // namespace eng
