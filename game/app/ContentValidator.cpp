/*
 * Checks a data folder against what the game will ask of it, loading the content through the
 * engine's and the level loader's own readers and gathering one text line per problem. report
 * calls run, which points the file search at the folder, empties the frame cache and starts the
 * checks in a fixed order: launch sheets, the frame checks that depend on them, then level files,
 * which load further sheets. Level files are flattened into a list of nodes with parent indexes,
 * and the checks for required nodes, tags and sprites walk that list. The problem list, counters,
 * sheet memo and scratch scene are shared and reset by run.
 */
#include "game/app/ContentValidator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <rapidjson/document.h>

#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/nodes/BMFontConfiguration.h"
#include "engine/nodes/FontCache.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/sprites/Texture2D.h"
#include "engine/sprites/TextureCache.h"
#include "game/app/ContentNames.h"
#include "game/app/SonoAudioEngine.h"
#include "game/garage/DataShared.h"
#include "game/levels/LHArray.h"
#include "game/levels/LHAsset.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHPlistReader.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHSprite.h"
#include "game/levels/LHUtils.h"
#include "game/levels/nodes/LHShape.h"
#include "game/run/CarObject.h"

namespace {

using Kind = ContentNames::Kind;
using TreeNode = ContentValidator::TreeNode;

// The scratch scenes are set up with this size, and checkScene compares each scene's device and
// "designResolution" with it. The messages there spell the numbers out, so they have to change
// together with it.
const eng::Size kDesign(750, 1334);
// Limits how many assets deep collectTree follows "assetFile". An asset that contains itself is
// expanded eight times and then stays a leaf, which ends the recursion.
constexpr int kMaxAssetDepth = 8;

std::string quote(const std::string& s) { return "\"" + s + "\""; }

bool endsWith(const std::string& s, const std::string& end) {
    // The length test has to come first: the sizes are unsigned, so the subtraction would wrap
    // around for a text shorter than the ending.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Keeps empty parts: "a//b" gives "a", "" and "b", and an empty text gives one empty part. The
// result thus has at least one element, which lets checkRequired read parts[0] without a test.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(sep, start);
        // When no separator is left, at is npos and the length exceeds what remains, so substr
        // takes the rest of the text.
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The sheet's frame list beside its image, as the level loader composes it.
std::string plistForImage(const std::string& imagePath) {
    // A dot counts as the start of an extension just when it comes after the last slash:
    // "res/a.png" becomes "res/a.plist", while "res.hd/a" becomes "res.hd/a.plist" and not
    // "res.plist".
    size_t dot = imagePath.find_last_of('.');
    size_t slash = imagePath.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return imagePath + ".plist";
    return imagePath.substr(0, dot) + ".plist";
}

// Goes through the same path helper as the sprite checks, so a launch sheet and a level sprite
// that names it with the same folder share one entry in sheets_ and are loaded and counted once.
std::string sheetImage(int n) {
    return LHUtils::getImagePathWithFilename("SpriteSheet" + std::to_string(n) + ".png", "res/", "hd");
}

const std::string& nodeType(LHDictionary* d) { return d->stringForKey("nodeType"); }
const std::string& nodeName(LHDictionary* d) { return d->stringForKey("name"); }

// A node without a "tags" array gives an empty list, so a tag test on it is simply false.
std::vector<std::string> tagsOf(LHDictionary* d) {
    std::vector<std::string> tags;
    if (LHArray* a = d->arrayForKey("tags"))
        for (size_t i = 0; i < a->count(); ++i) tags.push_back(a->stringAtIndex(i));
    return tags;
}

// Builds the whole tag list per call, which is why checkTaggedNode, with its many tests on one
// node, fetches the list once itself.
bool hasTag(LHDictionary* d, const std::string& tag) {
    std::vector<std::string> tags = tagsOf(d);
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// Falls back to the uuid for a nameless node, so that the message still leads to one node in the
// file.
std::string describe(LHDictionary* d) {
    const std::string& name = nodeName(d);
    return "node " + quote(name.empty() ? d->stringForKey("uuid") : name);
}

// A negative ancestor stands for the file's root, which everything lies under. The walk starts at
// the parent, so a node is not its own descendant. With parents {-1, 0, 1}, node 2 reaches 1 and
// then 0, so it descends from 0. It ends because collectTree gives a parent a lower index than its
// children.
bool isDescendant(const std::vector<TreeNode>& tree, int node, int ancestor) {
    if (ancestor < 0) return true;
    for (int p = tree[node].parent; p >= 0; p = tree[p].parent)
        if (p == ancestor) return true;
    return false;
}

// The text completes checkRequired's sentence "node ... is not ...". Kind::Any leaves the switch
// by its break and takes the final return.
const char* kindText(Kind kind) {
    switch (kind) {
        case Kind::Sprite: return "an LHSprite with a \"spriteName\"";
        case Kind::Sized: return "a node with a non-zero \"size\"";
        case Kind::Camera: return "an active LHCamera";
        case Kind::Transparent: return "authored with \"alpha\" 0";
        case Kind::Any: break;
    }
    return "a node";
}

// Judges the authored dictionary and not a loaded node, so it also works where the loader could
// not load the file.
bool hasKind(LHDictionary* d, Kind kind) {
    switch (kind) {
        case Kind::Any: return true;
        case Kind::Sprite: return nodeType(d) == "LHSprite" && !d->stringForKey("spriteName").empty();
        case Kind::Sized: {
            eng::Size s = d->sizeForKey("size");
            return s.width > 0 && s.height > 0;
        }
        // The type alone is not enough: a camera whose "activeCamera" is off does not meet the
        // requirement.
        case Kind::Camera: return nodeType(d) == "LHCamera" && d->boolForKey("activeCamera");
        // The key must be present as well as 0, so that a node without "alpha" is not taken for a
        // transparent one, whatever floatForKey gives for an absent key.
        case Kind::Transparent: return d->hasKey("alpha") && d->floatForKey("alpha") == 0.0f;
    }
    return false;
}

// GravityInfo keys present on the node.
bool gravityInfoHas(LHDictionary* d, const std::vector<std::string>& keys) {
    // Tests that the keys are there, not what they hold. A true result also proves that
    // "userPropertyInfo" is a dictionary, and checkTaggedNode relies on that when it reads "Force"
    // through it without a null test.
    if (d->stringForKey("userPropertyName") != "GravityInfo") return false;
    LHDictionary* info = d->dictForKey("userPropertyInfo");
    if (!info) return false;
    for (const std::string& k : keys)
        if (!info->hasKey(k)) return false;
    return true;
}

// A polygon for Box2D: 3-8 vertices at least 1.6 pt apart, positive signed area as written.
std::string polygonFault(const std::vector<eng::Vec2>& points) {
    // Returns the first fault found, or an empty string for a polygon that passes. The count is
    // tested first, so the loops below work on at most eight points.
    if (points.size() < 3 || points.size() > 8) return std::to_string(points.size()) + " vertices (3-8 allowed)";
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = i + 1; j < points.size(); ++j) {
            // Squared distances are compared, which saves the root: the limit is 1.6 * 1.6 = 2.56,
            // so (0,0) and (1,1) are too close at 2, while (0,0) and (2,0) pass at 4.
            float dx = points[i].x - points[j].x, dy = points[i].y - points[j].y;
            if (dx * dx + dy * dy < 1.6f * 1.6f) return "vertices closer than 1.6 pt";
        }
    double area = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const eng::Vec2& a = points[i];
        const eng::Vec2& b = points[(i + 1) % points.size()];
        // Sums the cross products of neighbouring points, which gives twice the signed area. The
        // points (0,0), (4,0), (0,3) give 0 + 12 + 0 = 12; the same points in reverse order give
        // -12 and are refused.
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    // Written as a negated comparison so that NaN fails too, along with zero for points on one
    // line and negative values for the opposite winding.
    if (!(area > 0)) return "signed area not positive";
    return std::string();
}

// Sheet bodies store a point as text, so each value goes through pointFromString.
std::vector<eng::Vec2> pointsOf(const eng::ValueVector& v) {
    std::vector<eng::Vec2> points;
    for (const eng::Value& p : v) points.push_back(LHUtils::pointFromString(p.asString()));
    return points;
}

// A null array gives no points, which polygonFault then reports as "0 vertices" instead of the
// caller having to test for it.
std::vector<eng::Vec2> pointsOf(LHArray* a) {
    std::vector<eng::Vec2> points;
    for (size_t i = 0; a && i < a->count(); ++i) points.push_back(a->pointAtIndex(i));
    return points;
}

// Looks a key up without inserting it or throwing. The pointer leads into the map, so it is good
// just as long as the map lives and is not changed.
const eng::Value* member(const eng::ValueMap& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// Decodes UTF-8 leniently (a bad byte counts as one code point of its own value).
std::vector<uint32_t> codePoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        // The lead byte tells how many continuation bytes follow. For the two bytes C3 A9, extra
        // is 1, the mask 0x3F >> 1 = 0x1F leaves 3, and (3 << 6) | 0x29 gives 0xE9.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        size_t j = 1;
        // Stops at the end of the text when a sequence is cut short. j starts at 1 and counts the
        // bytes used, so the outer loop moves on by at least one byte.
        for (; j <= static_cast<size_t>(extra) && i + j < s.size(); ++j) cp = (cp << 6) | (s[i + j] & 0x3F);
        out.push_back(cp);
        i += j;
    }
    return out;
}

std::string hexCode(uint32_t cp) {
    char buffer[16];
    // Pads to four digits, as in U+00E9; larger values take more, as in U+1F600. Eight digits, the
    // prefix and the end mark still fit the buffer.
    std::snprintf(buffer, sizeof buffer, "U+%04X", cp);
    return buffer;
}

// The container a sound's last extension names, by its first bytes.
bool containerMatches(const std::string& file, const std::vector<uint8_t>& b) {
    // Compares bytes at an offset. The size is checked before memcmp, so a file too short for the
    // mark counts as a mismatch and is not read past its end.
    auto starts = [&](const char* magic, size_t at = 0) {
        size_t n = std::strlen(magic);
        return b.size() >= at + n && std::memcmp(b.data() + at, magic, n) == 0;
    };
    if (endsWith(file, ".ogg")) return starts("OggS");
    if (endsWith(file, ".caf")) return starts("caff");
    // RIFF is a wrapper shared by several formats, so the format name at byte 8 has to agree as
    // well.
    if (endsWith(file, ".wav")) return starts("RIFF") && starts("WAVE", 8);
    // An MP3 begins with an ID3 tag or directly with a frame, whose first eleven bits are set:
    // 0xFF, then a byte whose top three bits are ones. FF FB passes, since FB & E0 = E0.
    if (endsWith(file, ".mp3")) return starts("ID3") || (b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0);
    // An extension without a rule here passes; whether the file plays is left to the decoding in
    // checkSounds.
    return true;
}

}  // namespace

