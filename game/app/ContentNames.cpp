/*
 * Gathers the names that game code asks of its content: sprite frames, nodes and tags in level
 * files, text keys, sounds, particles, skeletons and textures. Each function builds its list
 * afresh from literals and small number helpers, and no state changes between calls, so they can
 * be called in any order. Some lists lean on others: the asset list takes its race maps, their
 * file names and their checkpoint needs from the three race map functions. Most names are copies
 * of strings used elsewhere, so a name changed in a scene or popup has to be changed here as well.
 */
#include "game/app/ContentNames.h"

#include <cstdio>

#include "game/run/CarObject.h"
#include "game/run/ObjectFlock.h"

namespace {

using Kind = ContentNames::Kind;

// Both ends are included, so "Coin-%d" with 1 and 6 gives Coin-1 to Coin-6, and a last below first
// gives an empty list. The format must hold exactly one %d, and a name longer than 127 characters
// is cut.
std::vector<std::string> range(const char* format, int first, int last) {
    std::vector<std::string> names;
    char buffer[128];
    for (int i = first; i <= last; ++i) {
        std::snprintf(buffer, sizeof buffer, format, i);
        names.emplace_back(buffer);
    }
    return names;
}

// Copies to the end, keeping order and any duplicates. The two arguments must be different
// vectors, since inserting a vector's own range into itself is not allowed.
void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Serves patterns with one to three %d: printf ignores arguments left over, so the zero defaults
// do no harm. A pattern with any other conversion, or with more than three, would read wrong
// arguments. Results are cut at 127 characters.
std::string format(const char* f, int a, int b = 0, int c = 0) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, f, a, b, c);
    return buffer;
}

}  // namespace

// --- Cars and skins (owner: CarObject and the garage's car list) ---

int ContentNames::skinCount(int car) {
    // The fewest skins each car needs to satisfy every table that names one.
    static const int kSkins[kCarCount + 1] = {0,
                                              3, 5, 15, 2, 4, 5, 3, 2, 1, 1,     // 1-10
                                              2, 4, 7, 3, 3, 4, 5, 3, 3, 3,      // 11-20
                                              6, 4, 2, 3, 2, 3, 3, 3, 6, 4,      // 21-30
                                              3, 3, 4};                          // 31-33
    // Entry 0 is padding so that the car number is the index: car 3 gives 15 and car 33 gives 4. A
    // number outside 1 to kCarCount gives 0, so a loop over its skins does nothing.
    return car >= 1 && car <= kCarCount ? kSkins[car] : 0;
}

// Starts from the frames CarObject itself plays and adds the ones it does not list. The insert
// goes to second place, which requires playFrames to return at least one name. Car 33 alone gets a
// trailer frame, matching the extra bCar node that assets() asks of it.
std::vector<std::string> ContentNames::carFrames(int car, int skin) {
    std::vector<std::string> frames = CarObject::playFrames(car, skin);
    frames.insert(frames.begin() + 1, format("CarS-%d-%d", car, skin));
    if (car == 33) frames.push_back(CarObject::trailerFrame(skin));
    return frames;
}

// Car 3 with skin 7 gives "3.7", the same number form that ends the MissionCar keys in textKeys().
std::string ContentNames::colorKey(int car, int skin) { return format("%d.%d", car, skin); }

// --- Sheets (owner: Loading and Loading2) ---

std::vector<int> ContentNames::cachedSheets() { return {1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 16, 9}; }

// Shares no number with cachedSheets(). Together the two cover 1 to 16 except 11, so a new sheet
// belongs in exactly one of them.
std::vector<int> ContentNames::lateSheets() { return {10, 14, 15}; }

