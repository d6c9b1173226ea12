/*
 * Simulates and draws a pool of short-lived particles set up from a property list or by a particle
 * count. The loading path reads the file, turns its dictionary into fields and finds a texture,
 * and fails if any of these does. Each update first emits what is due, then ages and moves the
 * living, which fill the front of the pool up to particleCount_; draw builds one quad for each of
 * them. Particles remember where the emitter was at their birth, and draw uses that to keep them
 * in place when the node moves.
 */
#include "engine/nodes/ParticleSystem.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Base64.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/PlistReader.h"
#include "engine/base/Random.h"
#include "engine/render/Renderer.h"
#include "engine/sprites/Image.h"
#include "engine/sprites/Texture2D.h"
#include "engine/sprites/TextureCache.h"

namespace eng {

namespace {

// An embedded image larger than this once inflated is refused (a zip bomb, not a sprite).
constexpr size_t kMaxInflatedBytes = 16u << 20;

// The random factor for every variance: a base of 10 with a variance of 3 gives values from 7 to
// 13.
float m11() { return randomFloat(-1.0f, 1.0f); }

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Gzip or zlib data (the header is detected); false when broken or larger than the cap.
bool inflateCapped(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    out.clear();
    if (in.empty()) return false;
    z_stream zs{};
    // 15 is the largest window size, and adding 32 makes zlib tell gzip and zlib headers apart by
    // itself.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    uint8_t chunk[16384];
    int ret = Z_OK;
    while (ret != Z_STREAM_END) {
        zs.next_out = chunk;
        zs.avail_out = sizeof(chunk);
        ret = inflate(&zs, Z_NO_FLUSH);
        if (ret != Z_OK && ret != Z_STREAM_END) break;
        const size_t produced = sizeof(chunk) - zs.avail_out;
        // Tested before appending, so the output never grows past the cap, however small the input
        // was.
        if (out.size() + produced > kMaxInflatedBytes) {
            ret = Z_MEM_ERROR;
            break;
        }
        out.insert(out.end(), chunk, chunk + produced);
        if (ret == Z_OK && produced == 0 && zs.avail_in == 0) {
            ret = Z_DATA_ERROR;  // truncated: nothing more to read and no end
            break;
        }
    }
    inflateEnd(&zs);
    // Partial output is thrown away, so callers see either the whole data or nothing.
    if (ret != Z_STREAM_END) out.clear();
    return ret == Z_STREAM_END;
}

// Values that are missing, of another type or not finite all give the fallback, so no NaN or
// infinity enters the fields read through here.
float num(const ValueMap& d, const char* key, float fallback = 0.0f) {
    auto it = d.find(key);
    // Strings holding numbers are common in hand-edited files.
    if (it == d.end() || !(it->second.isNumber() || it->second.getType() == Value::Type::STRING)) return fallback;
    const float v = it->second.asFloat();
    return std::isfinite(v) ? v : fallback;
}

// A whole-number field (mode, type, GL constant); beyond int range it counts as missing.
int whole(const ValueMap& d, const char* key, int fallback) {
    // The range is tested before the cast, because converting a float outside the range of int is
    // undefined.
    const float v = num(d, key, static_cast<float>(fallback));
    return v > -2147483648.0f && v < 2147483648.0f ? static_cast<int>(v) : fallback;
}

std::string str(const ValueMap& d, const char* key) {
    auto it = d.find(key);
    return it == d.end() || it->second.getType() != Value::Type::STRING ? std::string() : it->second.asString();
}

// A missing component counts as 0, so a colour without its alpha key is fully transparent.
Color4F color(const ValueMap& d, const std::string& prefix) {
    return Color4F(num(d, (prefix + "Red").c_str()), num(d, (prefix + "Green").c_str()),
                   num(d, (prefix + "Blue").c_str()), num(d, (prefix + "Alpha").c_str()));
}

}  // namespace

// The cases are the numeric values of the GL blend constants, as stored in the files: 770 is
// 0x0302, source alpha. An unknown number gives the caller's fallback.
BlendFactor ParticleSystem::blendFactorFromGL(int value, BlendFactor fallback) {
    switch (value) {
        case 0: return BlendFactor::Zero;
        case 1: return BlendFactor::One;
        case 0x0300: return BlendFactor::SrcColor;
        case 0x0301: return BlendFactor::OneMinusSrcColor;
        case 0x0302: return BlendFactor::SrcAlpha;
        case 0x0303: return BlendFactor::OneMinusSrcAlpha;
        case 0x0304: return BlendFactor::DstAlpha;
        case 0x0305: return BlendFactor::OneMinusDstAlpha;
        case 0x0306: return BlendFactor::DstColor;
        case 0x0307: return BlendFactor::OneMinusDstColor;
        default: return fallback;
    }
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    return createAutoreleasedWith<ParticleSystem>(&ParticleSystem::initWithFile, plistFile);
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int numberOfParticles) {
    return createAutoreleasedWith<ParticleSystem>(&ParticleSystem::initWithTotalParticles, numberOfParticles);
}

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() {
    if (texture_) texture_->release();
}

// Allocates the whole pool up front, so emission never allocates. A count outside 1 to
// kMaxParticles makes it fail.
bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
    if (!Node::init()) return false;
    if (numberOfParticles <= 0 || numberOfParticles > kMaxParticles) return false;
    totalParticles_ = numberOfParticles;
    particles_.assign(static_cast<size_t>(numberOfParticles), Particle());
    particleCount_ = 0;
    active_ = true;
    elapsed_ = 0.0f;
    emitCounter_ = 0.0f;
    blendFunc_ = BlendFunc::alphaPremultiplied();
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    FileUtils& files = FileUtils::getInstance();
    const std::string path = files.fullPathForFilename(plistFile);
    if (path.empty()) {
        log("ParticleSystem: \"%s\" not found", plistFile.c_str());
        return false;
    }
    const std::vector<uint8_t> bytes = files.getDataFromFile(path);
    Value root;
    std::string error;
    if (bytes.empty() || !PlistReader::parse(reinterpret_cast<const char*>(bytes.data()), bytes.size(), root, &error) ||
        root.getType() != Value::Type::MAP) {
        log("ParticleSystem: \"%s\" is not a property list%s%s", plistFile.c_str(), error.empty() ? "" : ": ",
            error.c_str());
        return false;
    }
    // The directory keeps its trailing slash, so a texture name can be appended to it directly.
    const size_t slash = path.find_last_of('/');
    return initWithDictionary(root.asValueMap(), slash == std::string::npos ? "" : path.substr(0, slash + 1), path);
}

