/*
 * Tracks the level nodes and asset files being loaded in one static state shared by all the scope
 * objects. A constructor enters a level and decides whether it is allowed, and the destructor
 * leaves it again, so scopes must end in reverse order, as locals do. A refused scope has entered
 * too; the caller has to test allowed() and stop by itself.
 */
#include "game/levels/LHLoadGuard.h"

#include <algorithm>
#include <vector>

#include "game/levels/LHUtils.h"

namespace {

struct LoadState {
    int depth = 0;
    size_t nodes = 0;
    bool depthReported = false;
    bool countReported = false;
    std::vector<std::string> assets;  // files being loaded, outermost first
};

LoadState& state() {
    static LoadState s;
    return s;
}

}  // namespace

LHLoadGuard::NodeScope::NodeScope() {
    LoadState& s = state();
    // An asset opened outside any node leaves depth at 0 for each of its direct children; testing
    // the asset list too keeps the node count running across them.
    if (s.depth == 0 && s.assets.empty()) {  // a new outermost load (scenes and assets open one)
        s.nodes = 0;
        s.depthReported = false;
        s.countReported = false;
    }
    ++s.depth;
    allowed_ = true;
    // Depth 96 still passes and 97 is refused. A node refused here is not added to the node count.
    if (s.depth > kMaxNodeDepth) {
        allowed_ = false;
        if (!s.depthReported) {
            s.depthReported = true;
            LHUtils::printMessage("\nERROR: Level nodes are nested deeper than %d levels; the deeper nodes are not loaded.\n",
                                  kMaxNodeDepth);
        }
    } else if (++s.nodes > kMaxNodesPerLoad) {
        allowed_ = false;
        if (!s.countReported) {
            s.countReported = true;
            LHUtils::printMessage("\nERROR: Level has more than %zu nodes; the rest are not loaded.\n", kMaxNodesPerLoad);
        }
    }
}

LHLoadGuard::NodeScope::~NodeScope() { --state().depth; }

LHLoadGuard::AssetScope::AssetScope(const std::string& assetFile) {
    LoadState& s = state();
    allowed_ = false;
    // The whole chain is searched, so A inside B inside A is caught as well as A directly inside
    // itself.
    if (std::find(s.assets.begin(), s.assets.end(), assetFile) != s.assets.end()) {
        LHUtils::printMessage("\nERROR: Asset %s contains itself; it is loaded without its contents.\n", assetFile.c_str());
    } else if (static_cast<int>(s.assets.size()) >= kMaxAssetDepth) {
        LHUtils::printMessage("\nERROR: Assets are nested deeper than %d levels; %s is loaded without its contents.\n",
                              kMaxAssetDepth, assetFile.c_str());
    } else {
        allowed_ = true;
    }
    // Pushed in every case so that the destructor stays symmetric.
    s.assets.push_back(assetFile);
}

LHLoadGuard::AssetScope::~AssetScope() { state().assets.pop_back(); }

int LHLoadGuard::nodeDepth() { return state().depth; }
int LHLoadGuard::assetDepth() { return static_cast<int>(state().assets.size()); }
