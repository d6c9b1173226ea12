// LHFollowedNode: the node a camera or parallax follows, named by uuid in the level and
// looked up among the game world's descendants until it exists (it may load later). The
// node is held; one that contains the follower is refused (it would hold itself through
// the follower, and following your own container means nothing).
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"


class LHFollowedNode {
public:
    void setUUID(const std::string& uuid) { uuid_ = uuid; }
    // The node (null while none); a pending uuid is looked up under follower's game world.
    eng::Node* get(eng::Node* follower);
    // Sets the node (null clears it); false, and nothing set, for a container of follower.
    bool set(eng::Node* node, eng::Node* follower);

private:
    std::string uuid_;
    eng::RefPtr<eng::Node> node_;
};
