// SPDX-License-Identifier: MIT
// Frame costs: one simulated tick of a busy scene, and one software-rendered frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/action.h"
#include "engine/assets.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/particles.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace {

using namespace eng;

// A screen like the main menu: a background, 100 moving, turning sprites and the snowfall.
void buildBusyScene() {
    Director& d = Director::instance();
    d.reset();
    d.setView(std::make_unique<View>("bench", Size{768, 1024}));
    assets::locateDefault("");
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    Sprite* bg = Sprite::create("mainscreen_bg.png");
    bg->setPosition(384, 512);
    layer->addChild(bg);
    for (int i = 0; i < 100; ++i) {
        Sprite* s = Sprite::create(i % 2 ? "doller_1.png" : "cloud_2.png");
        // The strides scatter the sprites the same way on every run: sprite 99 starts at (693,
        // 1287 % 1024 = 263).
        s->setPosition(float(i * 7 % 768), float(i * 13 % 1024));
        s->runAction(
            RepeatForever::create(Sequence::create({MoveTo::create(1.0, {float(i * 5 % 768), 500}),
                                                    RotateTo::create(0.5, 10), RotateTo::create(0.5, -10)})));
        layer->addChild(s);
    }
    ParticleSnow* snow = ParticleSnow::create();
    snow->setPosition(384, 1024);
    layer->addChild(snow);
    d.runWithScene(scene);
    // These 120 ticks are two simulated seconds, spent before any timing begins.
    for (int i = 0; i < 120; ++i) d.tick(1.0 / 60);  // let the snow fill the screen
}

// The scene is built outside the timed loop, and each iteration carries on from the state the last
// one left.
void BM_Tick(benchmark::State& state) {
    buildBusyScene();
    for (auto _ : state) Director::instance().tick(1.0 / 60);
    Director::instance().reset();
}
BENCHMARK(BM_Tick);

// The argument is the frame's width and the height follows as 4:3, so 768 gives 768 x 1024, the
// size of the view. No tick runs between frames, so the scene stands still while it is timed.
void BM_SoftwareFrame(benchmark::State& state) {
    buildBusyScene();
    SoftwareRenderer r(int(state.range(0)), int(state.range(0)) * 4 / 3);
    for (auto _ : state) {
        Director::instance().drawFrame(r);
        // Keeps the compiler from dropping the drawing as unused work.
        benchmark::DoNotOptimize(r.pixels().data());
    }
    Director::instance().reset();
    TextureCache::instance().clear();
}
// The larger frame has four times the pixels of the smaller, which shows how the cost grows with
// area.
BENCHMARK(BM_SoftwareFrame)->Arg(384)->Arg(768)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