ContentValidator::ContentValidator(std::string dataDir) : dataDir_(std::move(dataDir)) {
    // The folder gets a closing slash for use as a search path. An empty name stays empty, since a
    // lone slash would turn it into the root of the file system.
    if (!dataDir_.empty() && dataDir_.back() != '/') dataDir_ += '/';
}

ContentValidator::~ContentValidator() {
    // scratch_ comes from new in run, so this object holds one reference and has to give it back.
    // It is null when run did not get as far as making the scene.
    if (scratch_) scratch_->release();
}

void ContentValidator::problem(const std::string& where, const std::string& what) {
    std::string line = where + ": " + what;
    // A line that is already present is dropped, so callers may report the same fault for each
    // node that shows it. The others keep the order in which they were found.
    if (std::find(problems_.begin(), problems_.end(), line) == problems_.end()) problems_.push_back(line);
}

// Returns 0 when the problem list is empty and 1 otherwise, which fits a process exit status. The
// totals come from the counters the checks raised during run.
int ContentValidator::report(FILE* out) {
    run();
    for (const std::string& line : problems_) std::fprintf(out, "%s\n", line.c_str());
    std::fprintf(out, "validate: %zu problem%s in %s (%zu files, %zu frames, %zu text keys in %d languages)\n",
                 problems_.size(), problems_.size() == 1 ? "" : "s", dataDir_.c_str(), files_, frames_, keys_,
                 DataShared::kLanguageCount);
    std::fflush(out);
    return problems_.empty() ? 0 : 1;
}

size_t ContentValidator::run() {
    // Everything gathered is reset first, so run can be called again on the same object. sheets_
    // in particular holds pointers into frame lists that an earlier run obtained.
    problems_.clear();
    sheets_.clear();
    files_ = frames_ = keys_ = 0;
    sawTrain_ = scenePlacesRacers_ = false;
    eng::FileUtils& files = eng::FileUtils::getInstance();
    // The caller's search paths are kept here and put back on both ways out of this method.
    savedSearchPaths_ = files.getSearchPaths();
    // With the data folder as the sole search path, a file that exists in some other folder cannot
    // hide its absence from this one.
    files.setSearchPaths({dataDir_});
    // Path lookups remembered under the old search paths would answer for the wrong folder. The
    // same purge follows at the end, after the paths are restored.
    files.purgeCachedEntries();
    // Without the folder, each later check would add its own "missing" lines, so the run ends with
    // this one problem.
    if (!files.isDirectoryExist(dataDir_)) {
        problem(dataDir_, "the data folder does not exist");
        files.setSearchPaths(savedSearchPaths_);
        return problems_.size();
    }
    // The frame checks must see only the sheets this run caches.
    eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
    // A new scene per run keeps asset data read for an earlier run out of this one. sheetFrames
    // and collectTree load through it.
    if (scratch_) scratch_->release();
    scratch_ = new LHScene();
    scratch_->initWithDesignSize(kDesign, "res/validate.lhplist");

    // Sheets cached at launch first, so the frame checks see only what the game has cached
    // by then; level files may load the other sheets afterwards.
    checkSheets();
    checkCodeFrames();
    checkCarFrames();
    checkLevelFiles();
    checkTexts();
    checkFonts();
    checkSounds();
    checkParticles();
    checkSkeletons();
    checkTextures();
    checkOtherFiles();

    // Lets go of what the later checks left in the autorelease pool. checkScene and checkAsset
    // empty it themselves at the end of a file they have gone through.
    eng::AutoreleasePool::getInstance().clear();
    files.setSearchPaths(savedSearchPaths_);
    files.purgeCachedEntries();
    return problems_.size();
}

// --- Loader messages ---

void ContentValidator::startCapture() {
    // Must be paired with endCapture. If no temporary file can be made, the loader's messages go
    // to stderr and endCapture returns no lines.
    capture_ = std::tmpfile();
    LHUtils::setMessageOutput(capture_ ? capture_ : stderr);
}

std::vector<std::string> ContentValidator::endCapture() {
    // The loader is taken off the file before the file is closed below, so that it holds no closed
    // stream.
    LHUtils::setMessageOutput(nullptr);
    std::vector<std::string> lines;
    if (!capture_) return lines;
    // The stream was just written to; it has to be repositioned before it may be read, and reading
    // has to start at its beginning.
    std::rewind(capture_);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, capture_)) > 0) text.append(buffer, n);
    std::fclose(capture_);
    capture_ = nullptr;
    const std::vector<std::string> known = ContentNames::nodeTypes();
    // Keeps lines that contain "ERROR" anywhere, and lines that begin with the unknown-type text
    // if their type is not in nodeTypes(). Other loader chatter is dropped.
    for (const std::string& line : split(text, '\n')) {
        if (line.find("ERROR") != std::string::npos) lines.push_back(line);
        const std::string unknown = "UNKNOWN NODE TYPE ";
        if (line.rfind(unknown, 0) == 0) {
            // Types of the level format the loader does not build yet are not content faults.
            std::string type = line.substr(unknown.size());
            if (std::find(known.begin(), known.end(), type) == known.end()) lines.push_back(line);
        }
    }
    return lines;
}

// --- Sheets and frames ---

const eng::ValueMap* ContentValidator::sheetFrames(const std::string& imagePath) {
    // Failures are remembered as null as well, so a sheet that many sprites name is loaded,
    // counted and reported once. Callers can take null to mean that the problem is already in the
    // list.
    auto it = sheets_.find(imagePath);
    if (it != sheets_.end()) return it->second;
    const eng::ValueMap* frames = nullptr;
    // The level loader's own path: texture, frame list and editor bodies.
    LHSprite::cacheSpriteFramesInfo(imagePath, scratch_);
    const std::string plist = plistForImage(imagePath);
    // This reads the list the call above has just cached, so the order matters. The result points
    // into that list and is not a copy.
    if (const eng::ValueMap* list = eng::SpriteFrameCache::getInstance()->getValueMapForFile(plist)) {
        const eng::Value* f = member(*list, "frames");
        if (f && f->getType() == eng::Value::Type::MAP) frames = &f->asValueMap();
    }
    sheets_[imagePath] = frames;
    ++files_;
    if (!frames) {
        // Picks the nearest cause: no image, then no frame list, and finally both present but not
        // loading together.
        if (!eng::FileUtils::getInstance().isFileExist(imagePath)) problem(imagePath, "missing");
        else if (!eng::FileUtils::getInstance().isFileExist(plist)) problem(plist, "missing");
        else problem(plist, "does not load as a sprite sheet with its texture " + imagePath);
    } else {
        checkSheetBodies(plist, *frames);
    }
    return frames;
}

