/*
 * Turns the point and triangle lists of a level dictionary into coloured triangles for a draw node
 * child and into point lists for the physics body. Loading fills the triangles and the outline
 * first, and the physics step then builds on them, so that order matters. Vertices are checked
 * three at a time, and only triangles that pass reach both the drawing and trianglePoints_, which
 * keeps the picture and a polygon body in agreement.
 */
#include "game/levels/nodes/LHShape.h"

#include <cmath>

#include "engine/sprites/Texture2D.h"
#include "engine/sprites/TextureCache.h"
#include "game/levels/LHArray.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHUtils.h"
#include "game/levels/nodes/LHDrawNode.h"

LH_REGISTER_NODE_TYPE("LHTexturedShape", LHShape)

namespace {

// Negating y mirrors the shape, which also reverses the winding of its triangles.
eng::Vec2 flipped(const eng::Vec2& p) { return eng::Vec2(p.x, -p.y); }

bool drawable(const eng::Vec2& a, const eng::Vec2& b, const eng::Vec2& c) {
    for (const eng::Vec2* p : {&a, &b, &c}) {
        if (!std::isfinite(p->x) || !std::isfinite(p->y)) return false;
    }
    // Twice the signed area, worked out in double so that large float coordinates do not overflow.
    // (0, 0), (10, 0), (0, 4) gives 40; three points on one line give 0 and are refused. The sign
    // is ignored, so either winding passes.
    const double area2 = (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
                         (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
    return std::isfinite(area2) && std::fabs(area2) > 1e-6;
}

eng::Color4F colourOf(const eng::Color3B& c, float alpha) {
    return eng::Color4F(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha / 255.0f);
}

}  // namespace

LHShape* LHShape::nodeWithDictionary(LHDictionary* dict, eng::Node* parent) {
    LHShape* node = new LHShape();
    return autoreleasedOrNull(node, node->initWithDictionary(dict, parent));
}

std::string LHShape::texturePath(const std::string& relativeImagePath, const std::string& suffix) {
    return LHUtils::getImagePathWithFilename(LHUtils::getLastPathComponent(relativeImagePath), "res/", suffix);
}

bool LHShape::initWithDictionary(LHDictionary* dict, eng::Node* parent) {
    if (!dict || !eng::Node::init()) return false;
    loadGenericInfoFromDictionary(dict);
    // The triangles carry colour and alpha; the node itself stays white and opaque.
    setColor(eng::Color3B(255, 255, 255));
    setOpacity(255);
    LHScene* scene = sceneOfNode(parent);
    // The scene is found through the parent because this node is not in the tree until addChild
    // below.
    loadShapeFromDictionary(dict, scene);
    if (parent) parent->addChild(this);
    loadTransformationInfoFromDictionary(dict);
    // Has to come after loadShapeFromDictionary: bodyTriangles and bodyChainPoints return the
    // lists filled there.
    loadPhysicsFromDictionary(dict->dictForKey("nodePhysics"), scene);
    loadChildrenFromDictionary(dict);
    createAnimationsFromDictionary(dict);
    return true;
}

void LHShape::loadShapeFromDictionary(LHDictionary* dict, LHScene* scene) {
    // 1.
    tileTexture_ = dict->boolForKey("tileTexture");
    tileScale_ = dict->sizeForKey("tileScale");
    const float alpha = dict->floatForKey("alpha");

    // 2.
    if (drawNode_) drawNode_->removeFromParent();
    // The former draw node has just been removed, so loading again does not draw the shape twice.
    drawNode_ = LHDrawNode::create();
    const eng::Size& cs = getContentSize();
    // The points are relative to the shape's centre, so their node sits at half the content size:
    // (100, 50) for a shape of 200 x 100.
    drawNode_->setPosition(eng::Vec2(cs.width * 0.5f, cs.height * 0.5f));
    addChild(drawNode_);

    // 3.
    eng::Texture2D* texture = nullptr;
    if (dict->hasKey("relativeImagePath")) {
        std::string suffix = scene ? scene->getCurrentDeviceSuffix() : std::string();
        if (suffix.empty()) suffix = "hd";
        texture = eng::TextureCache::getInstance()->addImage(texturePath(dict->stringForKey("relativeImagePath"), suffix));
        // The texture coordinates below are divided by these sizes, so a texture without pixels
        // counts as none and the shape is drawn in its flat colour.
        if (texture && (texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0)) texture = nullptr;
        if (texture) {
            eng::Texture2D::TexParams params = texture->getTexParameters();
            if (!tileTexture_) params.minFilter = params.magFilter = eng::Texture2D::Filter::Nearest;
            // Points lie around the centre, so texture coordinates can be negative or exceed 1;
            // repeating makes them wrap round instead of smearing the edge pixels.
            params.wrapS = params.wrapT = eng::Texture2D::Wrap::Repeat;
            texture->setTexParameters(params);
            drawNode_->setTexture(texture);
        }
    }

    // 4.
    const eng::Color4F shapeColour = colourOf(dict->colorForKey("colorOverlay"), alpha);

    // 5.
    outlinePoints_.clear();
    if (LHArray* points = dict->arrayForKey("points")) {
        for (size_t i = 0; i < points->count(); ++i) {
            LHDictionary* p = points->dictAtIndex(i);
            if (p) outlinePoints_.push_back(flipped(p->pointForKey("point")));
        }
    }

    // 6. Three vertices a triangle.
    trianglePoints_.clear();
    std::vector<eng::Vec2> uvs;
    std::vector<eng::Color4F> colours;
    LHArray* triangles = dict->arrayForKey("triangles");
    const size_t vertices = triangles ? triangles->count() : 0;
    // The remainder is counted as dropped from the start: of 8 vertices, 2 belong to no whole
    // triangle.
    size_t dropped = vertices % 3;
    // Adding to i instead of subtracting from vertices keeps an empty list from wrapping below
    // zero.
    for (size_t i = 0; i + 2 < vertices; i += 3) {
        eng::Vec2 file[3], uv[3];
        eng::Color4F colour[3];
        for (size_t k = 0; k < 3; ++k) {
            LHDictionary* v = triangles->dictAtIndex(i + k);
            // A missing entry counts as a point at the centre. A triangle with two of them has no
            // area and is dropped below.
            file[k] = v ? v->pointForKey("point") : eng::Vec2();
            colour[k] = shapeColour;
            if (texture) {
                // Vertices bring their own colour and alpha only with a texture; without one they
                // all keep the overlay colour.
                if (v) colour[k] = colourOf(v->colorForKey("color"), v->floatForKey("alpha"));
                // Uses the file's y unflipped, because texture coordinates also run downwards. An
                // x of -64 on a texture 256 wide with a tile scale of 2 gives -0.5.
                uv[k] = eng::Vec2(file[k].x / texture->getPixelsWide() * tileScale_.width,
                                  file[k].y / texture->getPixelsHigh() * tileScale_.height);
            }
        }
        if (!drawable(file[0], file[1], file[2])) {
            dropped += 3;
            continue;
        }
        // The three lists grow together, so index i means the same vertex in each, as
        // setShapeTriangles expects.
        for (size_t k = 0; k < 3; ++k) {
            trianglePoints_.push_back(flipped(file[k]));
            uvs.push_back(uv[k]);
            colours.push_back(colour[k]);
        }
    }
    if (dropped > 0) {
        LHUtils::printMessage(
            "\nERROR: Shape \"%s\": %zu of its %zu triangle vertices are not whole, finite triangles with an area; "
            "they are not drawn.\n",
            getName().c_str(), dropped, vertices);
    }

    // 7.
    drawNode_->setShapeTriangles(trianglePoints_, uvs, colours);
}