// Frames named directly by code, grouped by the screen that uses them. Numbered series go through
// range(), whose bounds must follow the frames that exist; irregular names are spelled out.
// Per-skin car frames are left to carFrames().
std::vector<std::string> ContentNames::codeFrames() {
    std::vector<std::string> f;
    // The run camera's invisible target.
    f.push_back("Car-1");
    // ObjectTerrain: coins with their theme prefixes, birds, police, the door button, themes.
    append(f, range("Coin-%d", 1, 6));
    append(f, range("CoinL-%d", 1, 6));
    // The prefix is joined to "%d" first and the result becomes the format, so "C-3-" yields C-3-1
    // to C-3-6, and the six prefixes give 36 names. The temporary string lives until the append is
    // done, which keeps the c_str() pointer valid. A prefix must not contain a percent sign.
    for (const char* prefix : {"C-3-", "C-4-", "C-5-", "CL-3-", "CL-4-", "CL-5-"})
        append(f, range((std::string(prefix) + "%d").c_str(), 1, 6));
    // Four kinds with five frames each make 20 names, Bird1-1 to Bird4-5.
    for (int kind = 1; kind <= 4; ++kind)
        for (int n = 1; n <= 5; ++n) f.push_back(format("Bird%d-%d", kind, n));
    append(f, range("bat%d", 1, 6));
    f.push_back("segal5");
    // Asked from ObjectFlock instead of spelled here, so a change to its light frames reaches this
    // list by itself.
    for (int s = 1; s <= 6; ++s) append(f, ObjectFlock::lightFrameNames(s));
    f.push_back("exdliss-3_0017_Layer-46-copy-2");
    // The themed replacements are taken from LHSprite::frameForSelectedCar by the validator.
    append(f, {"exdliss-2_0000_Layer-97", "exdliss-2_0021_Layer-86", "exdliss-3_0050_Layer-28"});
    // Loading, transition overlay and arrival.
    append(f, {"Logo2", "MPBG2", "LogoN-1"});
    // The numbers skip 6 and 7, so range() does not fit. Each one needs both halves of a pair,
    // such as LogoN-1-5 and LogoN-2-5, which makes 14 names besides the plain LogoN-1 above.
    for (int n : {5, 8, 9, 10, 11, 12, 13}) {
        f.push_back(format("LogoN-1-%d", n));
        f.push_back(format("LogoN-2-%d", n));
    }
    append(f, range("Nitro%d", 1, 17));
    append(f, {"hashtagName", "new-gui-export-6_0005_Layer-59", "Tip1-1", "Tip1-2", "Tip2-1", "Tip2-2", "Shine3",
               "shine"});
    // SceneGame: HUD and tutorial.
    append(f, {"Pause", "new-gui-export_0010_Layer-25", "R-export"});
    append(f, range("imd-p-%d", 1, 5));
    append(f, {"new-gui-export-4_0002_Layer-74-copy-2", "new-gui-export_0007_Layer-28", "HandTut", "SkipTuto",
               "new-gui-export-5_0002_Layer-19", "TutuorialButton", "new-gui-export-5_0000_Layer-56"});
    // SceneGameMP: HUD and results; the garage's versus screen reuses them.
    append(f, {"new-gui-export-5_0002_Layer-8", "MPBG", "vs", "PPP1", "PPP2", "P1Name", "P2Name"});
    append(f, range("Char_%d", 1, 36));
    // The S follows the number, so this is a second full set, Char_1S to Char_36S. Both lines must
    // keep the same upper bound if every character is to have both frames.
    append(f, range("Char_%dS", 1, 36));
    append(f, {"new-gui-export-2_0010_Layer-29", "new-gui-export-2_0009_Layer-30", "new-gui-export-2_0008_Layer-31",
               "GUI_Coin", "new-gui-export-4_0000_Layer-35", "p2Arrow"});
    append(f, range("text-%d", 1, 3));
    append(f, range("LoadingWir-%d", 1, 7));
    append(f, range("clock-%d", 1, 7));
    append(f, {"new-gui-export-5_0001_Layer-9", "new-gui-export-5_0000_Layer-10", "new-gui-export-3_0002_Layer-14",
               "new-gui-export-3_0003_Layer-102-copy-4", "new-gui-export-3_0004_Layer-13",
               "new-gui-export-3_0005_Layer-113-copy", "new-gui-export-3_0006_Layer-12"});
    append(f, range("unboxing-%d", 1, 19));
    // SceneCar (garage).
    append(f, {"new-gui-export-5_0000_Layer-50", "new-gui-export-6_0000_Layer-54-copy",
               "new-gui-export-6_0001_Layer-71-copy", "new-gui-export-5_0001_Layer-62-copy-2",
               "new-gui-export-6_0016_Layer-62-copy-2", "GUI-export-2_0012_Layer-157", "CoinsShopB", "goldLock",
               "goldBl", "new-gui-export-6_0007_Layer-49", "new-gui-export-6_0000_Layer-58",
               "new-gui-export_0019_Layer-14", "new-gui-export_0000_Layer-82", "new-gui-export_0001_Layer-81",
               "upgrade-ui12", "CarSkinN", "GUI-export_0034_Layer-42", "new-gui-export-6_0002_Layer-70", "CoinAdd",
               "Tajoob"});
    // SceneGarage (upgrades).
    append(f, {"new-gui-export_0003_Layer-31-copy", "new-gui-export_0002_Layer-31-copy-2",
               "new-gui-export_0004_Layer-31", "new-gui-export-5_0000_Layer-55",
               "new-gui-export-6_0016_Layer-62-copy-2dd"});
    // Shop.
    append(f, {"S-PS", "S-PU", "S-PB"});
    append(f, range("PartCar_%d", 1, 14));
    append(f, {"new-gui-export-3_0001_Layer-37-copy", "new-gui-export-3_0000_Layer-38-copy",
               "new-gui-export-6_0001_Layer-116-copy-3", "new-gui-export-6_0000_Layer-116-copy-4"});
    append(f, range("ShopB%d", 1, 3));
    // The trailing letter is a capital O, not a zero: ShopB1O to ShopB3O stand beside ShopB1 to
    // ShopB3.
    append(f, range("ShopB%dO", 1, 3));
    append(f, range("CoinP%d", 1, 4));
    // GameOver, gifts and luck.
    append(f, {"HighScoreStanp", "new-gui-export-6_0001_Layer-72", "new-gui-export-2_0001_Layer-23", "dotEP",
               "new-gui-export-4_0023_Layer-28", "new-gui-export_0019_Layer-31-copy-7", "GUI-export_0032_Layer-38"});
    append(f, range("Box-%d", 1, 13));
    append(f, range("luck-%d", 1, 5));
    // Continues the series above with a gap: luck-6 and luck-7 are not in this list.
    append(f, {"luck-8", "luck-9", "luck-10", "new-gui-export-6_0011_Layer-46"});
    // Continue offer, sliders, settings.
    append(f, range("counterN%d", 1, 5));
    append(f, {"GUI-export_0012_Layer-43-copy-3", "GUI-export_0010_Layer-60", "GUI-export_0011_Layer-45-copy"});
    // One frame per language code, such as lb-EN. Another language needs its code added here.
    for (const char* code : {"EN", "ES", "IT", "DE", "RU", "FR", "PT", "CN", "JA", "KO", "TW", "AR", "TR", "SW"})
        f.push_back(std::string("lb-") + code);
    append(f, {"cheersof-on", "cheersof-off"});
    return f;
}