// Null covers a sheet that failed, a frame that is not in it, and a frame without a "body"
// dictionary. Callers treat these alike as "no body"; the first two are reported by sheetFrames
// and checkSprite.
const eng::ValueMap* ContentValidator::sheetBody(const std::string& imagePath, const std::string& frame) {
    const eng::ValueMap* frames = sheetFrames(imagePath);
    if (!frames) return nullptr;
    const eng::Value* entry = member(*frames, frame);
    if (!entry || entry->getType() != eng::Value::Type::MAP) return nullptr;
    const eng::Value* body = member(entry->asValueMap(), "body");
    return body && body->getType() == eng::Value::Type::MAP ? &body->asValueMap() : nullptr;
}

void ContentValidator::checkSheetBodies(const std::string& sheet, const eng::ValueMap& frames) {
    std::vector<std::string> names;
    for (const auto& f : frames) names.push_back(f.first);
    // Sorted so that the order of the report does not hang on the iteration order of the map.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const eng::Value& entry = frames.at(name);
        if (entry.getType() != eng::Value::Type::MAP) continue;
        const eng::Value* body = member(entry.asValueMap(), "body");
        // A frame without a body is valid here; a body becomes necessary through the tags that
        // checkTaggedNode looks at.
        if (!body || body->getType() != eng::Value::Type::MAP) continue;
        const eng::Value* shapes = member(body->asValueMap(), "shapes");
        if (!shapes || shapes->getType() != eng::Value::Type::VECTOR) {
            problem(sheet, "frame " + quote(name) + " has a body without \"shapes\"");
            continue;
        }
        for (const eng::Value& shape : shapes->asValueVector()) {
            if (shape.getType() != eng::Value::Type::MAP) continue;
            const eng::ValueMap& s = shape.asValueMap();
            // "points" holds a list of polygons, each tested on its own. A shape that has "points"
            // is judged by them even if it also has a "radius".
            if (const eng::Value* polygons = member(s, "points")) {
                for (const eng::Value& polygon : polygons->asValueVector()) {
                    std::string fault = polygonFault(pointsOf(polygon.asValueVector()));
                    if (!fault.empty()) problem(sheet, "frame " + quote(name) + " body polygon: " + fault);
                }
            } else if (const eng::Value* radius = member(s, "radius")) {
                if (!(radius->asFloat() > 0)) problem(sheet, "frame " + quote(name) + " body circle radius not positive");
            } else {
                problem(sheet, "frame " + quote(name) + " body shape has neither \"points\" nor \"radius\"");
            }
        }
    }
}

void ContentValidator::checkSheets() {
    // The returned frames are not needed: the call is made to fill the frame cache, which
    // checkCodeFrames and checkCarFrames search afterwards, and to report sheets that fail.
    for (int n : ContentNames::cachedSheets()) sheetFrames(sheetImage(n));
}

// Gathers the names first, from the tables and from the game classes that own them, then looks
// each one up in the frame cache as checkSheets left it.
void ContentValidator::checkCodeFrames() {
    std::vector<std::string> names = ContentNames::codeFrames();
    for (const std::string& frame : CarObject::effectFrames()) names.push_back(frame);
    // The selected car's scenery frames, from the loader's own table. One of car 14's is
    // drawn at random: ask until both have come up.
    for (const char* authored : {"exdliss-2_0000_Layer-97", "exdliss-2_0021_Layer-86", "exdliss-3_0050_Layer-28"}) {
        for (int car = 1; car <= ContentNames::kCarCount; ++car) {
            // If the two frames were equally likely, 64 draws would miss one of them about once in
            // 2^63 runs. Repeats are dropped by the search below, and an empty answer adds no
            // name.
            for (int attempt = 0; attempt < 64; ++attempt) {
                std::string frame = LHSprite::frameForSelectedCar(authored, car);
                if (!frame.empty() && std::find(names.begin(), names.end(), frame) == names.end())
                    names.push_back(frame);
            }
        }
    }
    // Where a frame missing from the cached sheets does sit, for the message.
    std::map<std::string, std::string> lateHome;
    for (int n : ContentNames::lateSheets()) {
        // The list is read straight from the file. Going through sheetFrames would put these
        // sheets into the frame cache, and the frames looked up below would then be found there.
        eng::ValueMap list = eng::FileUtils::getInstance().getValueMapFromFile(plistForImage(sheetImage(n)));
        // emplace keeps the first entry, so a frame that sits in two late sheets is reported with
        // the earlier one.
        if (const eng::Value* f = member(list, "frames"))
            for (const auto& entry : f->asValueMap()) lateHome.emplace(entry.first, plistForImage(sheetImage(n)));
    }
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    for (const std::string& name : names) {
        ++frames_;
        if (cache->findSpriteFrame(name)) continue;
        auto home = lateHome.find(name);
        problem("frame " + quote(name), home == lateHome.end()
                                            ? std::string("in no sprite sheet cached at launch")
                                            : "only in " + home->second + ", which is not cached at launch");
    }
}

void ContentValidator::checkCarFrames() {
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    const std::string colorFile = ContentNames::colorCarsFile();
    ++files_;
    eng::ValueMap colors;
    // After a missing file the map stays empty, and the loop below uses that to skip the colour
    // test, so that one line is reported and not one per car and skin.
    if (!eng::FileUtils::getInstance().isFileExist(colorFile)) problem(colorFile, "missing");
    else colors = eng::FileUtils::getInstance().getValueMapFromFile(colorFile);
    // Cars and skins are both numbered from 1, and the upper bounds are included.
    for (int car = 1; car <= ContentNames::kCarCount; ++car) {
        for (int skin = 1; skin <= ContentNames::skinCount(car); ++skin) {
            for (const std::string& name : ContentNames::carFrames(car, skin)) {
                ++frames_;
                if (!cache->findSpriteFrame(name)) problem("frame " + quote(name), "in no sprite sheet cached at launch");
            }
            if (colors.empty()) continue;
            const std::string key = ContentNames::colorKey(car, skin);
            const eng::Value* rgb = member(colors, key);
            // The type is tested before the size, so asValueVector is called just on a list. [255,
            // 128] fails here for its length; [0, 0, 300] fails on the range below.
            bool ok = rgb && rgb->getType() == eng::Value::Type::VECTOR && rgb->asValueVector().size() == 3;
            if (ok)
                for (const eng::Value& c : rgb->asValueVector())
                    ok = ok && c.isNumber() && c.asInt() >= 0 && c.asInt() <= 255;
            if (!ok) problem(colorFile, "no [r, g, b] entry (0-255) for " + quote(key));
        }
    }
}

// --- Level files ---

void ContentValidator::collectTree(LHDictionary* container, int parent, const std::string& root, int depth,
                                   std::vector<TreeNode>& tree) {
    // Appends a node before its children, so a parent has a lower index than they do. Parents are
    // stored as indexes because the vector may move its elements as it grows.
    LHArray* children = container ? container->arrayForKey("children") : nullptr;
    for (size_t i = 0; children && i < children->count(); ++i) {
        LHDictionary* d = children->dictAtIndex(i);
        if (!d) continue;
        // A node takes over the branch of its container until a UI or game-world node starts a new
        // one. In an asset without such a node the branch stays empty.
        std::string branch = root;
        if (nodeType(d) == "LHUINode") branch = "ui";
        if (nodeType(d) == "LHGameWorldNode") branch = "world";
        tree.push_back({d, parent, branch});
        const int self = static_cast<int>(tree.size()) - 1;
        const std::string& assetFile = d->stringForKey("assetFile");
        // The contents of a referenced asset are hung under the asset node as though written
        // there, and children authored on that node itself are not walked. If the asset cannot be
        // read or lies too deep, the node stays in the tree without children.
        if (nodeType(d) == "LHAsset" && !assetFile.empty()) {
            LHDictionary* info = depth < kMaxAssetDepth ? scratch_->assetInfoForFile(assetFile) : nullptr;
            if (info) collectTree(info, self, branch, depth + 1, tree);
        } else {
            // The depth is passed on unchanged, since it counts nested assets; plain nesting ends
            // where the file ends.
            collectTree(d, self, branch, depth, tree);
        }
    }
}