// Reads the fields first and the texture last; false means the system must not be used, though
// many fields are already set. dirname is where the texture is looked for first, source serves the
// log and the cache key.
bool ParticleSystem::initWithDictionary(const ValueMap& d, const std::string& dirname, const std::string& source) {
    const float maxParticles = num(d, "maxParticles");
    // A missing count reads as 0 and is refused here. A fraction is cut off below: 10.7 gives 10.
    if (!(maxParticles >= 1.0f && maxParticles <= kMaxParticles)) {
        log("ParticleSystem: \"%s\": maxParticles must be 1..%d", source.c_str(), kMaxParticles);
        return false;
    }
    // Must come before the fields are read, since it sets blendFunc_ back to its default.
    if (!initWithTotalParticles(static_cast<int>(maxParticles))) return false;

    // Without the key the system emits until it is stopped.
    duration_ = num(d, "duration", kDurationInfinity);
    blendFunc_.src = blendFactorFromGL(whole(d, "blendFuncSource", 770), BlendFactor::SrcAlpha);
    blendFunc_.dst =
        blendFactorFromGL(whole(d, "blendFuncDestination", 771), BlendFactor::OneMinusSrcAlpha);
    startColor_ = color(d, "startColor");
    startColorVar_ = color(d, "startColorVariance");
    endColor_ = color(d, "finishColor");
    endColorVar_ = color(d, "finishColorVariance");
    startSize_ = num(d, "startParticleSize");
    startSizeVar_ = num(d, "startParticleSizeVariance");
    endSize_ = num(d, "finishParticleSize");
    endSizeVar_ = num(d, "finishParticleSizeVariance");
    // The file's source position is where the node starts.
    setPosition(Vec2(num(d, "sourcePositionx"), num(d, "sourcePositiony")));
    posVar_ = Vec2(num(d, "sourcePositionVariancex"), num(d, "sourcePositionVariancey"));
    startSpin_ = num(d, "rotationStart");
    startSpinVar_ = num(d, "rotationStartVariance");
    endSpin_ = num(d, "rotationEnd");
    endSpinVar_ = num(d, "rotationEndVariance");
    angle_ = num(d, "angle");
    angleVar_ = num(d, "angleVariance");
    const int emitter = whole(d, "emitterType", 0);
    // Only 1 selects the radius mode; any other number falls back to gravity.
    mode_ = emitter == 1 ? Mode::RADIUS : Mode::GRAVITY;
    gravity_ = Vec2(num(d, "gravityx"), num(d, "gravityy"));
    speed_ = num(d, "speed");
    speedVar_ = num(d, "speedVariance");
    radialAccel_ = num(d, "radialAcceleration");
    radialAccelVar_ = num(d, "radialAccelVariance");
    tangentialAccel_ = num(d, "tangentialAcceleration");
    tangentialAccelVar_ = num(d, "tangentialAccelVariance");
    rotationIsDir_ = num(d, "rotationIsDir") != 0.0f;
    // Particles start at the file's maximum radius and end at its minimum, so by default they move
    // inwards.
    startRadius_ = num(d, "maxRadius");
    startRadiusVar_ = num(d, "maxRadiusVariance");
    endRadius_ = num(d, "minRadius");
    endRadiusVar_ = num(d, "minRadiusVariance");
    rotatePerSecond_ = num(d, "rotatePerSecond");
    rotatePerSecondVar_ = num(d, "rotatePerSecondVariance");
    const int positionType = whole(d, "positionType", 0);
    positionType_ = positionType == 1 ? PositionType::RELATIVE
                    : positionType == 2 ? PositionType::GROUPED
                                        : PositionType::FREE;
    // Set before the emission rate, which is derived from it: 100 particles with a lifespan of 2
    // give 50 a second. A lifespan of 0 gives a rate of 0, and update then emits nothing.
    life_ = std::max(0.0f, num(d, "particleLifespan"));
    lifeVar_ = num(d, "particleLifespanVariance");
    // A whole pool's worth over one lifespan: a steady system stays just full.
    emissionRate_ = life_ > 0.0f ? totalParticles_ / life_ : 0.0f;
    // Only exactly -1 flips; a missing key reads as 1 and leaves the texture as it is.
    flipTextureY_ = num(d, "yCoordFlipped", 1.0f) == -1.0f;

    // Texture: the named file next to the list, or through the search paths, or else the
    // embedded gzip+base64 PNG.
    const std::string textureName = str(d, "textureFileName");
    FileUtils& files = FileUtils::getInstance();
    Texture2D* texture = nullptr;
    if (!textureName.empty()) {
        std::string candidate;
        if (!dirname.empty() && !FileUtils::isAbsolutePath(textureName) && files.isFileExist(dirname + textureName))
            candidate = dirname + textureName;
        else if (files.isFileExist(textureName))
            candidate = textureName;
        if (!candidate.empty()) texture = TextureCache::getInstance()->addImage(candidate);
    }
    // Reached also when a named file was found but gave no texture, so the embedded image serves
    // as the fallback for both cases.
    if (!texture) {
        const std::string embedded = str(d, "textureImageData");
        if (!embedded.empty()) {
            // The key joins the list's path and the texture name, so systems made from the same
            // file share one texture and decode it only once.
            const std::string key = source + "#" + (textureName.empty() ? "embedded" : textureName);
            texture = TextureCache::getInstance()->getTextureForKey(key);
            if (!texture) {
                std::vector<uint8_t> packed, png;
                Image image;
                if (!Base64::decode(embedded, packed) || !inflateCapped(packed, png) ||
                    !image.initWithImageData(png.data(), png.size(), source)) {
                    log("ParticleSystem: \"%s\": the embedded texture is broken", source.c_str());
                    return false;
                }
                auto* made = new Texture2D();
                if (!made->initWithImage(image)) {
                    made->release();
                    log("ParticleSystem: \"%s\": the embedded texture is broken", source.c_str());
                    return false;
                }
                TextureCache::getInstance()->addTexture(made, key);
                // The creation reference is given up once the texture is in the cache, and the
                // pointer is then fetched from there.
                made->release();
                texture = TextureCache::getInstance()->getTextureForKey(key);
            }
        }
    }
    if (!texture) {
        log("ParticleSystem: \"%s\": no texture \"%s\"", source.c_str(), textureName.c_str());
        return false;
    }
    setTexture(texture);
    return true;
}