// --- Level files (owners: the scene classes, ObjectTerrain, ObjectBG, CarObject, the popups) ---

std::vector<ContentNames::LevelFile> ContentNames::sceneFiles() {
    // Each entry holds a file, the nodes it must contain and its tags, which stay empty for all
    // the scenes here. A node written without a Kind takes the default of its struct; a Kind is
    // given where more than presence matters.
    return {
        {"res/Loading.lhplist", {{"@ui"}, {"UntitledTexturedShape"}}, {}},
        {"res/SceneGame.lhplist",
         {{"@world/Camera", Kind::Camera},
          {"@ui/tNote2/Title"},
          {"@ui/tNote2/Misson1", Kind::Transparent},
          {"@ui/tNote2/Misson2", Kind::Transparent},
          {"@ui/tNote2/Miss1Loading", Kind::Sized},
          {"@ui/tNote2/Miss2Loading", Kind::Sized},
          {"@ui/tNote2/Miss1Tick", Kind::Sprite},
          {"@ui/tNote2/Miss2Tick", Kind::Sprite},
          {"@ui/TextureBW"}},
         {}},
        {"res/SceneCar.lhplist",
         {{"@ui/Banner/BUYC", Kind::Sprite},
          {"@ui/Banner/BUYC1", Kind::Sprite},
          {"@ui/Banner/Play", Kind::Sprite},
          {"@ui/Banner/MultiP", Kind::Sprite},
          {"@ui/Banner/EvPlay", Kind::Sprite},
          {"@ui/Banner/Shop", Kind::Sprite},
          {"@world/BG"}},
         {}},
        {"res/Garage.lhplist",
         {{"@world"},
          {"@ui"},
          {"l1"},
          {"l2"},
          {"l3"},
          {"l1Caption", Kind::Sized},
          {"l2Caption", Kind::Sized},
          {"l3Caption", Kind::Sized},
          {"buy1", Kind::Sprite},
          {"Buy2", Kind::Sprite},
          {"Back", Kind::Sprite},
          {"upgrade", Kind::Sprite},
          {"name"}},
         {}},
        // StartPlayer1/2 may sit in the scene or in every map; the validator checks either.
        {"res/SceneGameMP.lhplist", {{"@ui/TextureBW"}, {"@world/Camera", Kind::Camera}}, {}},
        {"res/SceneMatchWait.lhplist",
         {{"@ui/Title", Kind::Sized}, {"@ui/Wheel", Kind::Sprite}, {"@ui/Searching", Kind::Sized},
          {"@ui/Back", Kind::Sprite}},
         {}},
    };
}

