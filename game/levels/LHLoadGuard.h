// LHLoadGuard: the bounds every level load stays within, whatever the file says. A load is
// one outermost factory call with everything it creates (assets included):
//  - level nodes nest at most kMaxNodeDepth deep (deeper ones are skipped);
//  - at most kMaxNodesPerLoad nodes are made (the rest are skipped);
//  - an asset whose file is already being loaded above it (a cycle), or that sits more
//    than kMaxAssetDepth assets deep, loads without its file's contents.
// Each limit prints one "ERROR:" line per load. Main thread only.
#pragma once

#include <cstddef>
#include <string>

class LHLoadGuard {
public:
    static constexpr int kMaxNodeDepth = 96;
    static constexpr int kMaxAssetDepth = 16;
    static constexpr size_t kMaxNodesPerLoad = 100000;

    // One node being made; allowed() is false when it must be skipped.
    class NodeScope {
    public:
        NodeScope();
        ~NodeScope();
        NodeScope(const NodeScope&) = delete;
        NodeScope& operator=(const NodeScope&) = delete;
        bool allowed() const { return allowed_; }

    private:
        bool allowed_;
    };

    // One asset file's contents being loaded; allowed() is false for a cycle or too deep.
    class AssetScope {
    public:
        explicit AssetScope(const std::string& assetFile);
        ~AssetScope();
        AssetScope(const AssetScope&) = delete;
        AssetScope& operator=(const AssetScope&) = delete;
        bool allowed() const { return allowed_; }

    private:
        bool allowed_;
    };

    // Current nesting (tests).
    static int nodeDepth();
    static int assetDepth();
};
