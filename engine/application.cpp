// SPDX-License-Identifier: MIT
#include "application.h"

#include "director.h"

namespace eng {

namespace {
Application* gApp = nullptr;
}

Application::Application() { gApp = this; }

Application::~Application() {
    if (gApp == this) gApp = nullptr;
}

Application* Application::getInstance() { return gApp; }

void Application::setAnimationInterval(double interval) {
    Director::instance().setAnimationInterval(interval);
}

}  // namespace eng
