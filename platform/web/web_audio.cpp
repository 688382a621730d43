// SPDX-License-Identifier: MIT
#include "web_audio.h"

#include <emscripten/emscripten.h>

#include <filesystem>
#include <vector>

#include "engine/assets.h"

// The audio state lives in Module.tavrinAudio: the context, the two gain nodes, decoded
// buffers by path (a promise of the AudioBuffer, or of null when it cannot be decoded), and
// the music (source, position, state) so it can pause and resume. startMusic plays from the
// saved position once the music is meant to play and its buffer is ready. Effects asked for
// before the first gesture are dropped: they would all burst out at once later. The context
// is the one the page made while the code downloaded (Module.tavrinAudioContext), if it did.
// (No // comments inside EM_JS bodies: the macro joins them into one line.)
// clang-format off
EM_JS(int, tavrin_audio_init, (), {
    if (Module.tavrinAudio !== undefined) return Module.tavrinAudio ? 1 : 0;
    var AC = window.AudioContext || window.webkitAudioContext;
    Module.tavrinAudio = null;
    if (!AC) return 0;
    var A = {};
    try {
        A.ctx = Module.tavrinAudioContext || new AC();
    } catch (e) {
        return 0;
    }
    A.duckGain = A.ctx.createGain();
    A.duckGain.connect(A.ctx.destination);
    A.musicGain = A.ctx.createGain();
    A.musicGain.connect(A.duckGain);
    A.fxGain = A.ctx.createGain();
    A.fxGain.connect(A.ctx.destination);
    A.voiceGain = A.ctx.createGain();
    A.voiceGain.connect(A.ctx.destination);
    A.voice = {source: null, gen: 0};
    A.buffers = new Map();
    A.music = {path: "", loop: true, state: "stopped", source: null, buffer: null, offset: 0, startedAt: 0, gen: 0};

    A.resume = function() {
        if (A.ctx.state !== "running" && !A.closed) A.ctx.resume().catch(function() {});
    };
    ["pointerdown", "mousedown", "touchend", "keydown"].forEach(function(t) {
        window.addEventListener(t, A.resume, true);
    });

    A.load = function(path, bytes) {
        if (A.buffers.has(path)) return;
        // A sound that cannot be decoded is said once and then stays silent (the callback
        // and the promise the call returns both report it: the promise's is caught).
        var p = new Promise(function(resolve) {
            var failed = false;
            var fail = function() {
                if (failed) return;
                failed = true;
                console.warn("tavrin: cannot decode " + path + "; it stays silent");
                resolve(null);
            };
            try {
                var r = A.ctx.decodeAudioData(bytes, resolve, fail);
                if (r && r.catch) r.catch(fail);
            } catch (e) {
                fail();
            }
        });
        A.buffers.set(path, p);
        var m = A.music, gen = m.gen;
        if (m.path !== path || m.buffer || m.state === "stopped") return;
        p.then(function(buf) {
            if (m.gen !== gen || !buf || m.buffer) return;
            m.buffer = buf;
            A.startMusic();
        });
    };

    A.stopSource = function() {
        var m = A.music;
        if (m.source) {
            m.source.onended = null;
            try { m.source.stop(); } catch (e) {}
            m.source.disconnect();
            m.source = null;
        }
    };

    A.startMusic = function() {
        var m = A.music;
        if (m.state !== "playing" || m.source || !m.buffer) return;
        var src = A.ctx.createBufferSource();
        src.buffer = m.buffer;
        src.loop = m.loop;
        src.connect(A.musicGain);
        var offset = m.offset % m.buffer.duration;
        src.start(0, offset);
        m.startedAt = A.ctx.currentTime - offset;
        src.onended = function() {
            if (m.source === src) { m.source = null; m.state = "stopped"; }
        };
        m.source = src;
    };

    A.playMusic = function(path, loop) {
        var m = A.music;
        A.stopSource();
        m.gen++;
        m.path = path;
        m.loop = loop;
        m.state = "playing";
        m.offset = 0;
        m.buffer = null;
        var gen = m.gen;
        var p = A.buffers.get(path);
        if (!p) return;
        p.then(function(buf) {
            if (m.gen !== gen || !buf) return;
            m.buffer = buf;
            A.startMusic();
        });
    };

    A.pauseMusic = function() {
        var m = A.music;
        if (m.state !== "playing") return;
        if (m.source && m.buffer) m.offset = A.ctx.currentTime - m.startedAt;
        A.stopSource();
        m.state = "paused";
    };

    A.resumeMusic = function() {
        var m = A.music;
        if (m.state !== "paused") return;
        m.state = "playing";
        A.startMusic();
    };

    A.stopMusic = function() {
        A.stopSource();
        A.music.gen++;
        A.music.state = "stopped";
    };

    A.playEffect = function(path, loop, pitch, pan, gain) {
        if (A.ctx.state !== "running") return;
        var p = A.buffers.get(path);
        if (!p) return;
        p.then(function(buf) {
            if (!buf || A.closed) return;
            var src = A.ctx.createBufferSource();
            src.buffer = buf;
            src.loop = loop;
            src.playbackRate.value = pitch > 0 ? pitch : 1;
            var g = A.ctx.createGain();
            g.gain.value = gain;
            src.connect(g);
            var out = g;
            if (pan !== 0 && A.ctx.createStereoPanner) {
                var panner = A.ctx.createStereoPanner();
                panner.pan.value = Math.max(-1, Math.min(1, pan));
                g.connect(panner);
                out = panner;
            }
            out.connect(A.fxGain);
            src.onended = function() { out.disconnect(); g.disconnect(); };
            src.start();
        });
    };

    A.stopVoice = function() {
        var v = A.voice;
        v.gen++;
        if (v.source) {
            v.source.onended = null;
            try { v.source.stop(); } catch (e) {}
            v.source.disconnect();
            v.source = null;
        }
    };

    A.playVoice = function(path) {
        A.stopVoice();
        if (A.ctx.state !== "running") return;
        var v = A.voice;
        var gen = v.gen;
        var p = A.buffers.get(path);
        if (!p) return;
        p.then(function(buf) {
            if (!buf || A.closed || v.gen !== gen) return;
            var src = A.ctx.createBufferSource();
            src.buffer = buf;
            src.connect(A.voiceGain);
            src.onended = function() {
                if (v.source === src) { v.source = null; src.disconnect(); }
            };
            v.source = src;
            src.start();
        });
    };
    Module.tavrinAudio = A;
    return 1;
});
// clang-format on

