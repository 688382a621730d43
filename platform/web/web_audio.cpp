// SPDX-License-Identifier: MIT
#include "web_audio.h"

#include <emscripten/emscripten.h>

#include <vector>

#include "engine/assets.h"

// The audio state lives in Module.tavrinAudio: the context, the two gain nodes, decoded
// buffers by path (a promise of the AudioBuffer, or of null when it cannot be decoded), and
// the music (source, position, state) so it can pause and resume. startMusic plays from the
// saved position once the music is meant to play and its buffer is ready. The context is made
// at the first gesture (making one costs the page's thread 80 to 140 ms on a slow phone, and
// a page may not play before a gesture anyway): until then the gains keep their values and the
// sounds their bytes, decoded once it is there. Effects and voice asked for before the first
// gesture are dropped: they would all burst out at once later.
// (No // comments inside EM_JS bodies: the macro joins them into one line.)
// clang-format off
EM_JS(int, tavrin_audio_init, (), {
    if (Module.tavrinAudio !== undefined) return Module.tavrinAudio ? 1 : 0;
    var AC = window.AudioContext || window.webkitAudioContext;
    Module.tavrinAudio = null;
    if (!AC) return 0;
    var A = {ctx: null, closed: false, pending: []};
    A.duckGain = {gain: {value: 1}};
    A.musicGain = {gain: {value: 1}};
    A.fxGain = {gain: {value: 1}};
    A.voiceGain = {gain: {value: 1}};
    A.voice = {source: null, gen: 0};
    A.buffers = new Map();
    A.music = {path: "", loop: true, state: "stopped", source: null, buffer: null, offset: 0, startedAt: 0, gen: 0};

    A.start = function() {
        if (A.ctx || A.closed) return;
        var ctx;
        try {
            ctx = new AC();
        } catch (e) {
            return;
        }
        A.ctx = ctx;
        var gain = function(old, to) {
            var g = ctx.createGain();
            g.gain.value = old.gain.value;
            g.connect(to);
            return g;
        };
        A.duckGain = gain(A.duckGain, ctx.destination);
        A.musicGain = gain(A.musicGain, A.duckGain);
        A.fxGain = gain(A.fxGain, ctx.destination);
        A.voiceGain = gain(A.voiceGain, ctx.destination);
        A.pending.splice(0).forEach(function(decode) { decode(); });
    };
    A.resume = function() {
        A.start();
        if (A.ctx && A.ctx.state !== "running" && !A.closed) A.ctx.resume().catch(function() {});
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
            var decode = function() {
                try {
                    var r = A.ctx.decodeAudioData(bytes, resolve, fail);
                    if (r && r.catch) r.catch(fail);
                } catch (e) {
                    fail();
                }
                bytes = null;
            };
            if (A.ctx) decode();
            else A.pending.push(decode);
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
        if (m.state !== "playing" || m.source || !m.buffer || !A.ctx) return;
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
        if (!A.ctx || A.ctx.state !== "running") return;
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
        if (!A.ctx || A.ctx.state !== "running") return;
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
    if (A && A.ctx) A.duckGain.gain.setTargetAtTime(share, A.ctx.currentTime, 0.05);
    else if (A) A.duckGain.gain.value = share;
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

// Every sound already in the folder `dir` of the file system, handed to the decoder (a
// walk of the page's file system itself: no stat through the code for each file). Files
// still empty (their pack is on its way) are handed over when it has come.
// clang-format off
EM_JS(void, tavrin_audio_preload, (const char* dir), {
    var A = Module.tavrinAudio, FS = Module.FS;
    if (!A || !FS) return;
    var d = UTF8ToString(dir), names;
    try {
        names = FS.readdir(d);
    } catch (e) {
        return;
    }
    names.forEach(function(name) {
        if (!/\.(mp3|opus)$/.test(name)) return;
        var path = d + "/" + name;
        if (A.buffers.has(path)) return;
        try {
            var node = FS.lookupPath(path).node;
            if (!FS.isFile(node.mode) || !node.usedBytes) return;
            A.load(path, node.contents.slice(0, node.usedBytes).buffer);
        } catch (e) {}
    });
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

void WebAudioBackend::preloadFolder(const std::string& dir) { tavrin_audio_preload(dir.c_str()); }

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
