// SPDX-License-Identifier: MIT
// A clean engine per test: a 768 x 1024 view, no scenes, nothing pending.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/director.h"
#include "engine/layer.h"
#include "engine/ref.h"
#include "engine/view.h"

class EngineTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    void SetUp() override {
        eng::Director::instance().reset();
        eng::Director::instance().setView(std::make_unique<eng::View>("test", eng::Size{768, 1024}));
    }
    void TearDown() override { eng::Director::instance().reset(); }

    eng::Director& director() { return eng::Director::instance(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) director().tick(kFrame);
    }
    /// A running scene with one layer; returns the layer.
    eng::Layer* runLayer() {
        eng::Scene* scene = eng::Scene::create();
        eng::Layer* layer = eng::Layer::create();
        scene->addChild(layer);
        director().runWithScene(scene);
        return layer;
    }
};
