// LHShape: a textured or flat-coloured polygon of a level ("nodeType" "LHTexturedShape"),
// triangulated by the editor. The triangles are drawn by an LHDrawNode child at the node's
// centre and are also what a polygon body is made of; the outline ("points") is what a
// chain body follows. Points are relative to the node's centre, y up (the file's y down
// is negated). Triangles that are not whole, not finite or without area are dropped with
// one message per shape.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "game/levels/LHTransformOverrides.h"

class LHDrawNode;

class LHShape : public LHTransformOverrides<eng::Node> {
public:
    static LHShape* nodeWithDictionary(LHDictionary* dict, eng::Node* parent);
    // Where a shape's texture is: under "res/" + suffix, whatever folder the editor kept in
    // "relativeImagePath".
    static std::string texturePath(const std::string& relativeImagePath, const std::string& suffix);

    virtual bool initWithDictionary(LHDictionary* dict, eng::Node* parent);
    // Reads the drawing keys and hands the triangles to a new draw node child.
    virtual void loadShapeFromDictionary(LHDictionary* dict, LHScene* scene);
    bool isShape() const override { return true; }
    const char* getNodeTypeName() const override { return "LHTexturedShape"; }

    // Three points a triangle.
    const std::vector<eng::Vec2>& trianglePoints() const { return trianglePoints_; }
    const std::vector<eng::Vec2>& outlinePoints() const { return outlinePoints_; }
    LHDrawNode* getDrawNode() const { return drawNode_; }
    bool getTileTexture() const { return tileTexture_; }
    const eng::Size& getTileScale() const { return tileScale_; }

    std::vector<eng::Vec2> bodyTriangles() const override { return trianglePoints_; }
    std::vector<eng::Vec2> bodyChainPoints() const override { return outlinePoints_; }

protected:
    LHShape() = default;

private:
    bool tileTexture_ = false;
    eng::Size tileScale_;
    LHDrawNode* drawNode_ = nullptr;  // a child
    std::vector<eng::Vec2> trianglePoints_;
    std::vector<eng::Vec2> outlinePoints_;
};
