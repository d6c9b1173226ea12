// The renderer's batch reordering: a batch joins an earlier one of the same texture, blend
// and shader only when nothing drawn between them overlaps it on screen, never across a
// stencil or custom marker, and the picture is the same as drawn in issue order.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RenderTestFixture.h"
#include "engine/render/Renderer.h"
#include "engine/sprites/Sprite.h"

using namespace eng;

namespace {

Texture2D* const kA = reinterpret_cast<Texture2D*>(0x10);
Texture2D* const kB = reinterpret_cast<Texture2D*>(0x20);

// One command of a case: texture A or B (or '|' a stencil clip around nothing, '*' a custom
// command) and the quad's corners.
struct Quad {
    char what;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

std::string drawOrder(Renderer& renderer, const std::vector<Quad>& quads) {
    renderer.beginFrame();
    renderer.setDesignSize(Size(100, 100));
    for (const Quad& q : quads) {
        if (q.what == '|') {
            renderer.beginStencil(1.0f, false);
            renderer.beginStencilContent();
            renderer.endStencil();
            continue;
        }
        if (q.what == '*') {
            renderer.addCustom([](RenderBackend&) {});
            continue;
        }
        Vertex v[4];
        v[0].position = Vec2(q.x0, q.y0);
        v[1].position = Vec2(q.x1, q.y0);
        v[2].position = Vec2(q.x0, q.y1);
        v[3].position = Vec2(q.x1, q.y1);
        // Triangles, not addQuad: quads wholly off screen would be dropped before batching.
        static const uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
        renderer.addTriangles(q.what == 'A' ? kA : kB, BlendFunc::alphaPremultiplied(),
                              ShaderKind::PositionTextureColor, v, 4, kQuad, 6);
    }
    renderer.endFrame();
    // Each batch as its texture letter and quad count; markers as themselves.
    std::string out;
    for (const DrawBatch& b : renderer.getFrame().batches) {
        if (b.kind == DrawBatch::Kind::Custom) out += "*";
        else if (b.kind != DrawBatch::Kind::Triangles) out += "|";
        else out += (b.texture == kA ? "A" : "B") + std::to_string(b.indexCount / 6);
    }
    return out;
}

// An A in the corner, then n small B quads along the bottom and left edges, 10 apart, then
// the given A.
std::vector<Quad> ringAround(const Quad& last, int n) {
    std::vector<Quad> quads = {{'A', 0, 0, 4, 4}};
    for (int i = 0; i < n; ++i) {
        const float at = 10.0f + 10.0f * static_cast<float>(i / 2);
        quads.push_back(i % 2 ? Quad{'B', at, 0, at + 4, 4} : Quad{'B', 0, at, 4, at + 4});
    }
    quads.push_back(last);
    return quads;
}

TEST(BatchReorderTest, NonOverlappingBatchesMergeOverlappingOnesKeepTheirOrder) {
    struct Case {
        const char* name;
        std::vector<Quad> quads;
        const char* batches;
    } cases[] = {
        {"apart", {{'A', 0, 0, 10, 10}, {'B', 20, 0, 30, 10}, {'A', 40, 0, 50, 10}}, "A2B1"},
        {"the later A overlaps B", {{'A', 0, 0, 10, 10}, {'B', 20, 0, 30, 10}, {'A', 25, 5, 35, 15}}, "A1B1A1"},
        {"touching counts as overlapping", {{'A', 0, 0, 10, 10}, {'B', 20, 0, 30, 10}, {'A', 30, 0, 40, 10}},
         "A1B1A1"},
        {"a B under the first A does not matter",
         {{'A', 0, 0, 10, 10}, {'B', 0, 0, 10, 10}, {'A', 40, 0, 50, 10}}, "A2B1"},
        {"moves back past several", {{'A', 0, 0, 5, 5}, {'B', 10, 0, 15, 5}, {'B', 20, 0, 25, 5}, {'A', 10, 50, 20, 60},
                                     {'B', 30, 0, 35, 5}, {'A', 50, 50, 60, 60}}, "A3B3"},
        {"stops at the first overlap on the way back",
         {{'A', 0, 0, 10, 10}, {'B', 50, 50, 60, 60}, {'A', 52, 52, 58, 58}, {'B', 55, 55, 57, 57}, {'A', 70, 0, 75, 5}},
         "A1B1A2B1"},
        // Rotated or spread-out batches have a large box but no triangle near the newcomer.
        {"triangles, not the batch's box",
         {{'A', 0, 0, 10, 10}, {'B', 0, 80, 10, 90}, {'B', 80, 0, 90, 10}, {'A', 40, 40, 50, 50}}, "A2B2"},
        {"off screen draws nothing, so it is in nobody's way",
         {{'A', 0, 0, 10, 10}, {'B', 200, 20, 300, 30}, {'A', 50, 20, 250, 30}}, "A2B1"},
        {"a stencil clip is a barrier", {{'A', 0, 0, 10, 10}, {'|'}, {'A', 40, 0, 50, 10}}, "A1|||A1"},
        {"a custom command is a barrier", {{'A', 0, 0, 10, 10}, {'B', 20, 0, 30, 10}, {'*'}, {'A', 40, 0, 50, 10}},
         "A1B1*A1"},
        {"a merge after the barrier still works",
         {{'A', 0, 0, 10, 10}, {'*'}, {'B', 20, 0, 30, 10}, {'A', 40, 0, 50, 10}, {'B', 60, 0, 70, 10}}, "A1*B2A1"},
        {"a corner at NaN is in everybody's way",
         {{'A', 0, 0, 10, 10}, {'B', 20, 0, std::nanf(""), 10}, {'A', 40, 0, 50, 10}}, "A1B1A1"},
        // Up to 16 triangles keep their own bounds: the later A is in none of them.
        {"eight quads around a gap", ringAround({'A', 30, 30, 40, 40}, 8), "A2B8"},
        // Beyond, the batch counts as one box (0…54 both ways here), which that A is inside.
        {"nine quads are one box", ringAround({'A', 30, 30, 40, 40}, 9), "A1B9A1"},
    };
    Renderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(drawOrder(renderer, c.quads), c.batches);
    }
    renderer.setBatchReordering(false);
    EXPECT_EQ(drawOrder(renderer, cases[0].quads), "A1B1A1");
}

TEST(BatchReorderTest, MergedBatchesKeepTheirIndicesInIssueOrder) {
    Renderer renderer;
    drawOrder(renderer, {{'A', 0, 0, 10, 10}, {'B', 20, 0, 30, 10}, {'A', 40, 0, 50, 10}});
    const RenderFrame& frame = renderer.getFrame();
    ASSERT_EQ(frame.batches.size(), 2u);
    ASSERT_EQ(frame.indices.size(), 18u);
    // The A batch draws the first quad's vertices (0-3), then the third's (8-11); B follows.
    const std::vector<uint32_t> expected = {0, 1, 2, 2, 1, 3, 8, 9, 10, 10, 9, 11, 4, 5, 6, 6, 5, 7};
    EXPECT_EQ(frame.indices, expected);
    EXPECT_EQ(frame.batches[1].indexStart, 12u);
}

class BatchReorderPixelTest : public RenderTest {};

// Sprites of two textures scattered, rotated, half transparent, many overlapping: the
// picture with reordering is byte for byte the picture without.
TEST_F(BatchReorderPixelTest, ThePictureDoesNotChange) {
    Texture2D* red = makeTexture(8, 8, [](int x, int y) { return Color4B(200, 0, 0, (x + y) % 3 ? 200 : 90); });
    Texture2D* blue = makeTexture(8, 8, [](int x, int) { return Color4B(0, 0, 180, x > 4 ? 180 : 60); });
    Node* root = Node::create();
    unsigned seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % range);
    };
    for (int i = 0; i < 120; ++i) {
        Sprite* s = Sprite::createWithTexture(next(3) ? red : blue);
        s->setPosition(Vec2(static_cast<float>(next(140) - 6), static_cast<float>(next(140) - 6)));
        s->setRotation(static_cast<float>(next(90)));
        s->setScale(0.5f + next(4) * 0.5f);
        root->addChild(s);
    }
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->setBatchReordering(false);
    render(root);
    const unsigned inOrder = backend().getLastDrawCalls();
    int w = 0, h = 0;
    std::vector<uint8_t> before, after;
    ASSERT_TRUE(backend().captureFrame(w, h, before));
    renderer->setBatchReordering(true);
    render(root);
    ASSERT_TRUE(backend().captureFrame(w, h, after));
    EXPECT_LT(backend().getLastDrawCalls(), inOrder);
    EXPECT_TRUE(before == after) << "reordering changed the picture";
}

}  // namespace
