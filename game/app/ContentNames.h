// ContentNames: the data names the game composes whose composing code is not written yet,
// in one table, so the content validator can check them today. Each group says which game
// class will compose the names; when that class lands, the group moves there and the
// validator calls it instead. Names the game already composes (languages, preloaded
// sounds, image paths, selected-car frames) are taken from their owners, not from here.
#pragma once

#include <string>
#include <vector>

class ContentNames {
public:
    // One required node of a level file or asset. path: node names separated by "/", each a
    // descendant of the one before; "@ui" and "@world" as the first part mean the file's
    // UI node and game-world node.
    enum class Kind {
        Any,        // a node of any type
        Sprite,     // an "LHSprite" with a "spriteName" (buttons take their image from it)
        Sized,      // a node with a non-zero "size"
        Camera,     // an "LHCamera"
        Transparent // any node authored with "alpha" 0
    };
    struct Required {
        std::string path;
        Kind kind = Kind::Any;
    };
    struct LevelFile {
        std::string name;  // an asset name ("W1S17") or a scene path ("res/Garage.lhplist")
        std::vector<Required> nodes;
        std::vector<std::string> tags;  // at least one node carries each
        bool onUINode = false;          // loaded onto the scene's UI node (popups), else the game world
    };

    // --- Skins: number of skins of car 1…33 (0 outside). Garage (CarObject, SceneCar). ---
    static constexpr int kCarCount = 33;
    static int skinCount(int car);
    // "carPlay-c-s", "CarS-c-s" and the animation frames of one pair.
    static std::vector<std::string> carFrames(int car, int skin);
    // "c.s" keys of "data/ColorCars.plist".
    static std::string colorKey(int car, int skin);

    // Sheets cached at launch, in order ("SpriteSheet%d.png"; Loading, then Loading2).
    static std::vector<int> cachedSheets();
    // Sheets that load only when a level sprite names them.
    static std::vector<int> lateSheets();
    // Every frame the code asks for by name (besides the per-pair car frames).
    static std::vector<std::string> codeFrames();

    // Level files: the five scenes, then every composed asset with what it must hold.
    static std::vector<LevelFile> sceneFiles();
    static std::vector<LevelFile> assets();
    // Race maps the draw can pick, and which of them are racing maps (the rest are coin maps).
    static std::vector<int> raceMaps();
    static bool isRacingMap(int map);
    static std::string raceMapAsset(int map);
    // Terrain pieces the first piece is drawn from (they need "Start1").
    static bool terrainPieceNeedsStart(int piece);
    static constexpr int kTerrainPieces = 258;

    // Text keys every strings file holds.
    static std::vector<std::string> textKeys();
    static constexpr int kMinMissions = 31;

    // Sounds played by name but not preloaded, and files the engine plays directly.
    static std::vector<std::string> extraSounds();
    // Particle property lists (each with its texture).
    static std::vector<std::string> particleFiles();
    // Skeleton json files with their atlas ("Spine/x.json", "Spine/x.atlas") and animations.
    struct Skeleton {
        std::string json;
        std::string atlas;
        std::vector<std::string> animations;
    };
    static std::vector<Skeleton> skeletons();
    // Repeat-wrapped textures (power-of-two).
    static std::vector<std::string> repeatTextures();
    static std::string scoreFont() { return "fonts/ScoreFont.fnt"; }
    static std::string colorCarsFile() { return "data/ColorCars.plist"; }
    static std::string remoteDocument() { return "data/Data.json"; }
    static std::string remoteVersion() { return "1.00v"; }
    // Every "nodeType" the level loader knows (the others are errors).
    static std::vector<std::string> nodeTypes();
};