void ContentValidator::checkLevelFiles() {
    // Scenes go first because checkScene sets scenePlacesRacers_, which checkAsset reads for the
    // race maps. The late sheets follow by number, so one that no level sprite names is checked
    // too.
    for (const auto& scene : ContentNames::sceneFiles()) checkScene(scene.name);
    for (int n : ContentNames::lateSheets()) sheetFrames(sheetImage(n));
    for (const auto& asset : ContentNames::assets()) checkAsset(asset.name, asset.onUINode);
    // The flag is gathered over the "W1S" assets: a single train in one of them is enough, which
    // is why the test has to wait until they have all been through checkAsset.
    if (!sawTrain_) problem("res/W1S*.lhasset.plist", "no node tagged \"TRAIN\" in any terrain piece");
}

void ContentValidator::checkScene(const std::string& path) {
    ++files_;
    eng::FileUtils& files = eng::FileUtils::getInstance();
    // An empty result means the file was not found. The full path is needed again below, where the
    // file is read without the loader.
    const std::string fullPath = files.fullPathForFilename(path);
    if (fullPath.empty()) {
        problem(path, "missing");
        return;
    }
    startCapture();
    // The file is loaded by the game's loader for its messages and its nodes, and then read a
    // second time as a plain dictionary, since the checks need the keys as authored.
    LHScene* scene = LHScene::createWithContentOfFile(path);
    for (const std::string& line : endCapture()) problem(path, "loader: " + line.substr(line.find_first_not_of('\n')));
    if (!scene) {
        problem(path, "the level loader cannot load it");
        return;
    }
    eng::RefPtr<LHDictionary> root = LHPlistReader::dictionaryFromFile(fullPath);
    if (!root) return;
    // Devices: a 750 × 1334 entry of ratio 1; a design resolution of the same size.
    bool device = false;
    // Goes on after a match, so if several devices have the design size, the ratio of each is
    // tested.
    if (LHArray* devices = root->arrayForKey("devices"))
        for (size_t i = 0; i < devices->count(); ++i)
            if (LHDictionary* d = devices->dictAtIndex(i))
                if (d->sizeForKey("size") == kDesign) {
                    device = true;
                    if (d->floatForKey("ratio") != 1.0f) problem(path, "the 750x1334 device's \"ratio\" is not 1");
                }
    if (!device) problem(path, "no device of \"size\" {750, 1334}");
    if (root->sizeForKey("designResolution") != kDesign) problem(path, "\"designResolution\" is not {750, 1334}");
    checkTracedFixtures(path, root.get());

    std::vector<TreeNode> tree;
    collectTree(root.get(), -1, "", 0, tree);
    checkLevelTree(path, tree);
    checkRequired(path, tree, scene);
    // Both start nodes must be in the game world of this scene. If they are, checkAsset no longer
    // asks each "MapMP" asset for its own pair.
    if (path == "res/SceneGameMP.lhplist") {
        bool p1 = false, p2 = false;
        for (const TreeNode& n : tree) {
            p1 = p1 || (n.root == "world" && nodeName(n.dict) == "StartPlayer1");
            p2 = p2 || (n.root == "world" && nodeName(n.dict) == "StartPlayer2");
        }
        scenePlacesRacers_ = p1 && p2;
    }
    // The scene is no longer used here; emptying the pool now keeps the loaded levels from piling
    // up over the run.
    eng::AutoreleasePool::getInstance().clear();
}

void ContentValidator::checkAsset(const std::string& name, bool onUINode) {
    ++files_;
    const std::string assetFile = name + ".lhasset";
    const std::string path = "res/" + assetFile + ".plist";
    if (!eng::FileUtils::getInstance().isFileExist(path)) {
        problem(path, "missing");
        return;
    }
    // Loaded the way the game makes one during play: onto the game world of a level scene
    // (where bodies and joints are made), or onto its UI node for a popup.
    LHScene* scene = new LHScene();
    scene->initWithDesignSize(kDesign, "res/validate.lhplist");
    // The scene itself is the fallback, should the root node wanted below not be made.
    eng::Node* host = scene;
    for (const char* type : {"LHGameWorldNode", "LHUINode"}) {
        eng::RefPtr<LHDictionary> info = LHDictionary::create();
        info->setString("nodeType", type);
        info->setString("name", type);
        eng::Node* root = LHNodeProtocol::createLHNodeWithDictionary(info.get(), scene);
        // Both roots are made, but one becomes the host. For an asset that is not a popup,
        // onUINode is false, so the game-world node matches with false == false.
        if (root && (std::strcmp(type, "LHUINode") == 0) == onUINode) host = root;
    }
    startCapture();
    LHAsset* asset = LHAsset::createWithName(assetFile, assetFile, host);
    for (const std::string& line : endCapture()) problem(path, "loader: " + line.substr(line.find_first_not_of('\n')));
    // A returned asset is not proof enough: it also has to have been attached to a parent. The
    // same pair of tests guards the later uses of asset.
    if (!asset || !asset->getParent()) problem(path, "the level loader cannot load it");
    LHDictionary* root = scene->assetInfoForFile(assetFile);
    if (root) {
        checkTracedFixtures(path, root);
        std::vector<TreeNode> tree;
        collectTree(root, -1, "", 0, tree);
        checkLevelTree(path, tree);
        // Passes null if the asset did not load, which turns off the test for nodes the loader
        // left out. Otherwise one failed load would bring a line for each required node.
        checkRequired(path, tree, asset && asset->getParent() ? asset : nullptr);

        // Gives the first node of that name in file order. Nodes inside nested assets are in the
        // tree too, so they can answer.
        auto named = [&](const std::string& n) -> LHDictionary* {
            for (const TreeNode& t : tree)
                if (nodeName(t.dict) == n) return t.dict;
            return nullptr;
        };
        // Counts nodes and not tags: the break leaves after the first hit, so a node tagged both
        // "COIN" and "COINL" counts once.
        auto countTagged = [&](std::initializer_list<const char*> tags) {
            size_t count = 0;
            for (const TreeNode& t : tree)
                for (const char* tag : tags)
                    if (hasTag(t.dict, tag)) {
                        ++count;
                        break;
                    }
            return count;
        };
        if (name.rfind("W1S", 0) == 0 && countTagged({"TRAIN"}) > 0) sawTrain_ = true;
        if (LHDictionary* nodeData = named("NodeData"))
            if (nodeType(nodeData) != "LHNode") problem(path, "\"NodeData\" is a " + nodeType(nodeData) + ", not an LHNode");
        // The run enlarges the piece's extent and looks for the car's offset inside it.
        eng::Node* extent = asset && asset->getParent() ? asset->getChildNodeWithName("NodeData") : nullptr;
        if (extent && extent->getParent()) {
            // As the terrain stream does before anything reads it (ObjectTerrain).
            const eng::Size size = extent->getContentSize();
            // The box below must be taken after this change. An extent of 1000 x 800 becomes 1130
            // x 840, so a start point near the right or upper edge is judged against the enlarged
            // area.
            extent->setContentSize(eng::Size(size.width * 1.13f, size.height * 1.05f));
            const eng::Rect box = extent->getBoundingBox();
            // The box lies in the space of the node's parent, so its origin can be compared with
            // the piece's origin just when the asset is that parent. One point of deviation is
            // allowed.
            if (extent->getParent() == asset && (std::fabs(box.origin.x) > 1 || std::fabs(box.origin.y) > 1))
                problem(path, "\"NodeData\" does not start at the piece's origin (anchor it bottom-left there)");
            eng::Node* start = asset->getChildNodeWithName("Start1");
            if (start && start->getParent()) {
                // "Start1" may have another parent than "NodeData", so its position goes through
                // world space into the space in which the box is measured.
                eng::Vec2 p = extent->getParent()->convertToNodeSpace(
                    start->getParent()->convertToWorldSpace(start->getPosition()));
                if (!box.containsPoint(p)) problem(path, "\"Start1\" lies outside the extent of \"NodeData\"");
            }
        }
        if (name == "T1" && countTagged({"COIN", "COINL"}) < 50)
            problem(path, "has " + std::to_string(countTagged({"COIN", "COINL"})) + " coins; the tutorial needs 50");
        if (name == "T2") {
            if (LHDictionary* train = named("train1")) {
                bool a3 = false;
                // Searches the animations of "train1" by name; a train without an "animations"
                // array leaves a3 false and is reported as lacking it.
                if (LHArray* animations = train->arrayForKey("animations"))
                    for (size_t i = 0; i < animations->count(); ++i)
                        if (LHDictionary* a = animations->dictAtIndex(i)) a3 = a3 || a->stringForKey("name") == "a3";
                if (!a3) problem(path, "\"train1\" has no animation \"a3\"");
                if (nodeType(train) == "LHSprite" && !hasTag(train, "ANI"))
                    problem(path, "sprite \"train1\" is not tagged \"ANI\", so its animations are not read");
            }
        }
        if (name.rfind("Car-", 0) == 0) {
            if (LHDictionary* car = named("MainCar")) {
                if (!hasTag(car, "CAR")) problem(path, "\"MainCar\" is not tagged \"CAR\"");
                LHDictionary* physics = car->dictForKey("nodePhysics");
                // Type 2 is a dynamic body in Box2D. A car without physics data and one with a
                // static or kinematic body give the same message.
                if (!physics || physics->intForKey("type") != 2) problem(path, "\"MainCar\" has no dynamic body");
            }
            if (name == "Car-33") {
                LHDictionary* trailer = named("bCar");
                if (trailer && !trailer->dictForKey("nodePhysics")) problem(path, "\"bCar\" has no body");
                // A negative parent means the node sits at the top level of the asset. Joints
                // placed inside another node are not objected to.
                for (const TreeNode& t : tree)
                    if (t.parent < 0 && endsWith(nodeType(t.dict), "Joint"))
                        problem(path, describe(t.dict) + " is a joint directly under the asset, which is removed "
                                                         "once \"MainCar\" is taken out");
            }
        }
        if (name.rfind("Poli-", 0) == 0) {
            bool chaser = false;
            // The two tags and the class have to meet on one node; spread over several nodes they
            // do not count.
            for (const TreeNode& t : tree)
                chaser = chaser || (hasTag(t.dict, "FOLCK") && hasTag(t.dict, "PCRASH") &&
                                    t.dict->stringForKey("subclassNodeType") == "ObjectFlock");
            if (!chaser) problem(path, "no ObjectFlock sprite tagged both \"FOLCK\" and \"PCRASH\"");
        }
        if (name.rfind("MapMP", 0) == 0) {
            // The number starts after the five letters of "MapMP", so "MapMP12" gives 12. It
            // decides whether the racing or the coin rules apply.
            const int map = std::atoi(name.c_str() + 5);
            if (!scenePlacesRacers_)
                for (const char* start : {"StartPlayer1", "StartPlayer2"})
                    if (!named(start)) problem(path, std::string("no node \"") + start + "\" (nor in res/SceneGameMP.lhplist)");
            if (ContentNames::isRacingMap(map)) {
                for (int n = 1; n <= 5; ++n) {
                    LHDictionary* cp = named("CPOINT" + std::to_string(n));
                    // Tests the tag of those checkpoints that exist; one that is absent is passed
                    // over here.
                    if (cp && !hasTag(cp, "CPOINT")) problem(path, describe(cp) + " is not tagged \"CPOINT\"");
                }
            } else if (countTagged({"COIN", "COINL"}) == 0) {
                problem(path, "a coin map without coins tagged \"COIN\" or \"COINL\"");
            }
        }
    } else {
        problem(path, "does not read as a level file");
    }
    // The scene was made with new and is given back by hand. That has to come after the last use
    // of the asset, the tree and the root dictionary.
    scene->release();
    eng::AutoreleasePool::getInstance().clear();
}

