// LHUserPropertyProtocol: the base of typed user properties attached to level nodes
// ("userPropertyName" + "userPropertyInfo"). Property classes register a creator under
// their name; the node owns the object it gets.
#pragma once

#include <functional>
#include <string>

class LHDictionary;

class LHUserPropertyProtocol {
public:
    using Creator = std::function<LHUserPropertyProtocol*()>;

    virtual ~LHUserPropertyProtocol() = default;
    virtual std::string getClassName() const { return std::string(); }
    virtual void setPropertiesFromDictionary(LHDictionary* dict) { (void)dict; }

    // Registers (or replaces) the class made for a "userPropertyName"; returns true so that
    // it can initialise a static.
    static bool registerUserProperty(const std::string& name, Creator creator);
    // A new object (owned by the caller), or null for a name nothing registered.
    static LHUserPropertyProtocol* createWithName(const std::string& name);
};
