/*
 * Keeps a global pointer to the latest Application; destroying an older one leaves it alone.
 */
#include "engine/platform/Application.h"

namespace eng {

namespace {
Application* g_application = nullptr;
}

Application* Application::getInstance() { return g_application; }

Application::Application() { g_application = this; }

Application::~Application() {
    if (g_application == this) g_application = nullptr;
}

}  // namespace eng
