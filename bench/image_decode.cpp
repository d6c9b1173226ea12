// Decoding every PNG of the game's data (or of the folder given) on one thread, as one core of the first load does:
// Image::decode against libpng's own reading of the same bytes (premultiplied the same way).
// The pixels must agree byte for byte, or the benchmark fails. Median of several passes.
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/sprites/Image.h"

namespace {

constexpr int kPasses = 9;

struct File {
    std::string path;
    std::vector<uint8_t> bytes;
};

std::vector<File> pngsUnder(const std::string& folder) {
    std::vector<File> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".png") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files.push_back({entry.path().string(), std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})});
    }
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.path < b.path; });
    return files;
}

// libpng's RGBA, premultiplied with a division; empty on failure.
std::vector<uint8_t> libpngDecode(const File& file) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.bytes.data(), file.bytes.size())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (size_t c = 0; c < 3; ++c) pixels[i + c] = uint8_t((pixels[i + c] * pixels[i + 3] + 127) / 255);
    return pixels;
}

template <typename Decode>
double medianMs(const Decode& decode) {
    std::vector<double> ms;
    for (int pass = 0; pass < kPasses; ++pass) {
        const auto start = std::chrono::steady_clock::now();
        decode();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Another folder's PNGs may be given, to weigh how the generator writes them.
    const std::vector<File> files = pngsUnder(argc > 1 ? argv[1] : DRIFT_DATA_DIR);
    if (files.empty()) {
        std::fprintf(stderr, "image_decode: no PNG under %s\n", argc > 1 ? argv[1] : DRIFT_DATA_DIR);
        return 1;
    }
    double megapixels = 0;
    size_t bytes = 0;
    for (const File& file : files) {
        eng::Image image;
        std::string error;
        if (!image.decode(file.bytes.data(), file.bytes.size(), file.path, error)) {
            std::fprintf(stderr, "image_decode: %s\n", error.c_str());
            return 1;
        }
        if (image.getData() != libpngDecode(file)) {
            std::fprintf(stderr, "image_decode: %s decodes to other pixels than libpng's\n", file.path.c_str());
            return 1;
        }
        megapixels += image.getWidth() * double(image.getHeight()) / 1e6;
        bytes += file.bytes.size();
    }
    std::printf("image_decode: %zu PNGs, %.1f Mpx, %.1f MB, one thread, median of %d passes\n",
                files.size(), megapixels, bytes / 1e6, kPasses);
    std::printf("pixels: identical to libpng's\n");
    const double ours = medianMs([&] {
        std::string error;
        for (const File& file : files) eng::Image().decode(file.bytes.data(), file.bytes.size(), file.path, error);
    });
    const double libpng = medianMs([&] {
        for (const File& file : files) libpngDecode(file);
    });
    std::printf("Image::decode %.1f ms (%.0f Mpx/s), libpng %.1f ms\n", ours, megapixels / ours * 1e3, libpng);
    std::printf("ratio libpng / Image::decode: %.2f\n", libpng / ours);
    return 0;
}
