// SPDX-License-Identifier: MIT
// Renders what the voice says into a WAV file, the way the game plays it: the engine's voice
// channel on the 60 fps frame clock starts each clip, a new clip cuts the one before, and the
// desktop's decoder (SDL_mixer, at the desktop mixer's 48 kHz) gives the samples, converted to
// RATE as a whole at the end.
//   voice_render OUT.wav RATE dollars N | number N | digits TEXT | clips NAME...
// Prints one line per clip started: "SECONDS NAME". Assets from $TAVRIN_ASSETS; with
// $TAVRIN_VOICE_LANG (a folder of assets/lang/), that language's clips too, over the English.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/ReadAloud.h"
#include "engine/assets.h"
#include "engine/audio.h"

namespace {

struct Start {
    long frame;
    std::string path;  // empty: stop
};

long gFrame = 0;

class Recorder : public eng::AudioBackend {
public:
    explicit Recorder(std::vector<Start>* starts) : starts_(starts) {}
    void playMusic(const std::string&, bool) override {}
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void setMusicVolume(float) override {}
    void playEffect(const std::string&, bool, float, float, float) override {}
    void setEffectsVolume(float) override {}
    void playVoice(const std::string& path) override { starts_->push_back({gFrame, path}); }
    void stopVoice() override { starts_->push_back({gFrame, ""}); }

private:
    std::vector<Start>* starts_;
};

void put16(FILE* f, uint16_t v) { std::fputc(v & 0xff, f), std::fputc(v >> 8, f); }
void put32(FILE* f, uint32_t v) { put16(f, uint16_t(v & 0xffff)), put16(f, uint16_t(v >> 16)); }

bool writeWav(const char* path, const std::vector<int16_t>& pcm, int rate) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const uint32_t bytes = uint32_t(pcm.size() * 2);
    std::fwrite("RIFF", 1, 4, f), put32(f, 36 + bytes), std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16), put16(f, 1), put16(f, 1), put32(f, uint32_t(rate)), put32(f, uint32_t(rate * 2));
    put16(f, 2), put16(f, 16), std::fwrite("data", 1, 4, f), put32(f, bytes);
    std::fwrite(pcm.data(), 2, pcm.size(), f);
    return std::fclose(f) == 0;
}

// The rate the desktop opens its mixer at (platform/sdl/sdl_audio.cpp).
constexpr int kMixerRate = 48000;

// Converts the whole of `pcm` (mono) from one rate to another, its end included: the converter
// keeps back its last milliseconds (flushed or not), so silence after it pushes them out.
bool resample(std::vector<int16_t>& pcm, int from, int to) {
    if (from == to) return true;
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, 1, from, AUDIO_S16SYS, 1, to);
    if (!stream) return false;
    const size_t length = size_t((int64_t(pcm.size()) * to + from / 2) / from);
    pcm.resize(pcm.size() + size_t(from / 10), 0);  // 100 ms
    bool ok =
        SDL_AudioStreamPut(stream, pcm.data(), int(pcm.size() * 2)) == 0 && SDL_AudioStreamFlush(stream) == 0;
    pcm.assign(size_t(SDL_AudioStreamAvailable(stream)) / 2, 0);
    ok = ok && SDL_AudioStreamGet(stream, pcm.data(), int(pcm.size() * 2)) == int(pcm.size() * 2) &&
         pcm.size() >= length;
    pcm.resize(length);
    SDL_FreeAudioStream(stream);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: voice_render OUT.wav RATE dollars N | number N | digits TEXT | clips NAME...\n");
        return 2;
    }
    const int rate = std::atoi(argv[2]);
    const std::string kind = argv[3];
    readAloud::Phrase phrase;
    if (kind == "dollars")
        phrase = readAloud::dollars(std::atoll(argv[4]));
    else if (kind == "number")
        phrase = readAloud::number(std::atoll(argv[4]));
    else if (kind == "digits")
        phrase = readAloud::digits(argv[4]);
    else if (kind == "clips")
        phrase.assign(argv + 4, argv + argc);
    else
        return 2;

    std::vector<Start> starts;
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    if (!audio.loadVoiceClips("voice/clips.txt")) {
        std::fprintf(stderr, "voice_render: no voice/clips.txt\n");
        return 1;
    }
    if (const char* tag = std::getenv("TAVRIN_VOICE_LANG"); tag && *tag) {
        eng::assets::setLayers({std::string("lang/") + tag});
        if (!audio.loadVoiceClips("voice/clips_lang.txt")) {
            std::fprintf(stderr, "voice_render: no lang/%s/voice/clips_lang.txt\n", tag);
            return 1;
        }
    }
    audio.setBackend(std::make_unique<Recorder>(&starts));
    audio.speak(phrase);
    while (audio.isSpeaking() && gFrame < 60 * 600) {
        ++gFrame;
        audio.update(1.0 / 60);
    }

    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(kMixerRate, AUDIO_S16SYS, 1, 1024) != 0) {
        std::fprintf(stderr, "voice_render: no audio: %s\n", SDL_GetError());
        return 1;
    }
    int gotRate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&gotRate, &format, &channels);
    if (gotRate != kMixerRate || channels != 1 || format != AUDIO_S16SYS) {
        std::fprintf(stderr, "voice_render: the mixer gave %d Hz, %d channels\n", gotRate, channels);
        return 1;
    }
    std::vector<int16_t> out;
    size_t end = 0;  // where the clip playing stops being heard
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t at = size_t(starts[i].frame) * size_t(kMixerRate) / 60;
        if (out.size() < at) out.resize(at, 0);
        if (end > at) out.resize(at);  // cut by what comes next
        end = at;
        if (starts[i].path.empty()) continue;
        Mix_Chunk* chunk = Mix_LoadWAV(starts[i].path.c_str());
        if (!chunk) {
            std::fprintf(stderr, "voice_render: cannot decode %s\n", starts[i].path.c_str());
            return 1;
        }
        const auto* s = reinterpret_cast<const int16_t*>(chunk->abuf);
        out.resize(at);
        out.insert(out.end(), s, s + chunk->alen / 2);
        end = out.size();
        Mix_FreeChunk(chunk);
        std::string name = starts[i].path.substr(starts[i].path.find_last_of('/') + 1);
        std::printf("%.4f %s\n", double(starts[i].frame) / 60,
                    name.substr(0, name.find_last_of('.')).c_str());
    }
    Mix_CloseAudio();
    const bool converted = resample(out, kMixerRate, rate);
    SDL_Quit();
    return converted && writeWav(argv[1], out, rate) ? 0 : 1;
}
