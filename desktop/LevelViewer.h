// LevelViewer: driftgame --scene PATH. Opens any ".lhplist" scene, or an ".lhasset" piece
// (PATH may name "X.lhasset" or its file "X.lhasset.plist") centred in a plain 750 × 1334
// viewer scene. PATH is opened as given when it names a file from the working folder, else
// it is looked up in the data folder. A missing, empty or broken file, or a folder, prints
// the loader's kind of error line (the host sends those to stderr).
// With --dump the built tree is printed as one JSON document on stdout instead, and nothing
// else goes there; with --frames N as well, after the level ran N frames of 1/60 s.
#pragma once

#include <string>

class LHScene;

class LevelViewer {
public:
    // The loaded scene (autoreleased), or null after the loader's message.
    static LHScene* load(const std::string& path);
    // Runs the loaded scene in the director; false when it cannot be loaded.
    static bool open(const std::string& path);
    // Prints the JSON tree, at load or after frames > 0 frames; the process exit status (0,
    // or 1 when it cannot be loaded).
    static int dump(const std::string& path, long long frames = -1);
};