// The system holds one reference to its texture; the destructor gives it back.
void ParticleSystem::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

// Shrinking drops the living particles past the new end at once. The emission rate is left alone:
// a system at 50 a second stays at 50 with a pool of another size.
void ParticleSystem::setTotalParticles(int total) {
    total = std::clamp(total, 0, kMaxParticles);
    totalParticles_ = total;
    particles_.resize(static_cast<size_t>(total));
    particleCount_ = std::min(particleCount_, total);
}

// Setting the count to 0 removes every living particle; the pool keeps its memory, and the slots
// are filled again as new ones are emitted.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0.0f;
    emitCounter_ = 0.0f;
    particleCount_ = 0;
}

// Ends emission only. The living particles play out their time, and update can remove the node
// after the last one.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0.0f;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// The emitter's position in the space where particles should stay put: the world for free ones,
// the parent for relative ones. Grouped particles move with the node, so zero will do.
Vec2 ParticleSystem::currentOrigin() const {
    switch (positionType_) {
        case PositionType::FREE: return convertToWorldSpace(Vec2());
        case PositionType::RELATIVE: return position_;
        case PositionType::GROUPED: break;
    }
    return Vec2();
}

// The living particles are the first particleCount_ slots, so the next free slot is the one right
// after them. A full pool ignores the call.
void ParticleSystem::addParticle() {
    if (particleCount_ >= totalParticles_) return;
    initParticle(particles_[static_cast<size_t>(particleCount_)]);
    ++particleCount_;
}

