// Loading2: the second loading scene. Opens the multiplayer connection, shows the animated
// logo for 2.4 s, puts up the transition overlay and hands over to the garage, or to a first
// run while the player is still in the first three mission levels.
#pragma once

#include <string>

#include "game/levels/LHScene.h"

class Loading2 : public LHScene {
public:
    static Loading2* createScene();
    bool initWithContentOfFile(const std::string& path) override;

    void goToMainMenu();
    void replaceScene();

protected:
    Loading2() = default;

private:
    eng::Size winSize_;
};
