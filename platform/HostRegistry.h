// HostRegistry: the static methods of the host "activity", by class name, method name and
// JNI signature ("()V", "()Z", "(Ljava/lang/String;I)V"...). The desktop host fills it in
// at start; EasyJNI looks methods up here the way it would through JNI. Thread-safe.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/HostValue.h"

class HostRegistry {
public:
    static HostRegistry* getInstance();

    void registerStaticMethod(const std::string& className, const std::string& methodName,
                              const std::string& signature, HostMethod method);
    void unregisterClass(const std::string& className);
    void clear();

    // Copies the method out; false when no such class, name and signature is registered.
    bool findStaticMethod(const std::string& className, const std::string& methodName, const std::string& signature,
                          HostMethod& method) const;

    // The calling thread's environment handle (one per thread, as with JNI).
    static JNIEnv* getEnv();

private:
    HostRegistry() = default;
    using Key = std::tuple<std::string, std::string, std::string>;
    mutable std::mutex mutex_;
    std::map<Key, HostMethod> methods_;
};
