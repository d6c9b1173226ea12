// EasyJNI: static calls into the host activity by class name, method name and argument
// list, the signature built from the arguments' types. On the desktop the "JNI" lookup
// goes to HostRegistry. A method that is not there logs one "EasyJNI" error line and the
// call returns the default (nothing, false, 0).
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/HostRegistry.h"
#include "platform/HostValue.h"

// What a lookup found, as JniMethodInfo carries it on the phone.
struct HostMethodInfo {
    JNIEnv* env = nullptr;
    std::string className;
    std::string methodName;
    std::string signature;
    HostMethod method;
};

class EasyJNI {
public:
    template <typename... Ts>
    static void callStaticVoidMethod(const std::string& className, const std::string& methodName, Ts... xs) {
        HostMethodInfo info;
        const std::string signature = "(" + getJNISignature(xs...) + ")V";
        if (getStaticMethodInfo(info, className, methodName, signature)) {
            info.method(HostArgs{convert(info, xs)...});
            deleteLocalRefs(info.env);
        } else {
            reportError(className, methodName, signature);
        }
    }

    template <typename... Ts>
    static bool callStaticBooleanMethod(const std::string& className, const std::string& methodName, Ts... xs) {
        HostMethodInfo info;
        const std::string signature = "(" + getJNISignature(xs...) + ")Z";
        bool result = false;
        if (getStaticMethodInfo(info, className, methodName, signature)) {
            HostValue value = info.method(HostArgs{convert(info, xs)...});
            // Only a real boolean true counts, as with JNI_TRUE.
            const bool* b = std::get_if<bool>(&value);
            result = b && *b;
            deleteLocalRefs(info.env);
        } else {
            reportError(className, methodName, signature);
        }
        return result;
    }

    static bool getStaticMethodInfo(HostMethodInfo& info, const std::string& className, const std::string& methodName,
                                    const std::string& signature);
    static void reportError(const std::string& className, const std::string& methodName, const std::string& signature);

    // Arguments become host values; strings are recorded as local references of the call.
    static HostValue convert(HostMethodInfo& info, const char* text);
    static HostValue convert(HostMethodInfo& info, const std::string& text);
    template <typename T>
    static HostValue convert(HostMethodInfo&, T x) {
        return HostValue(x);
    }
    static void deleteLocalRefs(JNIEnv* env);
    static size_t getLocalRefCount(JNIEnv* env);

    static std::string getJNISignature() { return ""; }
    static std::string getJNISignature(bool) { return "Z"; }
    static std::string getJNISignature(int) { return "I"; }
    static std::string getJNISignature(long long) { return "J"; }
    static std::string getJNISignature(float) { return "F"; }
    static std::string getJNISignature(double) { return "D"; }
    static std::string getJNISignature(const char*) { return "Ljava/lang/String;"; }
    static std::string getJNISignature(const std::string&) { return "Ljava/lang/String;"; }
    template <typename T, typename... Ts>
    static std::string getJNISignature(T x, Ts... xs) {
        return getJNISignature(x) + getJNISignature(xs...);
    }

private:
    static std::mutex& refsMutex();
    static std::map<JNIEnv*, std::vector<std::string>>& localRefs();
};
