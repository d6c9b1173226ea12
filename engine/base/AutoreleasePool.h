// The per-frame pool behind Ref::autorelease(). The director clears it once a frame,
// after drawing; tests may clear it themselves.
#pragma once

#include <cstddef>
#include <vector>

namespace eng {

class Ref;

class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();

    void addObject(Ref* object);
    // Releases every queued object once, in the order queued. Objects autoreleased
    // while clearing go to the next round.
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
    bool clearing_ = false;
};

}  // namespace eng
