// SPDX-License-Identifier: MIT
// Names on the desktop are drawn with the bundled fallback fonts, pixel for pixel as headless;
// the machine's fonts (fontconfig, opened only then) draw only what the bundle lacks.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/label.h"
#include "engine/ref.h"
#include "engine/text_shaper.h"
#include "engine/texture.h"
#include "platform/sdl/desktop_fonts.h"

namespace {

bool fontconfigLoaded() {
    void* h = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

TEST(DesktopFonts, BundledFacesFirstThenTheMachinesFonts) {
    ASSERT_TRUE(eng::assets::locateDefault(""));
    const std::string game = eng::fonts::resolve("Arial");
    auto desktop = desktop::makeShaper();
    shaping::FtShaper headless(&shaping::bundledFallbacks);
    ASSERT_FALSE(fontconfigLoaded()) << "fontconfig is loaded before any name needs it";

    // Names the bundle covers: the very pixels of the headless shaper, fontconfig not opened.
    for (const char* name : {"Юля", "Ελένη", "محمد", "陈静", "अनन्या", "Mia👩‍👩‍👧‍👦"}) {
        eng::Texture* d =
            desktop->render(name, game, 30, {255, 255, 255}, eng::text::firstStrongIsRightToLeft(name));
        eng::Texture* h =
            headless.render(name, game, 30, {255, 255, 255}, eng::text::firstStrongIsRightToLeft(name));
        ASSERT_NE(d, nullptr) << name;
        ASSERT_NE(h, nullptr) << name;
        EXPECT_EQ(desktop->lastMissing(), 0) << name;
        ASSERT_EQ(d->width(), h->width()) << name;
        ASSERT_EQ(d->height(), h->height()) << name;
        EXPECT_TRUE(d->pixels() == std::vector<uint8_t>(h->pixels().begin(), h->pixels().end()))
            << name << " differs from its headless picture";
    }
    EXPECT_FALSE(fontconfigLoaded()) << "fontconfig was opened for names the bundle covers";

    // Georgian is not bundled: headless draws boxes, the desktop asks the machine.
    const char* georgian = "ნინო";
    ASSERT_NE(headless.render(georgian, game, 30, {255, 255, 255}, false), nullptr);
    EXPECT_EQ(headless.lastMissing(), 4);
    ASSERT_NE(desktop->render(georgian, game, 30, {255, 255, 255}, false), nullptr);
    EXPECT_TRUE(fontconfigLoaded());
    EXPECT_EQ(desktop->lastMissing(), 0)
        << "no Georgian font on this machine: fonts-dejavu-core has one (tools/deps.sh test installs it)";
    eng::AutoreleasePool::instance().drain();
}

}  // namespace