// clang-format off
EM_JS(int, tavrin_audio_known, (const char* path), {
    var A = Module.tavrinAudio;
    return A && A.buffers.has(UTF8ToString(path)) ? 1 : 0;
});
// clang-format on

// clang-format off
EM_JS(void, tavrin_audio_load, (const char* path, const unsigned char* data, int size), {
    var A = Module.tavrinAudio;
    if (A) A.load(UTF8ToString(path), HEAPU8.slice(data, data + size).buffer);
});
// clang-format on

// clang-format off
EM_JS(void, tavrin_audio_play_music, (const char* path, int loop), {
    if (Module.tavrinAudio) Module.tavrinAudio.playMusic(UTF8ToString(path), !!loop);
});
// clang-format on

// clang-format off
EM_JS(void, tavrin_audio_music_op, (int op), {
    var A = Module.tavrinAudio;
    if (!A) return;
    if (op === 0) A.stopMusic();
    else if (op === 1) A.pauseMusic();
    else A.resumeMusic();
});
// clang-format on

// clang-format off
EM_JS(void, tavrin_audio_volume, (int music, float v), {
    var A = Module.tavrinAudio;
    if (A) (music ? A.musicGain : A.fxGain).gain.value = v;
});
// clang-format on

// clang-format off
EM_JS(void, tavrin_audio_play_effect, (const char* path, int loop, float pitch, float pan, float gain), {
    if (Module.tavrinAudio) Module.tavrinAudio.playEffect(UTF8ToString(path), !!loop, pitch, pan, gain);
});
// clang-format on

// clang-format off
EM_JS(void, tavrin_audio_duck, (float share), {
    var A = Module.tavrinAudio;
    if (A) A.duckGain.gain.setTargetAtTime(share, A.ctx.currentTime, 0.05);
});
// clang-format on

// clang-format off
EM_JS(void, tavrin_audio_voice, (const char* path), {
    var A = Module.tavrinAudio;
    if (!A) return;
    if (path) A.playVoice(UTF8ToString(path));
    else A.stopVoice();
});
// clang-format on

namespace web {

namespace {

// Hands the file to the decoder once; later calls find it known.
void ensureLoaded(const std::string& path) {
    if (tavrin_audio_known(path.c_str())) return;
    std::vector<uint8_t> bytes;
    eng::assets::readPath(path, bytes);
    if (bytes.empty()) return;
    tavrin_audio_load(path.c_str(), bytes.data(), int(bytes.size()));
}

}  // namespace

bool WebAudioBackend::available() { return tavrin_audio_init() == 1; }

void WebAudioBackend::preloadFolder(const std::string& dir) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        // Files still empty (their pack is on its way) are handed over when it has come.
        std::error_code sizeError;
        const auto ext = entry.path().extension();
        if ((ext == ".mp3" || ext == ".opus") && entry.file_size(sizeError) > 0 && !sizeError)
            ensureLoaded(entry.path().string());
    }
}

void WebAudioBackend::playMusic(const std::string& path, bool loop) {
    ensureLoaded(path);
    tavrin_audio_play_music(path.c_str(), loop ? 1 : 0);
}

void WebAudioBackend::stopMusic() { tavrin_audio_music_op(0); }
void WebAudioBackend::pauseMusic() { tavrin_audio_music_op(1); }
void WebAudioBackend::resumeMusic() { tavrin_audio_music_op(2); }
void WebAudioBackend::setMusicVolume(float v) { tavrin_audio_volume(1, v); }
void WebAudioBackend::setEffectsVolume(float v) { tavrin_audio_volume(0, v); }

void WebAudioBackend::playVoice(const std::string& path) {
    ensureLoaded(path);
    tavrin_audio_voice(path.c_str());
}

void WebAudioBackend::stopVoice() { tavrin_audio_voice(nullptr); }

void WebAudioBackend::setMusicDucked(bool ducked) {
    tavrin_audio_duck(ducked ? eng::AudioEngine::kDuckedMusic : 1.0f);
}

void WebAudioBackend::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    ensureLoaded(path);
    tavrin_audio_play_effect(path.c_str(), loop ? 1 : 0, pitch, pan, gain);
}

}  // namespace web
