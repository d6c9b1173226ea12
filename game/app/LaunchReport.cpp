/*
 * Builds a JSON document by hand. Values become JSON text as they are added, so toJson only has to
 * join strings. The report's sections come from stored snapshots and from providers called while
 * the text is built, and a provider wins over a snapshot of the same name. write composes the
 * whole text before it opens the file.
 */
#include "game/app/LaunchReport.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/base/JsonText.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/popups/ScreenReport.h"

// Adding a key again replaces its value but keeps its first position: adding "a", "b" and "a"
// again gives "a" before "b", with the newer value.
ReportObject& ReportObject::addRaw(const std::string& key, std::string json) {
    for (auto& member : members_)
        if (member.first == key) {
            member.second = std::move(json);
            return *this;
        }
    members_.emplace_back(key, std::move(json));
    return *this;
}

ReportObject& ReportObject::add(const std::string& key, int value) { return addRaw(key, std::to_string(value)); }

ReportObject& ReportObject::add(const std::string& key, long long value) { return addRaw(key, std::to_string(value)); }

ReportObject& ReportObject::add(const std::string& key, double value) {
    // JSON has no spelling for NaN or infinity, so both are written as null.
    if (!std::isfinite(value)) return addRaw(key, "null");
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    // "-0.0000" and "0.0000" are the same number; keep one spelling.
    if (std::string(text) == "-0.0000") return addRaw(key, "0.0000");
    return addRaw(key, text);
}

ReportObject& ReportObject::add(const std::string& key, bool value) { return addRaw(key, value ? "true" : "false"); }

// Without this overload a string literal would convert to bool and be written as true. A null
// pointer becomes an empty string.
ReportObject& ReportObject::add(const std::string& key, const char* value) {
    return addRaw(key, eng::JsonText::quote(value ? value : ""));
}

ReportObject& ReportObject::add(const std::string& key, const std::string& value) {
    return addRaw(key, eng::JsonText::quote(value));
}

// The nested object is turned into text here, so later changes to value do not reach this one.
ReportObject& ReportObject::add(const std::string& key, const ReportObject& value) {
    return addRaw(key, value.toJson());
}

ReportObject& ReportObject::add(const std::string& key, const std::vector<std::string>& values) {
    std::string json = "[";
    for (size_t i = 0; i < values.size(); ++i) json += (i ? "," : "") + eng::JsonText::quote(values[i]);
    return addRaw(key, json + "]");
}

ReportObject ReportObject::listOf(const std::vector<ReportObject>& elements) {
    ReportObject list;
    list.list_ = true;
    // Goes past addRaw on purpose: the elements share an empty key, and addRaw would take each for
    // a repeat of the one before and keep just the last.
    for (const ReportObject& element : elements) list.members_.emplace_back(std::string(), element.toJson());
    return list;
}

std::string ReportObject::toJson() const {
    if (list_) {
        std::string json = "[";
        for (size_t i = 0; i < members_.size(); ++i) json += (i ? "," : "") + members_[i].second;
        return json + "]";
    }
    std::string json = "{";
    for (size_t i = 0; i < members_.size(); ++i)
        json += (i ? "," : "") + eng::JsonText::quote(members_[i].first) + ":" + members_[i].second;
    return json + "}";
}

LaunchReport* LaunchReport::getInstance() {
    static LaunchReport report;
    return &report;
}

void LaunchReport::setSnapshot(const std::string& section, const ReportObject& value) {
    // The provider has to go, or toJson would let it hide the new snapshot.
    providers_.erase(section);
    snapshots_[section] = value;
}

// A snapshot of the same section stays stored, hidden while the provider is registered and visible
// again after clearProvider. An empty function counts as removal, because toJson calls each stored
// provider unchecked.
void LaunchReport::setProvider(const std::string& section, Provider provider) {
    if (provider) providers_[section] = std::move(provider);
    else providers_.erase(section);
}

void LaunchReport::clearProvider(const std::string& section) { providers_.erase(section); }

void LaunchReport::clear() {
    snapshots_.clear();
    providers_.clear();
}

std::string LaunchReport::toJson(long long frame, const std::string& scene) const {
    ReportObject top;
    top.add("frame", frame).add("scene", scene);
    ScreenReport::addTo(top);
    // Merged in a copy, so the stored snapshots stay as they were. The map also gives the sections
    // their name order.
    std::map<std::string, ReportObject> sections = snapshots_;
    for (const auto& entry : providers_) sections[entry.first] = entry.second();
    for (const auto& entry : sections)
        if (entry.first != "frame" && entry.first != "scene") top.add(entry.first, entry.second);
    return top.toJson() + "\n";
}

bool LaunchReport::write(const std::string& path, long long frame, const std::string& scene) const {
    const std::string json = toJson(frame, scene);
    FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file && std::fwrite(json.data(), 1, json.size(), file) == json.size();
    // Closing flushes buffered data, so a full disk may show only here. The file is closed even
    // after a short write.
    if (file && std::fclose(file) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "driftgame: cannot write the report '%s'\n", path.c_str());
    return ok;
}

std::string LaunchReport::runningSceneClass() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    return scene ? className(typeid(*scene)) : "";
}

std::string LaunchReport::className(const std::type_info& type) {
    const char* mangled = type.name();
    int status = 0;
    // The demangled name is allocated with malloc, hence free as the deleter. If demangling fails,
    // the raw name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string text = status == 0 && name ? name.get() : mangled;
    // Only a leading namespace is cut, so "eng::Scene" gives "Scene".
    if (text.rfind("eng::", 0) == 0) text = text.substr(5);
    return text;
}
