/*
 * Looks up static host methods in HostRegistry and converts text arguments for calling them. Each
 * converted string is also recorded under the environment it was made for, imitating JNI local
 * references, so the count grows until deleteLocalRefs() drops that environment's whole list.
 */
#include "platform/EasyJNI.h"

#include "engine/base/Log.h"

bool EasyJNI::getStaticMethodInfo(HostMethodInfo& info, const std::string& className, const std::string& methodName,
                                  const std::string& signature) {
    // On failure info's environment and names keep their previous values, so check the result
    // before using them.
    if (!HostRegistry::getInstance()->findStaticMethod(className, methodName, signature, info.method)) return false;
    info.env = HostRegistry::getEnv();
    info.className = className;
    info.methodName = methodName;
    info.signature = signature;
    return true;
}

void EasyJNI::reportError(const std::string& className, const std::string& methodName, const std::string& signature) {
    eng::logTagged("EasyJNI", "Failed to find static java method. Class name: %s, method name: %s, signature: %s ",
                   className.c_str(), methodName.c_str(), signature.c_str());
}

std::mutex& EasyJNI::refsMutex() {
    static std::mutex m;
    return m;
}

// Callers must hold refsMutex() while they use the returned map.
std::map<JNIEnv*, std::vector<std::string>>& EasyJNI::localRefs() {
    static std::map<JNIEnv*, std::vector<std::string>> refs;
    return refs;
}

HostValue EasyJNI::convert(HostMethodInfo& info, const char* text) {
    // Null becomes an empty string, which is still recorded as a reference.
    return convert(info, std::string(text ? text : ""));
}

HostValue EasyJNI::convert(HostMethodInfo& info, const std::string& text) {
    std::lock_guard<std::mutex> lock(refsMutex());
    localRefs()[info.env].push_back(text);
    return HostValue(text);
}

void EasyJNI::deleteLocalRefs(JNIEnv* env) {
    std::lock_guard<std::mutex> lock(refsMutex());
    localRefs().erase(env);
}

size_t EasyJNI::getLocalRefCount(JNIEnv* env) {
    std::lock_guard<std::mutex> lock(refsMutex());
    // Uses find, since operator[] would add an empty entry for an unknown environment.
    auto it = localRefs().find(env);
    return it == localRefs().end() ? 0 : it->second.size();
}