// Maps 2 and 4 are left out. Adding a number here makes assets() require that map's file too.
std::vector<int> ContentNames::raceMaps() { return {1, 3, 5, 6, 7, 8, 9, 10}; }

// Picks the maps that need checkpoints. It should stay a subset of raceMaps(), since assets() asks
// only about maps from that list.
bool ContentNames::isRacingMap(int map) { return map == 1 || map == 5 || map == 6; }

// Map 5 becomes "MapMP5A".
std::string ContentNames::raceMapAsset(int map) { return format("MapMP%dA", map); }

// Both ranges include their ends: 29, 200 and 219 need the node, while 30, 199 and 220 do not.
bool ContentNames::terrainPieceNeedsStart(int piece) {
    return (piece >= 1 && piece <= 29) || (piece >= 200 && piece <= 219);
}

// Builds the list group by group, then marks the popups in a last pass that compares names, so
// that pass must come after every popup has been added. Node lists are copied into each entry, so
// extending one entry leaves the others as they were.
std::vector<ContentNames::LevelFile> ContentNames::assets() {
    std::vector<LevelFile> list;
    // ObjectTerrain: pieces, first pieces by car, tutorial pieces, the restart piece.
    const std::vector<Required> piece = {{"NodeData", Kind::Sized}, {"Back"}};
    for (int i = 1; i <= kTerrainPieces; ++i) {
        LevelFile f{format("W1S%d", i), piece, {}};
        // Added to this entry's own copy; the shared piece list stays at two nodes for the pieces
        // that need no start.
        if (terrainPieceNeedsStart(i)) f.nodes.push_back({"Start1"});
        list.push_back(f);
    }
    std::vector<Required> first = piece;
    first.push_back({"Start1"});
    // "Start1" is used in two ways: here as the name of an asset, and in the first list as a node
    // each of these assets must contain.
    for (int i = 1; i <= 8; ++i) list.push_back({format("Start%d", i), first, {}});
    list.push_back({"T1", first, {}});  // its 50 coins are counted by the validator
    LevelFile t2{"T2", first, {"StartAn4"}};
    t2.nodes.push_back({"train1"});
    list.push_back(t2);
    list.push_back({"T3", first, {"SHILD"}});
    list.push_back({"DieS1", first, {}});
    // ObjectBG.
    list.push_back({"BG3", {{"NodeData", Kind::Sized}}, {}});
    // CarObject.
    for (int car = 1; car <= kCarCount; ++car) {
        // The wheel and nitro names are paths below MainCar, so moving one of them out of that
        // node in a car's file breaks the requirement even if its name is kept.
        LevelFile f{format("Car-%d", car),
                    {{"MainCar", Kind::Sprite},
                     {"MainCar/wR"},
                     {"MainCar/wL"},
                     {"MainCar/NR"},
                     {"MainCar/NL"}},
                    {"CAR"}};
        // The only car with a second body sprite; carFrames() adds the trailer frame for the same
        // number.
        if (car == 33) f.nodes.push_back({"bCar", Kind::Sprite});
        list.push_back(f);
    }
    // The police waves (ObjectFlock in SceneGame).
    for (int i = 1; i <= 6; ++i) list.push_back({format("Poli-%d", i), {}, {"FOLCK", "PCRASH"}});
    // SceneGameMP: the maps the draw can pick.
    for (int map : raceMaps()) {
        LevelFile f{raceMapAsset(map), {{"Back"}}, {}};
        // Map 5 must hold Back, CPOINT1 to CPOINT5 and something tagged CPOINT, while map 3 needs
        // just Back. The numbered nodes and the shared tag are separate requirements.
        if (isRacingMap(map)) {
            for (int n = 1; n <= 5; ++n) f.nodes.push_back({format("CPOINT%d", n)});
            f.tags.push_back("CPOINT");
        }
        list.push_back(f);
    }
    // Popups.
    std::vector<Required> gameOver = {{"Banner"}, {"Banner2", Kind::Sized}};
    for (const std::string& n : range("Banner-%d", 1, 5)) gameOver.push_back({n});
    // it7 and it8 are not required. With the two banners and Banner-1 to Banner-5 above, the popup
    // needs 15 nodes.
    for (int n : {1, 2, 3, 4, 5, 6, 9, 10}) gameOver.push_back({format("it%d", n), Kind::Sprite});
    // From here on the names must match the popup list in the closing loop letter for letter. A
    // new popup missing from that loop would not get onUINode set.
    list.push_back({"GameOver", gameOver, {}});
    list.push_back({"DeathTimer",
                    {{"watchVideo", Kind::Sprite}, {"CoinsC", Kind::Sprite}, {"NoButton", Kind::Sprite}, {"Banner"}},
                    {}});
    list.push_back({"Pause",
                    {{"Banner/Audio", Kind::Sized},
                     {"Banner/Music", Kind::Sized},
                     {"Banner/Exit", Kind::Sprite},
                     {"mai", Kind::Sprite}},
                    {}});
    list.push_back({"ShopS",
                    {{"Banner/ShopB1", Kind::Sprite},
                     {"Banner/ShopB2", Kind::Sprite},
                     {"Banner/ShopB3", Kind::Sprite},
                     {"Banner/Exit", Kind::Sprite}},
                    {}});
    list.push_back({"CoinsShop",
                    {{"Banner/It1", Kind::Sprite},
                     {"Banner/It1/Price1"},
                     {"Banner/It1/AM1"},
                     {"Banner/Exit", Kind::Sprite}},
                    {}});
    list.push_back({"Settings",
                    {{"Banner/Audio"},
                     {"Banner/Music"},
                     {"Banner/Exit", Kind::Sprite},
                     {"lan", Kind::Sprite},
                     {"cre", Kind::Sprite},
                     {"on-off-cheers", Kind::Sprite},
                     {"res", Kind::Sized}},
                    {}});
    list.push_back({"MessageFree",
                    {{"Banner/UntitledNode", Kind::Sized}, {"Banner/button", Kind::Sprite}, {"Banner/Exit", Kind::Sprite}},
                    {}});
    list.push_back(
        {"MessageF", {{"Banner/Yes", Kind::Sprite}, {"Banner/Exit", Kind::Sprite}, {"Banner/RateN"}}, {}});
    // A popup loads its asset onto the host scene's UI node.
    for (LevelFile& f : list)
        for (const char* popup : {"GameOver", "DeathTimer", "Pause", "ShopS", "CoinsShop", "Settings", "MessageFree",
                                  "MessageF"})
            if (f.name == popup) f.onUINode = true;
    return list;
}

