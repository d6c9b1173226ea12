// Property-list reader on arbitrary bytes. Anything it accepts must also survive the
// writer: writing, reading back and writing again gives the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/PlistReader.h"
#include "engine/base/PlistWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        eng::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;

    eng::Value first;
    if (!eng::PlistReader::parse(reinterpret_cast<const char*>(data), size, first)) return 0;
    // The reporting entry point must agree with the silent one.
    if (eng::PlistReader::readData(reinterpret_cast<const char*>(data), size).isNull()) std::abort();

    std::string text;
    if (!eng::PlistWriter::write(first, text)) std::abort();
    eng::Value second;
    std::string error;
    if (!eng::PlistReader::parse(text.data(), text.size(), second, &error)) std::abort();
    std::string again;
    if (!eng::PlistWriter::write(second, again) || again != text) std::abort();
    return 0;
}
