// LaunchReport: the one JSON document a launch leaves behind (--report FILE), written when the
// process ends. Its top level holds "frame" (frames run), "scene" (the class of the running
// scene) and, while one is open, "popup" (the class of the popup on top, ScreenReport); every
// other member is a section that one screen contributes under its own name ("run", "race",
// "match", "buttons" ...). A screen either stores a snapshot of its section
// (kept after the screen is gone) or registers a provider that builds it when the report is
// written; a provider is dropped by clearProvider or replaced by a later snapshot.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

// An ordered JSON object built by hand: members keep the order they were added in.
class ReportObject {
public:
    ReportObject& add(const std::string& key, int value);
    ReportObject& add(const std::string& key, long long value);
    ReportObject& add(const std::string& key, double value);
    ReportObject& add(const std::string& key, bool value);
    ReportObject& add(const std::string& key, const char* value);
    ReportObject& add(const std::string& key, const std::string& value);
    ReportObject& add(const std::string& key, const ReportObject& value);
    ReportObject& add(const std::string& key, const std::vector<std::string>& values);
    // A list of objects, written as a JSON array in order (a section or a member may be one).
    static ReportObject listOf(const std::vector<ReportObject>& elements);

    // Compact JSON text; floats with 4 decimals, so equal runs give equal bytes.
    std::string toJson() const;
    bool empty() const { return members_.empty(); }

private:
    ReportObject& addRaw(const std::string& key, std::string json);
    std::vector<std::pair<std::string, std::string>> members_;  // key, JSON text of the value
    bool list_ = false;                                        // members_ are elements, keys unused
};

class LaunchReport {
public:
    using Provider = std::function<ReportObject()>;

    static LaunchReport* getInstance();

    void setSnapshot(const std::string& section, const ReportObject& value);
    void setProvider(const std::string& section, Provider provider);
    void clearProvider(const std::string& section);
    // Drops every section (tests).
    void clear();

    // {"frame": frame, "scene": scene, <sections in name order>}.
    std::string toJson(long long frame, const std::string& scene) const;
    // False (with a line on stderr) when the file cannot be written.
    bool write(const std::string& path, long long frame, const std::string& scene) const;

    // The class name of the director's running scene ("" without one).
    static std::string runningSceneClass();
    // A class name as the code spells it, without the engine's namespace.
    static std::string className(const std::type_info& type);

private:
    LaunchReport() = default;
    std::map<std::string, ReportObject> snapshots_;
    std::map<std::string, Provider> providers_;
};
