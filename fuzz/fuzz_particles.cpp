// Particle property lists on arbitrary bytes: any dictionary either makes a system or is
// refused; a made one runs and draws without fault. The texture comes only from the
// embedded image data (no file names reach the file system).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/PlistReader.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/sprites/TextureCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        eng::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;

    eng::Value root;
    if (!eng::PlistReader::parse(reinterpret_cast<const char*>(data), size, root) ||
        root.getType() != eng::Value::Type::MAP)
        return 0;
    eng::ValueMap dict = root.asValueMap();
    dict.erase("textureFileName");
    auto* system = new eng::ParticleSystem();
    if (system->initWithDictionary(dict, "", "fuzz")) {
        if (!system->getTexture()) std::abort();
        eng::Renderer renderer;
        for (float dt : {0.0f, 0.016f, 0.5f, 0.016f}) {
            system->update(dt);
            if (system->getParticleCount() > system->getTotalParticles()) std::abort();
            renderer.beginFrame();
            system->visit(&renderer, eng::AffineTransform::identity(), 0);
        }
    }
    system->release();
    eng::AutoreleasePool::getInstance().clear();
    eng::TextureCache::destroyInstance();
    return 0;
}
