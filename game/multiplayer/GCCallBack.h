// GCCallBack: told by the room bridge when a match begins (the garage and the race scene
// are listeners). The bridge itself only ever calls matchStarted().
#pragma once

class GCCallBack {
public:
    virtual ~GCCallBack() = default;
    virtual void matchStarted() = 0;
    virtual void matchEnded() = 0;
    virtual void matchCancelled() = 0;
};