void ContentValidator::checkRequired(const std::string& file, const std::vector<TreeNode>& tree,
                                     eng::Node* loaded) {
    const ContentNames::LevelFile* expected = nullptr;
    // The tables are built on the first call and kept, as this runs once per level file. They also
    // have to outlive the loops, because expected points into them.
    static const std::vector<ContentNames::LevelFile> scenes = ContentNames::sceneFiles();
    static const std::vector<ContentNames::LevelFile> assets = ContentNames::assets();
    for (const auto& s : scenes)
        if (s.name == file) expected = &s;
    for (const auto& a : assets)
        if ("res/" + a.name + ".lhasset.plist" == file) expected = &a;
    if (!expected) return;
    for (const ContentNames::Required& required : expected->nodes) {
        std::vector<std::string> parts = split(required.path, '/');
        // current holds the nodes that match the path so far, and -1 stands for the file's root.
        // An empty list means that the path leads nowhere.
        std::vector<int> current = {-1};
        size_t first = 0;
        // "@ui" and "@world" pick nodes by type, not by name, and use up the first part. In a file
        // without such a node the list is empty and the path is reported.
        if (parts[0] == "@ui" || parts[0] == "@world") {
            const std::string type = parts[0] == "@ui" ? "LHUINode" : "LHGameWorldNode";
            current.clear();
            for (size_t i = 0; i < tree.size(); ++i)
                if (nodeType(tree[i].dict) == type) current.push_back(static_cast<int>(i));
            first = 1;
        }
        // A part matches at any depth below the previous one, and namesakes are carried along.
        // Take Panel (0), Box (1, in 0), Button (2, in 1) and a top-level Button (3):
        // "Panel/Button" goes from {-1} to {0} to {2}.
        for (size_t p = first; p < parts.size() && !current.empty(); ++p) {
            std::vector<int> next;
            for (size_t i = 0; i < tree.size(); ++i) {
                if (nodeName(tree[i].dict) != parts[p]) continue;
                for (int c : current)
                    if (isDescendant(tree, static_cast<int>(i), c)) {
                        next.push_back(static_cast<int>(i));
                        // One matching ancestor is enough, and stopping here keeps a node from
                        // being listed twice when it lies under two candidates.
                        break;
                    }
            }
            current = next;
        }
        if (current.empty()) {
            problem(file, "no node " + quote(required.path));
            continue;
        }
        int match = -1;
        // With several namesakes, one of the required kind satisfies the rule; the first such node
        // is used for the test below.
        for (int i : current)
            if (match < 0 && i >= 0 && hasKind(tree[i].dict, required.kind)) match = i;
        if (match < 0) {
            problem(file, "node " + quote(required.path) + " is not " + kindText(required.kind));
            continue;
        }
        // Where the loader builds every node on the way, the loaded tree must hold it too.
        bool buildable = loaded != nullptr;
        // Climbs from the match to the top. One ancestor that the registry does not list as a
        // plain node turns the test off, since its absence from the loaded scene is then to be
        // expected.
        for (int i = match; i >= 0 && buildable; i = tree[i].parent) {
            const LHNodeTypeRegistry::Entry* entry = LHNodeTypeRegistry::find(nodeType(tree[i].dict));
            buildable = entry && entry->kind == LHNodeTypeRegistry::Kind::Node;
        }
        const std::string& uuid = tree[match].dict->stringForKey("uuid");
        LHNodeProtocol* root = loaded ? LHNodeProtocol::LHGetNodeProtocol(loaded) : nullptr;
        // The search goes by uuid because names may repeat. A node without a uuid cannot be looked
        // up this way and is left out.
        if (buildable && root && !uuid.empty() && !root->getChildNodeWithUUID(uuid))
            problem(file, "node " + quote(required.path) + " is in the file, but the level loader does not build it");
    }
    for (const std::string& tag : expected->tags) {
        bool found = false;
        // A tag may sit anywhere in the file, nested assets included; unlike the paths above it is
        // not tied to a branch.
        for (const TreeNode& t : tree) found = found || hasTag(t.dict, tag);
        if (!found) problem(file, "no node tagged " + quote(tag));
    }
}

