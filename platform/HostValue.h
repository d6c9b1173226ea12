// Values passed to and returned from host methods, in place of JNI's jvalue. Strings are
// owned copies, so a value may cross threads.
#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

using HostValue = std::variant<std::monostate, bool, int, long long, float, double, std::string>;
using HostArgs = std::vector<HostValue>;
using HostMethod = std::function<HostValue(const HostArgs&)>;

// Stand-ins for the JNI handle types the exported native functions take.
struct JNIEnv;
using jobject = void*;
