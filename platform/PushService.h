// PushService: the desktop stand-in for the push-notification service. It keeps whether it
// was initialised and started and writes each call to the analytics log.
#pragma once

class PushService {
public:
    static PushService* getInstance();

    // At launch.
    void init();
    // When the player opts in.
    void start();
    bool isInitialised() const { return initialised_; }
    bool isStarted() const { return started_; }

private:
    PushService() = default;
    bool initialised_ = false;
    bool started_ = false;
};
