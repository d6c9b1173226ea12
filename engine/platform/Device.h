// Device: the few things the game asks of the desktop itself. Main thread.
#pragma once

#include <string>

namespace eng {

class Device {
public:
    // A dialog over the game window; with no real window (headless, tests) a log line.
    static void showMessageBox(const std::string& title, const std::string& text);

    // Opens an http or https URL in the desktop's browser (xdg-open, no shell). Anything
    // else is refused and logged. Headless, the URL is only logged. True when accepted.
    static bool openURL(const std::string& url);

    // Whether a URL may be handed to the browser: http/https and no control characters.
    static bool isOpenableURL(const std::string& url);

    // True when there is no window to show things in (offscreen or dummy video driver,
    // or no window yet). setHeadless forces the answer (scripted runs, tests).
    static bool isHeadless();
    static void setHeadless(bool headless);
    static void clearHeadlessOverride();
};

}  // namespace eng
