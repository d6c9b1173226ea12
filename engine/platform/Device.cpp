/*
 * Decides whether there is a screen to use, shows message boxes and opens web addresses. Both
 * actions ask isHeadless first and only write to the log when it says yes. A forced headless
 * setting applies to the whole process until clearHeadlessOverride.
 */
#include "engine/platform/Device.h"

#include <SDL.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/base/Log.h"

namespace eng {

namespace {

// -1: decide from the video driver; 0/1: forced.
int s_headlessOverride = -1;

SDL_Window* findWindow() {
    // No window may have the keyboard focus, for example while another program is in front, so low
    // window ids are tried next.
    if (SDL_Window* w = SDL_GetKeyboardFocus()) return w;
    for (Uint32 id = 1; id < 16; ++id) {
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    }
    return nullptr;
}

// Only text is lowercased, so prefix must already be lower case.
bool startsWithNoCase(const std::string& text, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool Device::isHeadless() {
    // The override is checked before SDL is asked, so it works even without video initialised.
    if (s_headlessOverride >= 0) return s_headlessOverride == 1;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) return true;
    return findWindow() == nullptr;
}

void Device::setHeadless(bool headless) {
    s_headlessOverride = headless ? 1 : 0;
}

void Device::clearHeadlessOverride() {
    s_headlessOverride = -1;
}

void Device::showMessageBox(const std::string& title, const std::string& text) {
    if (!isHeadless()) {
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), findWindow()) == 0) {
            return;
        }
        logTagged("Device", "message box failed (%s)", SDL_GetError());
    }
    logTagged("Device", "message box: %s: %s", title.c_str(), text.c_str());
}

bool Device::isOpenableURL(const std::string& url) {
    if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://")) return false;
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7f || c == ' ') return false;
    }
    size_t hostStart = url.find("//") + 2;
    return hostStart < url.size();
}

bool Device::openURL(const std::string& url) {
    if (!isOpenableURL(url)) {
        logTagged("Device", "refused to open URL \"%s\": only http and https are allowed", url.c_str());
        return false;
    }
    if (isHeadless()) {
        logTagged("Device", "open URL (headless, not launched): %s", url.c_str());
        return true;
    }
    logTagged("Device", "open URL: %s", url.c_str());
    // Two forks so the browser launcher is never our zombie; argv only, no shell.
    pid_t child = fork();
    if (child < 0) {
        logTagged("Device", "cannot start xdg-open");
        return false;
    }
    if (child == 0) {
        pid_t grandchild = fork();
        if (grandchild == 0) {
            char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
            execvp(argv[0], argv);
            // Reached only if execvp fails; _exit skips the exit handlers and stdio flushing
            // inherited from the parent.
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    // Reaps the first child, which exits right after forking, so the wait is short; a signal
    // interrupting it only causes another try.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

}  // namespace eng