// Draws the particle's random values and turns each start and end pair into a change per second.
// emitOrigin_ must be current beforehand; update sets it before it emits.
void ParticleSystem::initParticle(Particle& p) {
    p.timeToLive = std::max(0.0f, life_ + lifeVar_ * m11());
    p.pos = sourcePosition_ + Vec2(posVar_.x * m11(), posVar_.y * m11());
    const Color4F start(clamp01(startColor_.r + startColorVar_.r * m11()), clamp01(startColor_.g + startColorVar_.g * m11()),
                        clamp01(startColor_.b + startColorVar_.b * m11()), clamp01(startColor_.a + startColorVar_.a * m11()));
    const Color4F end(clamp01(endColor_.r + endColorVar_.r * m11()), clamp01(endColor_.g + endColorVar_.g * m11()),
                      clamp01(endColor_.b + endColorVar_.b * m11()), clamp01(endColor_.a + endColorVar_.a * m11()));
    // A lifespan of 0 would divide by zero below. 1 stands in for it, and the particle itself goes
    // in the next pass of update.
    const float ttl = p.timeToLive > 0.0f ? p.timeToLive : 1.0f;
    p.color = start;
    // Red going from 0.2 to 1.0 over 2 seconds changes by 0.4 a second.
    p.deltaColor = Color4F((end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl,
                           (end.a - start.a) / ttl);
    const float startSize = std::max(0.0f, startSize_ + startSizeVar_ * m11());
    p.size = startSize;
    // With this marker as the end size, the particle keeps its own random start size for life.
    if (endSize_ == kStartSizeEqualToEndSize) {
        p.deltaSize = 0.0f;
    } else {
        const float endSize = std::max(0.0f, endSize_ + endSizeVar_ * m11());
        p.deltaSize = (endSize - startSize) / ttl;
    }
    const float startSpin = startSpin_ + startSpinVar_ * m11();
    const float endSpin = endSpin_ + endSpinVar_ * m11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / ttl;
    p.startPos = emitOrigin_;
    const float a = degreesToRadians(angle_ + angleVar_ * m11());
    if (mode_ == Mode::GRAVITY) {
        const float s = speed_ + speedVar_ * m11();
        p.dir = Vec2(std::cos(a), std::sin(a)) * s;
        p.radialAccel = radialAccel_ + radialAccelVar_ * m11();
        p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * m11();
        // Negated because draw turns by the negative of rotation: a particle flying at 90 degrees
        // stores -90 and is drawn turned by +90.
        if (rotationIsDir_) p.rotation = -radiansToDegrees(p.dir.angle());
    } else {
        const float startRadius = startRadius_ + startRadiusVar_ * m11();
        const float endRadius =
            endRadius_ == kStartRadiusEqualToEndRadius ? startRadius : endRadius_ + endRadiusVar_ * m11();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) / ttl;
        p.angle = a;
        // Holds radians despite its name, since update adds it to an angle in radians.
        p.degreesPerSecond = degreesToRadians(rotatePerSecond_ + rotatePerSecondVar_ * m11());
    }
}

