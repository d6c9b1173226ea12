/*
 * Creates level nodes from dictionaries, loads the fields they share and searches the finished
 * tree. The factory picks a creator by node type, the creator's init runs the loaders, and loading
 * the children calls the factory again, so the tree grows by recursion under the load guard. The
 * class is mixed in beside eng::Node, so methods that need the node cast to it first and do
 * nothing when there is none. Positions depend on the parent and the scene above, so a node must
 * be attached before its transformation is read.
 */
#include "game/levels/LHNodeProtocol.h"

#include "engine/scene/Node.h"
#include "game/levels/LHArray.h"
#include "game/levels/LHDevice.h"
#include "game/levels/LHDictionary.h"
#include "game/levels/LHLoadGuard.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHUserPropertyProtocol.h"
#include "game/levels/LHUtils.h"
#include "game/levels/LHTypeCast.h"

LHNodeProtocol::LHNodeProtocol() = default;
LHNodeProtocol::~LHNodeProtocol() = default;

void LHNodeProtocol::setTags(LHArray* tags) {
    tags_.clear();
    if (!tags) return;
    tags_.reserve(tags->count());
    for (size_t i = 0; i < tags->count(); ++i) {
        const LHEntry* e = tags->objectAtIndex(i);
        // Nested containers are skipped, so tags_ can end up shorter than the array.
        if (e->isLeaf()) tags_.push_back(e->text);
    }
}

bool LHNodeProtocol::containsTag(const std::string& tag) const {
    for (const std::string& t : tags_) {
        if (t == tag) return true;
    }
    return false;
}

// A cast across to a sibling base of the same object, which static_cast cannot do; null when the
// object is no engine node.
eng::Node* LHNodeProtocol::LHGetNode(LHNodeProtocol* protocol) { return dynamic_cast<eng::Node*>(protocol); }

LHNodeProtocol* LHNodeProtocol::LHGetNodeProtocol(eng::Node* node) { return LHTypeCast<LHNodeProtocol>(node); }

LHScene* LHNodeProtocol::sceneOfNode(eng::Node* node) {
    if (!node) return nullptr;
    eng::Node* root = node;
    while (root->getParent()) root = root->getParent();
    // The topmost ancestor need not be a level scene: a branch not yet attached to one gives null.
    return LHTypeCast<LHScene>(root);
}

// --- Searches ---

eng::Node* LHNodeProtocol::getChildNodeWithName(const std::string& name) {
    eng::Node* self = LHGetNode(this);
    if (!self) return nullptr;
    // Depth first in child order: a child is tested before its own subtree, and that subtree
    // before the next sibling. A child that is no level node hides everything below it.
    for (eng::Node* child : self->getChildren()) {
        LHNodeProtocol* p = LHGetNodeProtocol(child);
        if (!p) continue;
        if (child->getName() == name) return child;
        if (eng::Node* hit = p->getChildNodeWithName(name)) return hit;
    }
    return nullptr;
}

// Walks in the same order as the search by name, so of two nodes sharing a uuid the earlier one is
// returned.
eng::Node* LHNodeProtocol::getChildNodeWithUUID(const std::string& uuid) {
    eng::Node* self = LHGetNode(this);
    if (!self) return nullptr;
    for (eng::Node* child : self->getChildren()) {
        LHNodeProtocol* p = LHGetNodeProtocol(child);
        if (!p) continue;
        if (p->getUuid() == uuid) return child;
        if (eng::Node* hit = p->getChildNodeWithUUID(uuid)) return hit;
    }
    return nullptr;
}