// --- Texts (owner: every screen through DataShared::getTextName) ---

std::vector<std::string> ContentNames::textKeys() {
    // Keys are grouped by the screen that shows them. Nothing removes duplicates, so a key wanted
    // by two screens needs listing only once.
    std::vector<std::string> k;
    // Overlay and platform.
    append(k, range("Tip%d", 1, 15));
    append(k, {"SoonB", "SoonT"});
    // Run.
    append(k, {"Level", "TUTORIAL", "Nitro", "Reverse", "cool", "SkillBonus", "taskComp", "PolW"});
    // Starts at 2, giving the 21 keys Great2 to Great22; Great1 is not asked for.
    append(k, range("Great%d", 2, 22));
    // Race.
    append(k, {"CarLevel", "connER", "conConnTnER"});
    append(k, {"Searching"});  // the search's waiting screen
    // Garage.
    append(k, {"singleP", "mutliP", "free", "avilabTr", "Garage", "skins", "UpdateMess", "Update"});
    // The bound is written out, unlike the car loop in assets() that runs to kCarCount, so a new
    // car needs this number raised by hand.
    append(k, range("carName%d", 1, 33));
    // Keys for a whole car, with no skin number: MissionCar3 is a different key from MissionCar3.7
    // below.
    for (int car : {3, 15, 19, 23}) k.push_back(format("MissionCar%d", car));
    // Upgrade scene: every skin pair a mission names.
    append(k, {"BuyCarFirst", "BuyCarFirstT"});
    append(k, {"Speed", "Handling", "Skidding"});  // the stat bars' captions
    // Each pair is a car and one of its skins, 39 in all. A skin must not go past skinCount() for
    // its car: car 3 reaches 14 of 15, and car 13 uses its last one, 7. A new skin mission needs
    // its pair here, or its text goes unlisted.
    static const int kMissionSkins[][2] = {{1, 3},  {2, 1},  {2, 5},  {3, 7},  {3, 9},  {3, 14}, {4, 2},  {5, 1},
                                           {5, 3},  {5, 4},  {6, 4},  {6, 5},  {7, 2},  {8, 2},  {12, 3}, {12, 4},
                                           {13, 5}, {13, 6}, {13, 7}, {14, 3}, {15, 2}, {16, 2}, {16, 3}, {16, 4},
                                           {17, 2}, {17, 4}, {17, 5}, {18, 3}, {19, 2}, {20, 2}, {20, 3}, {21, 4},
                                           {21, 6}, {22, 3}, {24, 2}, {24, 3}, {25, 2}, {26, 2}, {27, 2}};
    // The pair 3 and 14 becomes "MissionCar3.14".
    for (const auto& pair : kMissionSkins) k.push_back(format("MissionCar%d.%d", pair[0], pair[1]));
    // Shop, game over, other popups, the unused second message kind.
    append(k, {"NotECoi", "NeedCoin", "disMag", "disSh"});
    append(k, {"Top", "shareRec", "shareRec2", "coinsD", "rate", "Claim", "toGO", "DoubleValue", "tm", "select"});
    append(k, {"WatchAD", "SaveMe", "MainMenu", "cheersONOFF", "Watch", "Invite", "Rate", "NoteY", "DoRate"});
    append(k, {"Pause", "Settings", "Music", "Effects"});  // popup titles and slider captions
    append(k, {"Yes", "No", "NotfiB"});
    return k;
}