void ContentValidator::checkLevelTree(const std::string& file, const std::vector<TreeNode>& tree) {
    static const std::vector<std::string> types = ContentNames::nodeTypes();
    // The race scene has no custom-node hook and the garage's answers only "ObjectFlock":
    // game node classes in what they load would come out as plain nodes.
    const bool race = file.find("MapMP") != std::string::npos || file == "res/SceneGameMP.lhplist" ||
                      file == "res/BG3.lhasset.plist";
    const bool garage = file == "res/SceneCar.lhplist";
    for (size_t i = 0; i < tree.size(); ++i) {
        LHDictionary* d = tree[i].dict;
        const std::string& type = nodeType(d);
        const std::string& subclass = d->stringForKey("subclassNodeType");
        // The subclass is compared by name per scene: a race file may hold neither class, while
        // the garage scene rules out just "ObjectGravity".
        if ((race && (subclass == "ObjectFlock" || subclass == "ObjectGravity")) ||
            (garage && subclass == "ObjectGravity"))
            problem(file, describe(d) + " is an " + subclass + ", which this scene cannot make");
        if (std::find(types.begin(), types.end(), type) == types.end())
            problem(file, describe(d) + " has an unknown \"nodeType\" " + quote(type));
        if (type == "LHSprite") checkSprite(file, d);
        if (type == "LHTexturedShape" && d->hasKey("relativeImagePath")) {
            const std::string image = LHShape::texturePath(d->stringForKey("relativeImagePath"), "hd");
            // addImage goes through the engine's cache, so a texture that many shapes share does
            // not have to be decoded for each of them.
            if (!eng::TextureCache::getInstance()->addImage(image))
                problem(file, describe(d) + " names the texture " + image + ", which cannot be loaded");
        }
        if (type == "LHAsset" && !d->stringForKey("assetFile").empty() &&
            !scratch_->assetInfoForFile(d->stringForKey("assetFile")))
            problem(file, describe(d) + " names the asset " + quote(d->stringForKey("assetFile")) +
                              ", which cannot be read");
        if (LHDictionary* physics = d->dictForKey("nodePhysics")) {
            // An absent "shape" counts as 6, the body taken from the sprite sheet, just as in
            // checkTaggedNode. Shape 5 is the traced one and needs a uuid for its polygons.
            const int shape = physics->hasKey("shape") ? physics->intForKey("shape") : 6;
            if (shape == 5 && physics->stringForKey("fixtureUUID").empty())
                problem(file, describe(d) + " has a traced body without \"fixtureUUID\"");
        }
        checkTaggedNode(file, tree, i);
        // Cameras and parallaxes look their node up by uuid while the level runs; one that
        // is not in the file is never found, and the view or the layers stand still.
        const std::string& followed = d->stringForKey("followedNodeUUID");
        if ((type == "LHCamera" || type == "LHParallax") && !followed.empty()) {
            bool found = false;
            for (const TreeNode& t : tree) found = found || t.dict->stringForKey("uuid") == followed;
            if (!found)
                problem(file, describe(d) + " follows the uuid " + quote(followed) + ", which no node of the file has");
        }
        // Frame animations switch the sprite to frames of its own sheet.
        LHArray* animations = type == "LHSprite" ? d->arrayForKey("animations") : nullptr;
        for (size_t a = 0; animations && a < animations->count(); ++a) {
            LHDictionary* animation = animations->dictAtIndex(a);
            LHDictionary* properties = animation ? animation->dictForKey("properties") : nullptr;
            if (!properties) continue;
            const std::string imagePath = LHUtils::getImagePathWithFilename(
                d->stringForKey("imageFileName"), d->stringForKey("relativeImagePath"), "hd");
            const eng::ValueMap* frames = sheetFrames(imagePath);
            for (const std::string& key : properties->allKeys()) {
                LHDictionary* property = properties->dictForKey(key);
                LHArray* keys = property ? property->arrayForKey("Frames") : nullptr;
                // A null frames means the sheet failed and is already reported, so its animations
                // are passed over and do not add a line per key.
                for (size_t k = 0; keys && frames && k < keys->count(); ++k) {
                    LHDictionary* frame = keys->dictAtIndex(k);
                    // Entries without "spriteSheetName" do not switch the picture, so there is no
                    // frame to look up.
                    if (!frame || !frame->hasKey("spriteSheetName")) continue;
                    const std::string& name = frame->stringForKey("spriteSheetName");
                    if (!member(*frames, name))
                        problem(file, describe(d) + " animation " + quote(animation->stringForKey("name")) +
                                          " shows the frame " + quote(name) + ", which is not in " + plistForImage(imagePath));
                }
            }
        }
    }
}

void ContentValidator::checkSprite(const std::string& file, LHDictionary* node) {
    const std::string& image = node->stringForKey("imageFileName");
    if (image.empty()) {
        problem(file, "sprite " + quote(nodeName(node)) + " has no \"imageFileName\"");
        return;
    }
    // Returns before the image path is worked out, so this sheet is not loaded on behalf of such a
    // sprite.
    if (image == "SpriteSheet11.png") {
        problem(file, "sprite " + quote(nodeName(node)) + " uses SpriteSheet11.png, whose sprites are never made");
        return;
    }
    const std::string imagePath = LHUtils::getImagePathWithFilename(image, node->stringForKey("relativeImagePath"), "hd");
    // Without a "spriteName" the sprite shows the whole image, so the texture has to load but no
    // frame list is needed.
    if (!node->hasKey("spriteName")) {
        if (!eng::TextureCache::getInstance()->addImage(imagePath))
            problem(file, "sprite " + quote(nodeName(node)) + " names the image " + imagePath + ", which cannot be loaded");
        return;
    }
    const std::string& frame = node->stringForKey("spriteName");
    const eng::ValueMap* frames = sheetFrames(imagePath);
    // Null frames mean that sheetFrames has reported the sheet itself, so the sprites on it stay
    // silent.
    if (frames && !member(*frames, frame))
        problem(file, "sprite " + quote(nodeName(node)) + " uses the frame " + quote(frame) + ", which is not in " +
                          plistForImage(imagePath));
}

