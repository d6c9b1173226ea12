/*
 * Finds the spot by building the piece for real, because the layout is known only once loaded; a
 * failed step leaves a null that the next test turns into (0, 0).
 */
#include "game/popups/PopupLayout.h"

#include "game/levels/LHAsset.h"
#include "game/levels/LHNodeProtocol.h"
#include "game/levels/LHScene.h"

eng::Vec2 PopupLayout::childPosition(LHScene* host, const std::string& assetName, const std::string& assetFile,
                                     const std::string& child) {
    eng::Node* ui = host ? host->getUINode() : nullptr;
    LHAsset* copy = ui ? LHAsset::createWithName(assetName, assetFile, ui) : nullptr;
    if (!copy) return eng::Vec2();
    LHNodeProtocol* protocol = LHNodeProtocol::LHGetNodeProtocol(copy);
    eng::Node* node = protocol ? protocol->getChildNodeWithName(child) : nullptr;
    // Read before the removal below, which may free the node.
    const eng::Vec2 at = node ? node->getPosition() : eng::Vec2();
    copy->removeFromParentAndCleanup(true);
    return at;
}
