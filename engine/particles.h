// SPDX-License-Identifier: MIT
// Particle systems: emitters loaded from a .plist description, and a built-in snowfall.
#pragma once
#include <string>
#include <vector>

#include "node.h"
#include "renderer.h"

namespace eng {

class Texture;

struct ParticleConfig {
    std::string texture;  // empty: built-in soft dot
    int maxParticles = 100;
    double duration = -1;      // -1: for ever
    double emissionRate = -1;  // <0: maxParticles / lifetime
    double lifetime = 1, lifetimeVariance = 0;
    double angle = 90, angleVariance = 0;
    double speed = 100, speedVariance = 0;
    double gravityX = 0, gravityY = 0;
    double positionVarianceX = 0, positionVarianceY = 0;
    double startSize = 16, startSizeVariance = 0, endSize = -1, endSizeVariance = 0;  // endSize<0: = start
    double startSpin = 0, startSpinVariance = 0, endSpin = 0, endSpinVariance = 0;
    Color4B startColor{255, 255, 255, 255}, startColorVariance{0, 0, 0, 0};
    Color4B endColor{255, 255, 255, 255}, endColorVariance{0, 0, 0, 0};
    bool endColorSet = false;
    bool blendAdditive = false;
    bool relative = false;  // positionType "relative"
};

/// Parses the .plist text; false with a message in `error` when it is not a valid description.
bool parseParticlePlist(const std::string& xml, ParticleConfig& out, std::string& error);

class ParticleSystem : public Node {
public:
    /// Emitter from a .plist asset. A missing or invalid file gives an emitter that emits
    /// nothing (and one log line).
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithConfig(const ParticleConfig& cfg);
    ~ParticleSystem() override;

    /// Stops emitting; live particles finish their lives.
    void stopSystem();
    /// Clears live particles and starts emitting again from the beginning.
    void resetSystem();
    bool isActive() const { return active_; }
    size_t getParticleCount() const { return particles_.size(); }
    /// Scales the emission speed of new particles (the configured speed is replaced).
    void setSpeed(float s) { cfg_.speed = s; }
    float getSpeed() const { return float(cfg_.speed); }
    const ParticleConfig& config() const { return cfg_; }

    void update(double dt) override;
    void onEnter() override;
    void draw(Renderer& r, const Affine& world, uint8_t opacity) override;

protected:
    ParticleSystem() = default;
    bool initWithConfig(const ParticleConfig& cfg);

    struct Particle {
        Vec2 pos, vel;
        double life, age;
        float size, sizeDelta, spin, spinDelta;
        float color[4], colorDelta[4];
    };
    ParticleConfig cfg_;
    std::vector<Particle> particles_;
    Texture* texture_ = nullptr;
    bool active_ = true;
    double elapsed_ = 0, emitCarry_ = 0;
    std::vector<Vertex> verts_;
    uint64_t rng_ = 0;  // private generator state (never the game's random numbers)
};

/// The built-in falling snow (covers the view width, falls down).
class ParticleSnow : public ParticleSystem {
public:
    static ParticleSnow* create();
};

}  // namespace eng