void ContentValidator::checkTaggedNode(const std::string& file, const std::vector<TreeNode>& tree, size_t index) {
    LHDictionary* d = tree[index].dict;
    const std::vector<std::string> tags = tagsOf(d);
    auto tagged = [&](const char* t) { return std::find(tags.begin(), tags.end(), t) != tags.end(); };
    const std::string imagePath = LHUtils::getImagePathWithFilename(d->stringForKey("imageFileName"),
                                                                    d->stringForKey("relativeImagePath"), "hd");
    const std::string& frame = d->stringForKey("spriteName");
    // Whether the node gets a body, and whether any of its fixtures is a sensor.
    auto body = [&](bool& sensor) {
        sensor = false;
        LHDictionary* physics = d->dictForKey("nodePhysics");
        if (!physics) return false;
        const int shape = physics->hasKey("shape") ? physics->intForKey("shape") : 6;
        // Shape 6 takes the body stored with the sprite's frame in its sheet, so a node that is
        // not a sprite, or whose frame has none, gets no body in spite of its "nodePhysics".
        if (shape == 6) {
            const eng::ValueMap* b = nodeType(d) == "LHSprite" ? sheetBody(imagePath, frame) : nullptr;
            if (!b) return false;
            if (const eng::Value* shapes = member(*b, "shapes"))
                for (const eng::Value& s : shapes->asValueVector())
                    if (s.getType() == eng::Value::Type::MAP)
                        if (const eng::Value* sn = member(s.asValueMap(), "sensor")) sensor = sensor || sn->asBool();
            return true;
        }
        // Other shapes are described on the node itself, and there a single "genericFixture"
        // answers for the sensor setting.
        if (LHDictionary* fixture = physics->dictForKey("genericFixture")) sensor = fixture->boolForKey("sensor");
        return true;
    };
    const std::string who = describe(d);

    if (tagged("COIN") || tagged("COINL")) {
        // Coins always take the sheet's body for their authored frame.
        const eng::ValueMap* b = nodeType(d) == "LHSprite" ? sheetBody(imagePath, frame) : nullptr;
        if (!b) {
            problem(file, "coin " + who + ": its frame " + quote(frame) + " has no body in " + plistForImage(imagePath));
        } else {
            const eng::Value* type = member(*b, "type");
            // These faults are filed under the sheet and not the level, so a coin frame used in
            // many levels gives one line.
            if (!type || type->asInt() != 2) problem(plistForImage(imagePath), "coin frame " + quote(frame) + " body is not dynamic (\"type\" 2)");
            const eng::Value* shapes = member(*b, "shapes");
            const eng::ValueVector* list = shapes && shapes->getType() == eng::Value::Type::VECTOR ? &shapes->asValueVector() : nullptr;
            if (!list || list->empty() || list->front().getType() != eng::Value::Type::MAP) {
                problem(plistForImage(imagePath), "coin frame " + quote(frame) + " body has no fixture");
            } else {
                const eng::Value* r = member(list->front().asValueMap(), "restitution");
                // Decimal values do not survive conversion exactly, so a difference of up to 1e-6
                // counts as 0.007. Just the first fixture is held to it; the sensor test below
                // covers the whole list.
                if (!r || std::fabs(r->asDouble() - 0.007) > 1e-6)
                    problem(plistForImage(imagePath),
                            "coin frame " + quote(frame) + " first fixture's \"restitution\" is not 0.007 (the magnet ignores it)");
                for (const eng::Value& s : *list)
                    if (s.getType() == eng::Value::Type::MAP)
                        if (const eng::Value* sn = member(s.asValueMap(), "sensor"))
                            if (sn->asBool()) problem(plistForImage(imagePath), "coin frame " + quote(frame) + " has a sensor fixture");
            }
        }
    }
    bool sensor = false;
    for (const char* t : {"SHILD", "MAGNET", "StartAn4", "BUTTONDOOR", "CPOINT", "CRASH", "PCRASH", "TRAIN", "CUNT1",
                          "CUNT4", "TILE", "GLASS1", "GLASS2"}) {
        // The first tag in this list that the node carries is used in the message. The body
        // belongs to the node and not to the tag, so one test is enough and the break ends the
        // loop.
        if (!tagged(t)) continue;
        if (!body(sensor)) problem(file, who + " tagged " + quote(t) + " has no body");
        else if (sensor) problem(file, who + " tagged " + quote(t) + " has a sensor fixture (its contacts never reach the rules)");
        break;
    }
    // A car that is also tagged "FOLCK" is left to the next block, which applies other rules to
    // it.
    if (tagged("CCAR") && !tagged("FOLCK") && !body(sensor)) problem(file, "traffic car " + who + " has no body");
    if (tagged("FOLCK")) {
        if (nodeType(d) != "LHSprite" || d->stringForKey("subclassNodeType") != "ObjectFlock")
            problem(file, who + " tagged \"FOLCK\" is not an LHSprite of subclass \"ObjectFlock\"");
        // Comes first because the else branch reads "Force" through "userPropertyInfo" without a
        // null test. Both limits, 2 and 6, are allowed.
        if (!gravityInfoHas(d, {"Force"})) {
            problem(file, who + " tagged \"FOLCK\" has no GravityInfo \"Force\"");
        } else {
            int force = d->dictForKey("userPropertyInfo")->intForKey("Force");
            if (force < 2 || force > 6) problem(file, who + " police level (GravityInfo \"Force\") " + std::to_string(force) + " is not 2-6");
        }
        if (tagged("PATH")) {
            bool child = false;
            // Direct children count, whatever their name or type. Parents are stored as int, hence
            // the cast of the index.
            for (size_t j = 0; j < tree.size(); ++j) child = child || tree[j].parent == static_cast<int>(index);
            if (!child) problem(file, "patrol " + who + " tagged \"PATH\" has no waypoint child");
        }
    }
    if (tagged("BIRD") && nodeType(d) != "LHSprite") problem(file, "bird " + who + " is not an LHSprite");
    if (tagged("BUTTONDOOR")) {
        const int parent = tree[index].parent;
        for (const char* door : {"DOOR1", "DOOR2"}) {
            bool ok = false;
            // The joints have to be siblings of the button, which equal parent indexes show. For a
            // button at the top level, parent is -1 and the joints must be at the top level too.
            for (const TreeNode& t : tree)
                ok = ok || (t.parent == parent && nodeName(t.dict) == door && nodeType(t.dict) == "LHPrismaticJoint");
            if (!ok) problem(file, "door button " + who + ": its parent has no LHPrismaticJoint " + quote(door));
        }
    }
    if (d->stringForKey("subclassNodeType") == "ObjectGravity") {
        eng::Size s = d->sizeForKey("size");
        if (nodeType(d) != "LHNode" || !(s.width > 0 && s.height > 0))
            problem(file, "gravity object " + who + " is not an LHNode with a \"size\"");
        if (!gravityInfoHas(d, {"XValue", "YValue"})) problem(file, "gravity object " + who + " has no GravityInfo \"XValue\"/\"YValue\"");
    }
    if (tagged("GRAVITYNODE") && !gravityInfoHas(d, {"Force", "XValue", "YValue"}))
        problem(file, who + " tagged \"GRAVITYNODE\" has no GravityInfo \"Force\"/\"XValue\"/\"YValue\"");
    if (nodeName(d) == "PoliceH" && nodeType(d) != "LHNode") problem(file, "\"PoliceH\" is not an LHNode");
}

void ContentValidator::checkTracedFixtures(const std::string& file, LHDictionary* root) {
    LHDictionary* traced = root->dictForKey("tracedFixtures");
    if (!traced) return;
    // The dictionary maps a uuid to a list of polygons, and each is held to the same limits as the
    // bodies in the sheets. An inner entry that is not a list comes out as a polygon with 0
    // vertices.
    for (const std::string& uuid : traced->allKeys()) {
        LHArray* polygons = traced->arrayForKey(uuid);
        for (size_t i = 0; polygons && i < polygons->count(); ++i) {
            std::string fault = polygonFault(pointsOf(polygons->arrayAtIndex(i)));
            if (!fault.empty()) problem(file, "traced fixture " + quote(uuid) + " polygon: " + fault);
        }
    }
}

// --- Texts, fonts ---

void ContentValidator::checkTexts() {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    const std::vector<std::string> keys = ContentNames::textKeys();
    keys_ = keys.size();
    eng::ValueMap english;
    // English has id 1 and has to be read first, because the later languages are compared with its
    // texts.
    for (int id = 1; id <= DataShared::kLanguageCount; ++id) {
        const DataShared::Language* lang = DataShared::language(id);
        // Read as DataShared::updateLangFile reads it: an array whose first element is the texts.
        ++files_;
        const std::string strings = lang->stringsFile;
        if (!files.isFileExist(strings)) {
            problem(strings, "missing");
        } else {
            eng::ValueVector root = files.getValueVectorFromFile(strings);
            if (root.empty() || root[0].getType() != eng::Value::Type::MAP) {
                problem(strings, "is not an array whose first element is a dictionary of texts");
            } else {
                const eng::ValueMap& texts = root[0].asValueMap();
                size_t sameAsEnglish = 0, compared = 0;
                for (const std::string& key : keys) {
                    const eng::Value* text = member(texts, key);
                    if (!text) {
                        problem(strings, "no text " + quote(key));
                    } else if (text->getType() != eng::Value::Type::STRING || text->asStringRef().empty()) {
                        problem(strings, "text " + quote(key) + " is empty or not a string");
                    } else if (id > 1 && key.rfind("carName", 0) != 0) {
                        const eng::Value* en = member(english, key);
                        // Car names are kept out of this comparison, so names that stay the same
                        // in other languages do not count as untranslated.
                        ++compared;
                        if (en && en->asString() == text->asStringRef()) ++sameAsEnglish;
                    }
                }
                // A copy is needed, since texts refers into root, which is gone by the time the
                // next language is read.
                if (id == 1) english = texts;
                // More than half must be identical: 50 of 100 passes, 51 is reported. Doubling
                // avoids a division. If the English file could not be read, nothing matches and
                // this stays silent.
                if (compared > 0 && sameAsEnglish * 2 > compared)
                    problem(strings, std::to_string(sameAsEnglish) + " of " + std::to_string(compared) +
                                         " texts are the English ones (not translated)");
            }
        }
        ++files_;
        const std::string missions = lang->missionsFile;
        if (!files.isFileExist(missions)) {
            problem(missions, "missing");
            continue;
        }
        eng::ValueVector list = files.getValueVectorFromFile(missions);
        if (list.size() < static_cast<size_t>(ContentNames::kMinMissions))
            problem(missions, "has " + std::to_string(list.size()) + " entries; " +
                                  std::to_string(ContentNames::kMinMissions) + " are needed");
        for (size_t i = 0; i < list.size(); ++i) {
            // An entry that is not a dictionary leaves t null for both keys, so it gives two lines
            // and asValueMap is not called on it.
            bool ok = list[i].getType() == eng::Value::Type::MAP;
            for (const char* k : {"T1", "T2"}) {
                const eng::Value* t = ok ? member(list[i].asValueMap(), k) : nullptr;
                if (!t || t->getType() != eng::Value::Type::STRING || t->asStringRef().empty()) {
                    problem(missions, "entry " + std::to_string(i) + " has no text " + quote(k));
                }
            }
        }
    }
}