// --- Other files ---

std::vector<std::string> ContentNames::extraSounds() {
    // Popups, garage and race play these through SonoAudioEngine (which adds ".ogg"); the
    // gravity area plays "Speed.caf" through the engine; the raw ".wav" files ship too.
    return {"sounds/camShote.caf.ogg", "sounds/alterr.caf.ogg",      "sounds/unboxing.caf.ogg",
            "sounds/Hide-Banner.caf.ogg", "sounds/ShowB.wav.ogg",    "sounds/Show-Banner.wav.ogg",
            "sounds/ShowB.wav",        "sounds/Show-Banner.wav",     "sounds/Speed.caf"};
}

std::vector<std::string> ContentNames::particleFiles() {
    // GameOver, the coins.
    std::vector<std::string> files;
    // The folder is part of each name, and it is not the same for all: one file sits in PART, the
    // rest in data.
    append(files, {"PART/WON.plist", "data/Coin.plist", "data/Poof.plist", "data/ribbon.plist"});
    return files;
}

// Each entry joins a skeleton to its atlas and names the animations the code plays, so an
// animation renamed in the JSON has to be renamed here and where it is played.
std::vector<ContentNames::Skeleton> ContentNames::skeletons() {
    // Loading2 (logo), SceneGame (tutorial), GameOver (win).
    return {{"Spine/logo.json", "Spine/logo.atlas", {"animation"}},
            {"Spine/skeleton.json", "Spine/skeleton.atlas", {"LR2", "nitro", "nitro2"}},
            {"Spine/win2.json", "Spine/win2.atlas", {"animation"}}};
}

// Whole paths with their extension, Texture1.png to Texture6.png, unlike the bare frame names
// above.
std::vector<std::string> ContentNames::repeatTextures() { return range("res/hd/Texture%d.png", 1, 6); }

// Type names kept as plain text with no tie to the classes: renaming a class or adding a node type
// changes nothing here until the list is edited.
std::vector<std::string> ContentNames::nodeTypes() {
    return {"LHGameWorldNode", "LHUINode",        "LHBackUINode",      "LHNode",           "LHSprite",
            "LHAsset",         "LHBone",          "LHBoneNodes",       "LHCamera",         "LHBezier",
            "LHTexturedShape", "LHParallax",      "LHParallaxLayer",   "LHWaves",          "LHAreaGravity",
            "LHRopeJoint",     "LHRevoluteJoint", "LHDistanceJoint",   "LHWeldJoint",      "LHPrismaticJoint",
            "LHWheelJoint",    "LHPulleyJoint",   "LHGearJoint"};
}
