// SPDX-License-Identifier: MIT
// Particle files: any text parses or is refused; an accepted emitter runs a few seconds.
#include <cstdint>
#include <string>

#include "engine/director.h"
#include "engine/particles.h"
#include "engine/ref.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string xml(reinterpret_cast<const char*>(data), size);
    eng::ParticleConfig config;
    std::string error;
    if (!eng::parseParticlePlist(xml, config, error)) return 0;
    // Bundled files are small; a file asking for millions of particles is a file to fix.
    if (config.maxParticles > 5000) return 0;
    config.texture.clear();  // the built-in dot: no files read
    if (eng::ParticleSystem* system = eng::ParticleSystem::createWithConfig(config)) {
        for (int i = 0; i < 120; ++i) system->update(1.0 / 60);
    }
    eng::AutoreleasePool::instance().drain();
    return 0;
}