void ContentValidator::checkFonts() {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    // Each language's font must open and hold every character of its texts and missions.
    std::map<std::string, TTF_Font*> open;
    for (int id = 1; id <= DataShared::kLanguageCount; ++id) {
        const DataShared::Language* lang = DataShared::language(id);
        // A language without a font of its own uses the default one and is checked against that.
        const std::string font = lang->fontFile ? lang->fontFile : DataShared::kDefaultFont;
        // Languages may share a font, so it is opened and reported once. A font that failed is
        // stored as null, and the languages using it skip the character scan.
        if (!open.count(font)) {
            ++files_;
            // Opened the way labels open it.
            TTF_Font* f = eng::FontCache::getInstance()->getFont(font, 24);
            if (!files.isFileExist(font)) problem(font, "missing");
            else if (!f) problem(font, "does not open as a font");
            open[font] = f;
        }
        TTF_Font* f = open[font];
        if (!f) continue;
        std::set<uint32_t> lacking;
        auto scan = [&](const std::string& text) {
            // Spaces and control characters, the zero-width and direction marks U+200B to U+200F
            // and the byte order mark U+FEFF need no visible glyph and are not demanded of the
            // font.
            for (uint32_t cp : codePoints(text))
                if (cp > 0x20 && !(cp >= 0x200B && cp <= 0x200F) && cp != 0xFEFF && !eng::FontCache::hasGlyph(f, cp))
                    lacking.insert(cp);
        };
        eng::ValueVector root = files.getValueVectorFromFile(lang->stringsFile);
        // Scans the whole file, not just the keys in textKeys(), so an extra text can also bring
        // up a lacking character.
        if (!root.empty() && root[0].getType() == eng::Value::Type::MAP)
            for (const auto& t : root[0].asValueMap()) scan(t.second.asString());
        for (const eng::Value& m : files.getValueVectorFromFile(lang->missionsFile))
            if (m.getType() == eng::Value::Type::MAP)
                for (const auto& t : m.asValueMap()) scan(t.second.asString());
        if (!lacking.empty()) {
            std::string some;
            size_t shown = 0;
            // Lists at most eight codes, lowest first because the set is sorted. With 12 lacking,
            // the message gives the number 12, eight codes and "...".
            for (uint32_t cp : lacking)
                if (shown++ < 8) some += " " + hexCode(cp);
            problem(font, "lacks " + std::to_string(lacking.size()) + " characters of " + lang->stringsFile +
                              " / " + lang->missionsFile + ":" + some + (lacking.size() > 8 ? " ..." : ""));
        }
    }

    // The score's bitmap font, through the engine's reader: its pages and the digits.
    const std::string fnt = ContentNames::scoreFont();
    ++files_;
    if (!files.isFileExist(fnt)) {
        problem(fnt, "missing");
        return;
    }
    eng::BMFontConfiguration* config = eng::BMFontConfiguration::getOrCreate(fnt);
    if (!config) {
        problem(fnt, "the engine cannot read it as a bitmap font (or a page is missing)");
        return;
    }
    // Reading the description and loading its page images are separate steps, so a page that does
    // not load is reported here even if the font file itself was readable.
    if (!config->loadPages()) problem(fnt, "a page image cannot be loaded");
    for (uint32_t c = '0'; c <= '9'; ++c)
        if (!config->getGlyph(c)) problem(fnt, std::string("no glyph for '") + static_cast<char>(c) + "'");
    eng::BMFontConfiguration::purgeCache();  // the cache is not freed at exit
}

// --- Sounds ---

void ContentValidator::checkSounds() {
    // The dummy driver opens a real mixer, so every file is decoded, not just found.
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // SDL looks at this variable when it opens the audio device, so it must be set before the
    // engine is asked for in the next step.
    if (!driver || std::strcmp(driver, "dummy") != 0) setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::AudioEngine* audio = eng::AudioEngine::getInstance();
    // The loop below still runs without a device, so the search for files and the container test
    // keep their worth.
    if (!audio->isDeviceOpen()) problem("sounds", "the audio device did not open; the sounds were only found, not decoded");
    std::vector<std::string> sounds = SonoAudioEngine::preloadFiles();
    for (const std::string& s : ContentNames::extraSounds()) sounds.push_back(s);
    eng::FileUtils& files = eng::FileUtils::getInstance();
    for (const std::string& file : sounds) {
        ++files_;
        if (!files.isFileExist(file)) {
            problem(file, "missing");
            continue;
        }
        // Tested apart from the decoding, since a decoder may recognise a misnamed file by its
        // content and play it anyway.
        if (!containerMatches(file, files.getDataFromFile(file)))
            problem(file, "is not in the container its name says");
        // MP3 files take the music path of the engine and the rest the effect path, so each is
        // decoded by the matching loader.
        const bool ok = endsWith(file, ".mp3") ? audio->preloadMusic(file) : audio->preloadEffect(file);
        if (!ok) problem(file, "the audio engine cannot decode it");
        // Dropped again at once, so the decoded sounds do not gather in memory while the list is
        // worked through.
        audio->uncache(file);
    }
    eng::AudioEngine::end();
}

// --- Particles, skeletons, textures ---

void ContentValidator::checkParticles() {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    std::vector<std::string> particles;
    // Wheel effects are numbered from 1 up to and including kLastEffectIndex, and CarObject
    // supplies the file names, so a new effect there is covered here too.
    for (int effect = 1; effect <= CarObject::kLastEffectIndex; ++effect) particles.push_back(CarObject::wheelEffectFile(effect));
    for (const std::string& file : ContentNames::particleFiles()) particles.push_back(file);
    for (const std::string& file : particles) {
        ++files_;
        if (!files.isFileExist(file)) {
            problem(file, "missing");
            continue;
        }
        // The engine's own reader: the list, its emitter settings and its texture.
        eng::RefPtr<eng::ParticleSystem> system = eng::ParticleSystem::create(file);
        if (!system) problem(file, "the engine's particle system cannot load it (or its texture)");
    }
}

void ContentValidator::checkSkeletons() {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    for (const ContentNames::Skeleton& s : ContentNames::skeletons()) {
        files_ += 2;
        bool present = true;
        // Both files are tested before leaving, so a skeleton that lacks both gives two lines. The
        // player is not tried on an incomplete pair.
        for (const std::string& file : {s.json, s.atlas})
            if (!files.isFileExist(file)) {
                problem(file, "missing");
                present = false;
            }
        if (!present) continue;
        // The engine's player reads the skeleton, the atlas and its page.
        eng::RefPtr<eng::SkeletonAnimation> player = eng::SkeletonAnimation::create(s.json, s.atlas);
        if (!player) {
            problem(s.json, "the skeleton player cannot load it with " + s.atlas);
            continue;
        }
        // Goes on after a failure, so the animations a skeleton lacks are listed together in one
        // run.
        for (const std::string& animation : s.animations)
            if (!player->getSkeletonData()->findAnimation(animation)) problem(s.json, "no animation " + quote(animation));
    }
}

void ContentValidator::checkTextures() {
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    for (const std::string& file : ContentNames::repeatTextures()) {
        ++files_;
        eng::Texture2D* t = cache->addImage(file);
        if (!t) {
            problem(file, eng::FileUtils::getInstance().isFileExist(file) ? "cannot be loaded" : "missing");
            continue;
        }
        // n & (n - 1) clears the lowest set bit, which leaves 0 for a power of two: 256 & 255 = 0,
        // but 300 & 299 = 296. Zero would also give 0, so n > 0 is asked first.
        auto pot = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
        if (!pot(t->getPixelsWide()) || !pot(t->getPixelsHigh()))
            problem(file, "is " + std::to_string(t->getPixelsWide()) + "x" + std::to_string(t->getPixelsHigh()) +
                              "; repeat-wrapped textures must be powers of two");
    }
    // The streak texture has to load, but the power-of-two rule above is not applied to it.
    for (const char* file : {CarObject::kStreakTexture}) {
        ++files_;
        if (!cache->addImage(file))
            problem(file, eng::FileUtils::getInstance().isFileExist(file) ? "cannot be loaded" : "missing");
    }
}

void ContentValidator::checkOtherFiles() {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    const std::string doc = ContentNames::remoteDocument();
    ++files_;
    if (!files.isFileExist(doc)) {
        problem(doc, "missing");
        return;
    }
    const std::string text = files.getStringFromFile(doc);
    rapidjson::Document json;
    json.Parse(text.c_str(), text.size());
    // The order of the tests matters: RapidJSON's [] expects the member to exist and GetString
    // expects a string, so both are proved before the value is read. The text must equal
    // remoteVersion() exactly.
    if (json.HasParseError() || !json.IsObject() || !json.HasMember("v") || !json["v"].IsString() ||
        ContentNames::remoteVersion() != json["v"].GetString())
        problem(doc, "its \"v\" is not " + quote(ContentNames::remoteVersion()) + " (multiplayer stays blocked)");
}
