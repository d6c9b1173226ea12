// ClippingNode: shows its children only where its stencil node draws (or, inverted, only
// where it does not). The stencil is drawn in this node's space but is not a child: it
// gets the life-cycle calls (so its actions run) and is never seen itself. With an alpha
// threshold below 1, only stencil pixels whose alpha is above it count (a sprite's
// transparent margin then clips); at 1 the stencil's whole geometry counts.
// Clips nest. Without a stencil nothing is shown, or everything when inverted.
#pragma once

#include "engine/scene/Node.h"

namespace eng {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    // The stencil is retained; null is allowed.
    static ClippingNode* create(Node* stencil);
    ClippingNode() = default;
    ~ClippingNode() override;
    bool init() override;
    virtual bool init(Node* stencil);

    Node* getStencil() const { return stencil_; }
    void setStencil(Node* stencil);
    // 0 … 1; 1 (the default) means no alpha test.
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setAlphaThreshold(float threshold);
    bool isInverted() const { return inverted_; }
    void setInverted(bool inverted) { inverted_ = inverted; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;

    // Stencil begin → the stencil's commands → content → children and self → stencil end.
    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

private:
    Node* stencil_ = nullptr;
    float alphaThreshold_ = 1.0f;
    bool inverted_ = false;
};

}  // namespace eng
