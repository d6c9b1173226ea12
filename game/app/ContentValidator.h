// ContentValidator: driftgame --validate. Composes every data name the way the game does
// (taking the names from the game code that composes them, else from ContentNames), and
// checks that each file exists and loads through the game's own loaders: level files
// through LHScene / LHAsset, sheets through the sprite-frame cache, sounds through the audio
// engine (dummy driver), fonts through the label font cache, texts and missions as DataShared reads
// them. It also checks that every frame the code names is in a sheet cached at launch,
// that every text key exists in all 14 languages, and the nodes and tags each level file
// must hold. One line per problem ("file: what"), then a summary line.
#pragma once

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Value.h"

class LHDictionary;
class LHScene;
namespace eng {
class Node;
}

class ContentValidator {
public:
    // dataDir becomes the only search path while the checks run.
    explicit ContentValidator(std::string dataDir);
    ~ContentValidator();

    // Runs every check; the number of problems. Empties the process-wide sprite-frame cache
    // first (the launch-sheet check depends on it), so it is meant for a process of its own.
    size_t run();
    const std::vector<std::string>& problems() const { return problems_; }
    // run(), then the problem lines and the summary on out; the process exit status
    // (0 without problems, 1 with).
    int report(FILE* out);

    // One node of a level file's tree, as the loader would build it.
    struct TreeNode {
        LHDictionary* dict = nullptr;
        int parent = -1;
        std::string root;  // "ui", "world" or "" for the branch the node is under
    };

private:
    void problem(const std::string& where, const std::string& what);

    void checkSheets();
    void checkCodeFrames();
    void checkCarFrames();
    void checkLevelFiles();
    void checkScene(const std::string& path);
    void checkAsset(const std::string& name, bool onUINode);
    void checkLevelTree(const std::string& file, const std::vector<TreeNode>& tree);
    // loaded: the node tree the level loader built from the file (null when it failed).
    void checkRequired(const std::string& file, const std::vector<TreeNode>& tree, eng::Node* loaded);
    void checkSprite(const std::string& file, LHDictionary* node);
    void checkTaggedNode(const std::string& file, const std::vector<TreeNode>& tree, size_t index);
    void checkTracedFixtures(const std::string& file, LHDictionary* root);
    void checkSheetBodies(const std::string& sheet, const eng::ValueMap& frames);
    void checkTexts();
    void checkFonts();
    void checkSounds();
    void checkParticles();
    void checkSkeletons();
    void checkTextures();
    void checkOtherFiles();

    // The loaded sheet list (its "frames") of an image path, loading it through the level
    // loader's sheet cache on first use; null when it cannot be loaded.
    const eng::ValueMap* sheetFrames(const std::string& imagePath);
    // The frame's "body" in the sheet of imagePath; null when there is none.
    const eng::ValueMap* sheetBody(const std::string& imagePath, const std::string& frame);
    // Builds the flattened tree from a root dictionary (following "assetFile").
    void collectTree(LHDictionary* container, int parent, const std::string& root, int depth,
                     std::vector<TreeNode>& tree);
    // Loader messages printed while loading (lines that report an error).
    void startCapture();
    std::vector<std::string> endCapture();

    std::string dataDir_;
    std::vector<std::string> savedSearchPaths_;
    std::vector<std::string> problems_;
    LHScene* scratch_ = nullptr;  // scene that owns the loader's sheet and asset caches
    std::map<std::string, const eng::ValueMap*> sheets_;
    FILE* capture_ = nullptr;
    // Counts for the summary line.
    size_t files_ = 0, frames_ = 0, keys_ = 0;
    // Aggregates over every run piece.
    bool sawTrain_ = false;
    bool scenePlacesRacers_ = false;
};
