/*
 * Creates requests that a caller must retain to keep beyond the autorelease.
 */
#include "engine/network/HttpRequest.h"

namespace eng {

HttpRequest* HttpRequest::create() {
    return createAutoreleased<HttpRequest>();
}

}  // namespace eng