std::vector<eng::Node*> LHNodeProtocol::getChildrenWithTags(const std::vector<std::string>& tags, bool any) {
    std::vector<eng::Node*> found;
    eng::Node* self = LHGetNode(this);
    if (!self) return found;
    for (eng::Node* child : self->getChildren()) {
        LHNodeProtocol* p = LHGetNodeProtocol(child);
        if (!p) continue;
        // An empty list matches nothing in either mode. Without this test the all-tags mode would
        // match every level node, since 0 pairs equals a size of 0.
        if (!tags.empty()) {
            if (any) {
                bool hit = false;
                for (const std::string& t : p->tags_) {
                    for (const std::string& want : tags) hit = hit || t == want;
                }
                if (hit) found.push_back(child);
            } else {
                // Counts equal pairs: when a and b are wanted, a node tagged a, b, c gives 2 and
                // matches, while one tagged only a gives 1 and does not. This takes both lists to
                // be free of repeats.
                size_t pairs = 0;
                for (const std::string& t : p->tags_) {
                    for (const std::string& want : tags) pairs += t == want ? 1 : 0;
                }
                if (pairs == tags.size()) found.push_back(child);
            }
        }
        // Searched whether or not the child itself matched, so a node comes before its descendants
        // in the result.
        std::vector<eng::Node*> below = p->getChildrenWithTags(tags, any);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

// --- Factory ---

eng::Node* LHNodeProtocol::createLHNodeWithDictionary(LHDictionary* dict, eng::Node* parent) {
    if (!dict) return nullptr;
    // Lives until this function returns, so children made inside create() count as nested in this
    // node.
    LHLoadGuard::NodeScope guard;
    if (!guard.allowed()) return nullptr;

    const std::string& nodeType = dict->stringForKey("nodeType");
    LHScene* scene = nullptr;
    // A scene that is the direct parent is used even when it is not the root of its tree;
    // otherwise the root is asked.
    if (LHScene::isLHScene(parent)) {
        scene = static_cast<LHScene*>(LHGetNodeProtocol(parent));
    } else {
        scene = sceneOfNode(parent);
    }

    const std::string& subclassType = dict->stringForKey("subclassNodeType");
    // The scene gets the first say on a custom class; when it offers no creator, the plain node
    // type is used below.
    if (!subclassType.empty() && scene) {
        LHNodeCreator create = scene->createNodeObjectForSubclassWithName(subclassType, nodeType);
        if (create) {
            eng::Node* node = create(dict, parent);
            LHNodeProtocol* p = LHGetNodeProtocol(node);
            if (p && p->isJoint()) scene->addLateLoadingNode(node);
            return node;
        }
    }

    const LHNodeTypeRegistry::Entry* entry = LHNodeTypeRegistry::find(nodeType);
    if (!entry || !entry->create) {
        LHUtils::printMessage("UNKNOWN NODE TYPE %s\n", nodeType.c_str());
        return nullptr;
    }
    // Registry joints go to the scene's late-loading list and the caller gets null even on
    // success, unlike a joint from the subclass branch, which is also returned. Without a scene
    // the joint is not made at all.
    if (entry->kind == LHNodeTypeRegistry::Kind::Joint) {
        if (scene) {
            if (eng::Node* joint = entry->create(dict, parent)) scene->addLateLoadingNode(joint);
        }
        return nullptr;
    }
    return entry->create(dict, parent);
}

// --- Loaders ---

void LHNodeProtocol::loadGenericInfoFromDictionary(LHDictionary* dict) {
    eng::Node* node = LHGetNode(this);
    if (!node || !dict) return;
    // Absent keys leave the node's own values alone; read without the test, a missing "alpha" or
    // "scale" would come back as 0. The uuid and tags are set regardless, so a missing key empties
    // them.
    if (dict->hasKey("name")) node->setName(dict->stringForKey("name"));
    setUuid(dict->stringForKey("uuid"));
    setTags(dict->arrayForKey("tags"));
    loadUserPropertyWithDictionary(dict);
    if (dict->hasKey("size")) node->setContentSize(dict->sizeForKey("size"));
    if (dict->hasKey("colorOverlay")) node->setColor(dict->colorForKey("colorOverlay"));
    if (dict->hasKey("alpha")) node->setOpacity(LHUtils::byteFromFloat(dict->floatForKey("alpha")));
    if (dict->hasKey("rotation")) node->setRotation(dict->floatForKey("rotation"));
    if (dict->hasKey("zOrder")) node->setLocalZOrder(dict->intForKey("zOrder"));
    if (dict->hasKey("scale")) {
        eng::Vec2 s = dict->pointForKey("scale");
        node->setScale(s.x, s.y);
    }
}

void LHNodeProtocol::loadUserPropertyWithDictionary(LHDictionary* dict) {
    if (!dict || !dict->hasKey("userPropertyInfo")) return;
    LHDictionary* info = dict->dictForKey("userPropertyInfo");
    const std::string& name = dict->stringForKey("userPropertyName");
    if (name != "GravityInfo") return;  // the one property class levels use
    std::unique_ptr<LHUserPropertyProtocol> property(LHUserPropertyProtocol::createWithName(name));
    if (!property) return;
    property->setPropertiesFromDictionary(info);
    // Stored only once it is filled; the earlier returns leave the current property in place.
    userProperty_ = std::move(property);
}

void LHNodeProtocol::loadTransformationInfoFromDictionary(LHDictionary* dict) {
    eng::Node* node = LHGetNode(this);
    if (!node || !dict) return;
    if (dict->hasKey("anchor")) {
        eng::Vec2 a = dict->pointForKey("anchor");
        // The file measures the anchor from the top and the engine from the bottom: (0.25, 0.2)
        // becomes (0.25, 0.8).
        node->setAnchorPoint(eng::Vec2(a.x, 1.0f - a.y));
    }
    if (!dict->hasKey("generalPosition")) return;
    eng::Vec2 pos = positionForNode(node, dict->pointForKey("generalPosition"));
    // The general position stands unless the table gives a text for this device.
    if (LHDictionary* devicePositions = dict->dictForKey("devicePositions")) {
        std::string text = LHDevice::devicePosition(devicePositions, eng::Size(750, 1334));
        if (!text.empty()) pos = positionForNode(node, LHUtils::pointFromString(text));
    }
    node->setPosition(pos);
}

eng::Vec2 LHNodeProtocol::positionForNode(eng::Node* node, const eng::Vec2& u) {
    LHScene* scene = sceneOfNode(node);
    eng::Size d = scene ? scene->getDesignResolutionSize() : eng::Size();
    eng::Vec2 o = scene ? scene->getDesignOffset() : eng::Vec2();
    eng::Node* parent = node ? node->getParent() : nullptr;
    LHNodeProtocol* pp = LHGetNodeProtocol(parent);
    bool rootParent = !parent || (pp && (pp->isScene() || pp->isGameWorldNode() || pp->isUINode() || pp->isBackUINode()));
    if (!rootParent) {
        const eng::Size& p = parent->getContentSize();
        // Here u is an offset from the parent's centre, y pointing down, scaled by the design size
        // and not by the parent's. With a 1000 x 500 design and a 200 x 100 parent, (0.1, 0.1)
        // gives x = 100 + 100 = 200 and y = 100 - 50 - 50 = 0.
        return eng::Vec2(d.width * u.x + p.width * 0.5f, p.height - d.height * u.y - p.height * 0.5f);
    }
    // Here u is a fraction of the design area measured from its top left corner. With a 1000 x 500
    // design and no offset, (0.25, 0.2) gives x = 250 and y = 500 - 100 = 400.
    return eng::Vec2(o.x + d.width * u.x, o.y + d.height - d.height * u.y);
}

void LHNodeProtocol::loadChildrenFromDictionary(LHDictionary* dict) {
    eng::Node* self = LHGetNode(this);
    LHArray* children = dict ? dict->arrayForKey("children") : nullptr;
    if (!self || !children) return;
    for (size_t i = 0; i < children->count(); ++i) {
        // The result can be ignored: the creator receives the parent to attach to, and null is
        // normal for joints and skipped nodes.
        if (LHDictionary* child = children->dictAtIndex(i)) createLHNodeWithDictionary(child, self);
    }
}

void LHNodeProtocol::loadChildrenFromDictionaryAsset(LHDictionary* dict) {
    // The children's names are read by the editor's runtime but not used: same as above.
    loadChildrenFromDictionary(dict);
}

void LHNodeProtocol::loadChildrenFromDictionaryLater(LHDictionary* dict, eng::Node* parent) {
    // Going through the factory keeps the load guard and the joint handling in force here too.
    createLHNodeWithDictionary(dict, parent);
}

// Tells this node and the level nodes below it that the world is going away. The world node calls
// it from its destructor body, while its eng::Node part still exists for the cast.
void LHNodeProtocol::markAsB2WorldDirty() {
    b2WorldDirty_ = true;
    eng::Node* self = LHGetNode(this);
    if (!self) return;
    for (eng::Node* child : self->getChildren()) {
        if (LHNodeProtocol* p = LHGetNodeProtocol(child)) p->markAsB2WorldDirty();
    }
}
