/*
 * Redraws a level's physics world as line shapes on each visit, straight from Box2D's own lists,
 * so nothing is kept from one frame to the next. attachTo hangs the node under the game world
 * node; visit calls refresh, which finds the world through that parent, walks bodies, fixtures and
 * joints, and converts metres to points. The base class then draws the collected shapes.
 */
#include "game/levels/physics/LHPhysicsDebugDraw.h"

#include <cmath>

#include <box2d/box2d.h>

#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHScene.h"
#include "game/levels/physics/LHBox2dWorld.h"
#include "game/levels/physics/LHGameWorldPhysics.h"

namespace {

bool gEnabled = false;
constexpr float kPtm = LHScene::kPointsPerMeter;
constexpr float kLine = 1.0f;

// Turns a point in a body's own space into game world points: the transform rotates and moves it
// in metres, then it is scaled.
eng::Vec2 toPoints(const b2Transform& t, const b2Vec2& v) {
    b2Vec2 w = b2Mul(t, v);
    return eng::Vec2(w.x * kPtm, w.y * kPtm);
}

}  // namespace

LHPhysicsDebugDraw* LHPhysicsDebugDraw::create() { return eng::createAutoreleased<LHPhysicsDebugDraw>(); }

LHPhysicsDebugDraw* LHPhysicsDebugDraw::attachTo(LHScene* scene) {
    eng::Node* world = scene ? scene->getGameWorldNode() : nullptr;
    if (!world) return nullptr;
    LHPhysicsDebugDraw* node = create();
    // The very high z order keeps the outlines above the level's other children.
    if (node) world->addChild(node, 1 << 30);
    return node;
}

// The flag is only stored: attachTo and refresh do not look at it, so the caller decides whether
// to attach a node.
void LHPhysicsDebugDraw::setEnabled(bool enabled) { gEnabled = enabled; }
bool LHPhysicsDebugDraw::isEnabled() { return gEnabled; }

void LHPhysicsDebugDraw::refresh() {
    clear();
    // Under any other kind of parent the cast gives null and the drawing stays empty, since clear
    // has already run.
    auto* gameWorld = dynamic_cast<LHGameWorldNode*>(getParent());
    LHBox2dWorld* world = gameWorld ? gameWorld->getPhysics().getBox2dWorldIfMade() : nullptr;
    if (!world) return;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        eng::Color4F line = body->GetType() == b2_staticBody      ? eng::Color4F(0.2f, 1.0f, 0.3f, 1.0f)
                            : body->GetType() == b2_kinematicBody ? eng::Color4F(0.3f, 0.6f, 1.0f, 1.0f)
                                                                  : eng::Color4F(1.0f, 0.6f, 0.1f, 1.0f);
        const b2Transform& t = body->GetTransform();
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            eng::Color4F c = line;
            if (f->IsSensor()) c.a = 0.5f;
            // The fill follows the outline's alpha: 0.15 for a solid fixture, 0.075 for a sensor.
            eng::Color4F fill(c.r, c.g, c.b, 0.15f * c.a);
            switch (f->GetType()) {
                case b2Shape::e_polygon: {
                    auto* p = static_cast<b2PolygonShape*>(f->GetShape());
                    eng::Vec2 v[b2_maxPolygonVertices];
                    for (int i = 0; i < p->m_count; ++i) v[i] = toPoints(t, p->m_vertices[i]);
                    drawPolygon(v, p->m_count, fill, kLine, c);
                    break;
                }
                case b2Shape::e_circle: {
                    auto* s = static_cast<b2CircleShape*>(f->GetShape());
                    constexpr int kSides = 24;
                    eng::Vec2 v[kSides];
                    for (int i = 0; i < kSides; ++i) {
                        // One step is a 24th of a full turn, that is 15 degrees.
                        float a = 6.2831853f * static_cast<float>(i) / kSides;
                        v[i] = toPoints(t, s->m_p + s->m_radius * b2Vec2(std::cos(a), std::sin(a)));
                    }
                    drawPolygon(v, kSides, fill, kLine, c);
                    // A circle looks the same at any angle, so this radius along the body's x axis
                    // shows how far it has turned.
                    drawSegment(toPoints(t, s->m_p), toPoints(t, s->m_p + b2Vec2(s->m_radius, 0)), kLine * 0.5f, c);
                    break;
                }
                case b2Shape::e_edge: {
                    auto* e = static_cast<b2EdgeShape*>(f->GetShape());
                    drawSegment(toPoints(t, e->m_vertex1), toPoints(t, e->m_vertex2), kLine, c);
                    break;
                }
                case b2Shape::e_chain: {
                    auto* ch = static_cast<b2ChainShape*>(f->GetShape());
                    // Starts at 1 to join each vertex to the one before it. A closed chain needs
                    // no extra segment, as Box2D stores its first vertex again at the end.
                    for (int i = 1; i < ch->m_count; ++i) {
                        drawSegment(toPoints(t, ch->m_vertices[i - 1]), toPoints(t, ch->m_vertices[i]), kLine, c);
                    }
                    break;
                }
                default:
                    break;
            }
        }
    }
    // Joints: a thin white line between the two anchors.
    for (b2Joint* j = world->GetJointList(); j; j = j->GetNext()) {
        // Joint anchors are already in world space, so they are scaled without a body transform.
        b2Vec2 a = j->GetAnchorA(), b = j->GetAnchorB();
        drawSegment(eng::Vec2(a.x * kPtm, a.y * kPtm), eng::Vec2(b.x * kPtm, b.y * kPtm), 0.5f,
                    eng::Color4F(1, 1, 1, 0.8f));
    }
}

void LHPhysicsDebugDraw::visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform,
                               uint32_t parentFlags) {
    // Must come before the base visit, or the outlines would lag one frame behind the bodies.
    refresh();
    eng::DrawNode::visit(renderer, parentTransform, parentFlags);
}
