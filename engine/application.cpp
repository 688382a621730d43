// SPDX-License-Identifier: MIT
#include "application.h"

#include "director.h"
#include "engine.h"

namespace eng {

// Constructing an Application registers it as the current engine's one application, replacing an
// earlier one; the destructor clears that slot only while it still points here.
Application::Application() { Engine::current().application() = this; }

Application::~Application() {
    if (Engine::current().application() == this) Engine::current().application() = nullptr;
}

Application* Application::getInstance() { return Engine::current().application(); }

void Application::setAnimationInterval(double interval) {
    Director::instance().setAnimationInterval(interval);
}

}  // namespace eng