// Emits before moving, so a new particle is already aged and moved by dt in the frame it appears.
void ParticleSystem::update(float dt) {
    if (dt < 0.0f) dt = 0.0f;
    if (active_ && emissionRate_ > 0.0f) {
        const float rate = 1.0f / emissionRate_;
        // A full pool stops the clock, so time spent waiting does not pile up into a burst once
        // slots come free.
        if (particleCount_ < totalParticles_) emitCounter_ += dt;
        if (emitCounter_ < 0.0f) emitCounter_ = 0.0f;
        const int room = totalParticles_ - particleCount_;
        // Limited to the free room while still a double, so a huge quotient after a long frame
        // cannot overflow the int.
        const int due = static_cast<int>(std::min<double>(room, std::floor(emitCounter_ / rate)));
        // Taken once for the batch: every particle emitted in this frame shares the same origin.
        if (due > 0) emitOrigin_ = currentOrigin();
        for (int i = 0; i < due; ++i) addParticle();
        // The remainder carries over. At 50 a second a particle is due every 0.02 seconds, so a
        // frame of 0.05 emits 2 and leaves 0.01 for the next.
        emitCounter_ -= rate * due;
        elapsed_ += dt;
        if (duration_ != kDurationInfinity && duration_ < elapsed_) stopSystem();
    }

    int i = 0;
    while (i < particleCount_) {
        Particle& p = particles_[static_cast<size_t>(i)];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.0f) {
            // The last living particle takes the dead one's place.
            if (i != particleCount_ - 1) p = particles_[static_cast<size_t>(particleCount_ - 1)];
            --particleCount_;
            // i does not advance, so the particle just moved into this slot is updated in the same
            // pass.
            continue;
        }
        if (mode_ == Mode::GRAVITY) {
            // Right at the centre there is no direction to point in, so the radial and tangential
            // pulls are zero there.
            Vec2 radial = p.pos.x != 0.0f || p.pos.y != 0.0f ? p.pos.normalized() : Vec2();
            // The radial direction turned by 90 degrees: (1, 0) gives (0, 1).
            Vec2 tangential(-radial.y, radial.x);
            radial *= p.radialAccel;
            tangential *= p.tangentialAccel;
            // The velocity changes first and the position then uses the new velocity; swapping the
            // two lines would alter every path.
            p.dir += (radial + tangential + gravity_) * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The position is computed anew from angle and radius, which replaces the start
            // position set at emission. Because of the minus signs, angle 0 lies at (-radius, 0).
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Runs only when emission has ended, the last particle is gone and the node has a parent to be
    // removed from.
    if (!active_ && particleCount_ == 0 && autoRemoveOnFinish_ && parent_) {
        unscheduleUpdate();
        // Alive until the frame ends: the scheduler is still inside this call.
        retain();
        autorelease();
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& transform, uint32_t /*flags*/) {
    if (!renderer || particleCount_ == 0) return;
    // Textures are premultiplied, and so are the vertex colours below: a source factor of
    // source alpha would apply alpha twice.
    BlendFunc blend = blendFunc_;
    if (texture_ && texture_->hasPremultipliedAlpha() && blend.src == BlendFactor::SrcAlpha)
        blend.src = BlendFactor::One;
    const ShaderKind shader = texture_ ? ShaderKind::PositionTextureColor : ShaderKind::PositionColor;
    // Read once for all particles. It must be in the same space as the startPos values, which came
    // from the same function.
    const Vec2 origin = currentOrigin();
    const float nodeAlpha = displayedOpacity_ / 255.0f;
    const float tr = displayedColor_.r / 255.0f, tg = displayedColor_.g / 255.0f, tb = displayedColor_.b / 255.0f;
    // v0 goes to the two lower corners and v1 to the upper ones. Unflipped, the lower edge gets v
    // = 1, because row 0 of the texture is its top.
    const float v0 = flipTextureY_ ? 0.0f : 1.0f, v1 = flipTextureY_ ? 1.0f : 0.0f;
    // Four vertices each make 65532, the most whole quads that 16-bit indices can reach; more
    // particles go out in further batches.
    constexpr int kMaxQuads = 16383;
    for (int start = 0; start < particleCount_; start += kMaxQuads) {
        const int end = std::min(particleCount_, start + kMaxQuads);
        scratch_.clear();
        scratchIndices_.clear();
        for (int i = start; i < end; ++i) {
            const Particle& p = particles_[static_cast<size_t>(i)];
            // Free and relative particles stay where the origin was at their emission.
            const Vec2 center = positionType_ == PositionType::GROUPED ? p.pos : p.pos - (origin - p.startPos);
            // Particle alpha times node opacity; the colour channels are multiplied by the result,
            // which makes them premultiplied.
            const float a = clamp01(p.color.a) * nodeAlpha;
            const Color4B c = Color4F(clamp01(p.color.r) * tr * a, clamp01(p.color.g) * tg * a,
                                      clamp01(p.color.b) * tb * a, a)
                                  .toColor4B();
            const float h = p.size * 0.5f;
            // Rotation is kept in degrees, clockwise when positive, while the formula below turns
            // counterclockwise, hence the minus.
            const float r = -degreesToRadians(p.rotation);
            const float cr = std::cos(r), sr = std::sin(r);
            const Vec2 corners[4] = {Vec2(-h, -h), Vec2(h, -h), Vec2(-h, h), Vec2(h, h)};
            const float us[4] = {0.0f, 1.0f, 0.0f, 1.0f};
            const float vs[4] = {v0, v0, v1, v1};
            // Counts from 0 again in each batch, as the buffers were cleared.
            const uint16_t base = static_cast<uint16_t>(scratch_.size());
            for (int k = 0; k < 4; ++k) {
                Vertex v;
                const Vec2 local(corners[k].x * cr - corners[k].y * sr + center.x,
                                 corners[k].x * sr + corners[k].y * cr + center.y);
                v.position = transform.apply(local);
                v.color = c;
                v.u = us[k];
                v.v = vs[k];
                scratch_.push_back(v);
            }
            // Two triangles that share the edge between corners 1 and 2.
            for (uint16_t idx : {0, 1, 2, 2, 1, 3}) scratchIndices_.push_back(static_cast<uint16_t>(base + idx));
        }
        renderer->addTriangles(texture_, blend, shader, scratch_.data(), static_cast<uint32_t>(scratch_.size()),
                               scratchIndices_.data(), static_cast<uint32_t>(scratchIndices_.size()));
    }
}

}  // namespace eng
