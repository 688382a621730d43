// SPDX-License-Identifier: MIT
// Names in other scripts: a name shaped and drawn by the headless shaper, with its fonts open
// (each keystroke) and from a fresh shaper (the first name of a run opens its fonts).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/assets.h"
#include "engine/label.h"
#include "engine/ref.h"
#include "platform/text/ft_shaper.h"

namespace {

const char* const kNames[] = {"Юля", "陈静", "محمد", "अनन्या", "Mia👩‍👩‍👧‍👦"};

void BM_ShapeName(benchmark::State& state) {
    eng::assets::locateDefault("");
    const std::string game = eng::fonts::resolve("Arial"), name = kNames[state.range(0)];
    shaping::FtShaper shaper(&shaping::bundledFallbacks);
    shaper.render(name, game, 30, {255, 255, 255}, false);  // opens the fonts
    for (auto _ : state) {
        benchmark::DoNotOptimize(shaper.render(name, game, 30, {255, 255, 255}, false));
        eng::AutoreleasePool::instance().drain();
    }
    state.SetLabel(name);
}
BENCHMARK(BM_ShapeName)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_ShapeNameFirstTime(benchmark::State& state) {
    eng::assets::locateDefault("");
    const std::string game = eng::fonts::resolve("Arial"), name = kNames[state.range(0)];
    for (auto _ : state) {
        shaping::FtShaper shaper(&shaping::bundledFallbacks);
        benchmark::DoNotOptimize(shaper.render(name, game, 30, {255, 255, 255}, false));
        eng::AutoreleasePool::instance().drain();
    }
    state.SetLabel(name);
}
BENCHMARK(BM_ShapeNameFirstTime)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
