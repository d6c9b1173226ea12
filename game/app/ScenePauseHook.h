// What the application object needs of the run scene when the game comes back from the
// background: a way to open its pause popup. The run scene (tag 21) implements it.
#pragma once

class ScenePauseHook {
public:
    virtual ~ScenePauseHook() = default;
    virtual void pauseFunction() = 0;
};
