// LHDrawNode: the draw node of shapes, curves, water and ropes: a list of coloured,
// optionally textured triangles handed over whole with setShapeTriangles. Points are in
// the node's own space; texture coordinates as the texture's (0, 0 top-left, 1 per size).
// The vertex colours are drawn as given: the node's own colour and opacity stay white and
// opaque, so they never tint the triangles a second time.
#pragma once

#include <vector>

#include "engine/nodes/DrawNode.h"

class LHDrawNode : public eng::DrawNode {
public:
    // Autoreleased; draws nothing until triangles are set.
    static LHDrawNode* create();
    bool init() override;

    // Replaces the triangles: vertex i has points[i], uvs[i] and colours[i]; three vertices
    // a triangle. Only whole triangles with finite points are kept (a shorter uv or colour
    // list ends the triangles there). Switches to straight-alpha blending.
    void setShapeTriangles(const std::vector<eng::Vec2>& points, const std::vector<eng::Vec2>& uvs,
                           const std::vector<eng::Color4F>& colours);
    // The same with one colour for every vertex.
    void setShapeTriangles(const std::vector<eng::Vec2>& points, const std::vector<eng::Vec2>& uvs,
                           const eng::Color4F& colour);
};
