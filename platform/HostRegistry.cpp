/*
 * Maps class name, method name and signature, all matched exactly, to a callable, with mutex_
 * guarding the map.
 */
#include "platform/HostRegistry.h"

// Callers use the address, not the content.
struct JNIEnv {
    int unused = 0;
};

HostRegistry* HostRegistry::getInstance() {
    static HostRegistry instance;
    return &instance;
}

void HostRegistry::registerStaticMethod(const std::string& className, const std::string& methodName,
                                        const std::string& signature, HostMethod method) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Registering the same key again replaces the earlier callable.
    methods_[Key(className, methodName, signature)] = std::move(method);
}

void HostRegistry::unregisterClass(const std::string& className) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = methods_.begin(); it != methods_.end();) {
        it = std::get<0>(it->first) == className ? methods_.erase(it) : std::next(it);
    }
}

void HostRegistry::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    methods_.clear();
}

bool HostRegistry::findStaticMethod(const std::string& className, const std::string& methodName,
                                    const std::string& signature, HostMethod& method) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = methods_.find(Key(className, methodName, signature));
    // An empty callable counts as not found, so a caller never invokes one.
    if (it == methods_.end() || !it->second) return false;
    // Copied out so that the caller runs it without the lock, and it may use the registry itself.
    method = it->second;
    return true;
}

JNIEnv* HostRegistry::getEnv() {
    // One per thread, so the pointer tells threads apart.
    thread_local JNIEnv env;
    return &env;
}
