// LHBodyShape: the record attached as user data to every fixture a level body gets: the
// fixture's name and shape id (0 for boundaries). Its init functions build the fixtures of
// one shape description on a body; each validates what it hands to Box2D (sizes, polygon
// winding and vertex count, chain spacing), so bad level data skips the fixture with a
// message instead of reaching a Box2D assertion. Coordinates: metres, y up, relative to
// the body (the node's centre).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

namespace eng {
class Node;
}
class LHScene;

class LHBodyShape : public eng::Ref {
public:
    // A description's fixture keys ("name", "shapeID", "density", …); a null value is empty.
    struct FixtureKeys {
        std::string name;
        int32_t shapeID = 0;
        float density = 0, friction = 0, restitution = 0;
        bool sensor = false;
        uint16_t category = 0, mask = 0;
        static FixtureKeys fromValue(const eng::Value& map);
    };

    // Record only: the fixture keys of map, no fixture.
    virtual bool initWithValueMap(const eng::ValueMap& map);
    // Kind 1: a circle of radius size.width / 2 (metres) centred on the body.
    virtual bool initCircleWithDictionary(const eng::ValueMap& fixture, b2Body* body, const b2Vec2& size);
    // Kind 0: a box of half-extents size / 2 (metres).
    virtual bool initRectangleWithDictionary(const eng::ValueMap& fixture, b2Body* body, const b2Vec2& size);
    // Kinds 4 and 5: one polygon fixture per polygon (point texts in points, y down).
    virtual bool initWithDictionary(const eng::ValueMap& fixture, const eng::ValueVector& polygons, b2Body* body,
                                    const b2Vec2& scale);
    // Kind 2: one fixture per triangle; points in points, y up, three per triangle.
    virtual bool initWithDictionaryAndTriangles(const eng::ValueMap& fixture, const std::vector<eng::Vec2>& triangles,
                                                b2Body* body, const b2Vec2& scale);
    // A boundary: one edge (metres) on body.
    virtual bool initWithName(const std::string& name, const b2Vec2& from, const b2Vec2& to, b2Body* body);
    // Kind 3: a chain along points (points, y up), closed or open.
    virtual bool initChainWithDictionaryAndPoints(const eng::ValueMap& fixture, const std::vector<eng::Vec2>& points,
                                                  bool closed, b2Body* body, const b2Vec2& scale);
    // Kind 6, one shape of a sprite-sheet body info: "points" polygons or a "radius" circle
    // at "center" (texture pixels; divided by contentScale).
    virtual bool initEditorShape(const eng::ValueMap& shape, b2Body* body, const b2Vec2& scale, float contentScale);

    static LHBodyShape* createWithValueMap(const eng::ValueMap& map);
    static LHBodyShape* createCircleWithDictionary(const eng::ValueMap& fixture, b2Body* body, const b2Vec2& size);
    static LHBodyShape* createRectangleWithDictionary(const eng::ValueMap& fixture, b2Body* body, const b2Vec2& size);
    static LHBodyShape* createWithDictionary(const eng::ValueMap& fixture, const eng::ValueVector& polygons,
                                             b2Body* body, const b2Vec2& scale);
    static LHBodyShape* createWithDictionaryAndTriangles(const eng::ValueMap& fixture,
                                                         const std::vector<eng::Vec2>& triangles, b2Body* body,
                                                         const b2Vec2& scale);
    // A static body at the origin whose user data is node, with one edge from `from` to
    // `to` (points) named name; the body is handed to node's physics protocol (so removing
    // the node removes it). Null when the scene has no world or the edge has no length.
    static LHBodyShape* createWithName(const std::string& name, const eng::Vec2& from, const eng::Vec2& to,
                                       eng::Node* node, LHScene* scene);
    static LHBodyShape* createChainWithDictionaryAndPoints(const eng::ValueMap& fixture,
                                                           const std::vector<eng::Vec2>& points, bool closed,
                                                           b2Body* body, const b2Vec2& scale);
    static LHBodyShape* createEditorShape(const eng::ValueMap& shape, b2Body* body, const b2Vec2& scale,
                                          float contentScale);

    static LHBodyShape* shapeForb2Fixture(const b2Fixture* fixture);
    static bool isLHBodyShape(const eng::Ref* object);

    // A polygon Box2D accepts: 3 to b2_maxPolygonVertices finite vertices, counter-clockwise
    // with an area of at least FLT_EPSILON, and more than two vertices 0.05 m apart.
    static bool LHValidateCentroid(const b2Vec2* vertices, int count);

    const std::string& getShapeName() const { return name_; }
    int32_t getShapeID() const { return shapeID_; }
    void setShapeName(const std::string& name) { name_ = name; }
    void setShapeID(int32_t id) { shapeID_ = id; }
    // Fixtures this record made (0 when every one was skipped).
    int getFixtureCount() const { return fixtureCount_; }

    // A fixture with keys and this record as user data; null if the shape is not valid, or
    // would leave the body a mass Box2D refuses (replacing: the fixture about to go).
    b2Fixture* addFixture(b2Body* body, const b2Shape& shape, const FixtureKeys& keys, b2Fixture* replacing = nullptr);
    // Whether Box2D's mass update accepts body's fixtures plus shape (minus replacing): its
    // rotational inertia about the centre of mass must stay above 0.
    static bool massAccepts(b2Body* body, const b2Shape& shape, float density, b2Fixture* replacing);
    // A chain from vertices; closed chains loop. Two chains of opposite direction are made
    // so that it collides on both sides, as chains did before Box2D 2.4.
    int addChain(b2Body* body, std::vector<b2Vec2> vertices, bool closed, const FixtureKeys& keys);
    // Polygon from vertices (in this order) if it passes LHValidateCentroid.
    bool addPolygon(b2Body* body, const std::vector<b2Vec2>& vertices, const FixtureKeys& keys, const char* what);

protected:
    LHBodyShape() = default;

private:
    template <class F>
    static LHBodyShape* make(F&& init);
    void readKeys(const FixtureKeys& keys);
    // Each polygon of polygons (points in points / divisor, then scaled); lists of fewer
    // than 3 points are skipped with a message, other values silently.
    void addPolygons(b2Body* body, const eng::ValueVector& polygons, const b2Vec2& scale, float divisor,
                     const FixtureKeys& keys);

    std::string name_;
    int32_t shapeID_ = 0;
    int fixtureCount_ = 0;
};
