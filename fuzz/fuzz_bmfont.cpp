// BMFont descriptor parser on arbitrary bytes: refuses or accepts, never crashes, and what
// it accepts has glyphs only on pages it knows.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/Log.h"
#include "engine/nodes/BMFontConfiguration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        eng::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;

    std::string error;
    eng::BMFontConfiguration* font =
        eng::BMFontConfiguration::parse(std::string(reinterpret_cast<const char*>(data), size), "", &error);
    if (!font) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (font->getPageFiles().empty() || font->getLineHeight() < 0) std::abort();
    for (uint32_t cp = 0; cp < 256; ++cp) {
        const eng::BMFontConfiguration::Glyph* g = font->getGlyph(cp);
        if (g && (g->page < 0 || static_cast<size_t>(g->page) >= font->getPageFiles().size())) std::abort();
    }
    font->release();
    return 0;
}
