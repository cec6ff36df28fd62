/*
 * Plays clips through SDL_mixer, or keeps time for them when there is no mixer. One shared
 * AudioState holds whether the output is silent, the list of sources and, for each mixer channel,
 * the serial of the voice last started there. Sources start voices through StartVoice and ask
 * about them through VoicePlaying, which compares serials or, for a voice without a channel, the
 * clock. Open has to come before clips are loaded if they are to be heard, since LoadWav keeps a
 * playable chunk only while the mixer is open.
 */
#include "engine/platform/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/AudioSource.h"

namespace engine {

namespace {
constexpr int kChannels = 64;

struct AudioState {
    bool open = false;
    bool silent = true;
    std::string silentReason;
    // The mixer reuses finished channels. Say voice 5 ended on channel 3 and voice 9 started
    // there: the entry is now 9, so the holder of voice 5 sees it as over and can't halt voice 9.
    std::vector<uint64_t> channelSerial = std::vector<uint64_t>(kChannels, 0);
    uint64_t nextSerial = 1;
    std::vector<AudioSource*> sources;
};
AudioState& audio() {
    static AudioState s;
    return s;
}
}  // namespace

bool Audio::Open(bool silent) {
    AudioState& a = audio();
    // A second call changes nothing and reports how the first one ended. A failed open counts as
    // open too, just silent.
    if (a.open) return !a.silent;
    a.open = true;
    a.silent = true;
    if (silent) {
        a.silentReason = "sound is off for this run";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        a.silentReason = std::string("no audio device (") + SDL_GetError() + ")";
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        a.silentReason = std::string("no audio output (") + Mix_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kChannels);
    a.silent = false;
    a.silentReason.clear();
    return true;
}

void Audio::Close() {
    AudioState& a = audio();
    if (!a.open) return;
    if (!a.silent) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    a.open = false;
    a.silent = true;
    a.silentReason.clear();
}

bool Audio::silent() {
    return audio().silent;
}

std::string Audio::silentReason() {
    return audio().silentReason;
}

int Audio::channelCount() {
    return kChannels;
}

// Counts sources, not voices: one with both its clip and a one-shot sounding adds 1.
int Audio::playingCount() {
    int n = 0;
    for (AudioSource* s : audio().sources)
        n += s->isPlaying() ? 1 : 0;
    return n;
}

// ---- AudioClip ----

AudioClip::~AudioClip() {
    if (chunk_) Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk_));
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name = path;
    if (!audio().silent) {
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) return nullptr;
        int freq = 0, channels = 0;
        Uint16 format = 0;
        // Mix_LoadWAV has converted the samples to the output's format, so the length is worked
        // out from that and not from the file's. At 44100 Hz in 16-bit stereo a frame is 4 bytes,
        // and 88200 bytes last 0.5 s.
        Mix_QuerySpec(&freq, &format, &channels);
        int bytesPerFrame = (SDL_AUDIO_BITSIZE(format) / 8) * std::max(1, channels);
        clip->chunk_ = chunk;
        clip->length_ =
            freq > 0 ? static_cast<float>(chunk->alen) / (static_cast<float>(freq) * bytesPerFrame) : 0;
        return clip;
    }
    // Without a mixer the file is still decoded once, for its length and to reject bad files.
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &buffer, &length)) return nullptr;
    int bytesPerFrame = (SDL_AUDIO_BITSIZE(spec.format) / 8) * std::max<int>(1, spec.channels);
    clip->length_ =
        spec.freq > 0 ? static_cast<float>(length) / (static_cast<float>(spec.freq) * bytesPerFrame) : 0;
    SDL_FreeWAV(buffer);
    return clip;
}

// ---- AudioSource ----

AudioSource::~AudioSource() {
    auto& s = audio().sources;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
}

void AudioSource::Awake() {
    // The list doesn't own its sources; the destructor takes them out again.
    audio().sources.push_back(this);
    if (playOnAwake) Play();
}

// Ends the clip's voice only; a one-shot already started plays on.
void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
    StopVoice(oneShot_);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    // One-shots keep the volume they were started with.
    if (!audio().silent && VoicePlaying(main_))
        Mix_Volume(main_.channel, static_cast<int>(volume_ * MIX_MAX_VOLUME));
}

// Returns the mixer channel, 0 for a silent voice, or -1 when nothing was started. A failed start
// leaves serial 0, which VoicePlaying takes as not playing.
int AudioSource::StartVoice(const std::shared_ptr<AudioClip>& c, bool looping, float vol, Voice& voice) {
    voice = {};
    if (!c) return -1;
    AudioState& a = audio();
    voice.serial = a.nextSerial++;
    voice.looping = looping;
    if (a.silent || !c->chunk()) {
        voice.channel = -1;
        // A clip of 2 s started at time 10 counts as playing until 12.
        voice.silentEnd = Time::unscaledTime + c->length();
        return 0;
    }
    int channel = Mix_PlayChannel(-1, static_cast<Mix_Chunk*>(c->chunk()), looping ? -1 : 0);
    // The upper bound keeps the index into channelSerial in range.
    if (channel < 0 || channel >= kChannels) {
        voice.serial = 0;
        return -1;
    }
    Mix_Volume(channel, static_cast<int>(std::clamp(vol, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    a.channelSerial[static_cast<size_t>(channel)] = voice.serial;
    voice.channel = channel;
    return channel;
}

bool AudioSource::VoicePlaying(const Voice& voice) const {
    if (voice.serial == 0) return false;
    if (voice.channel < 0) return voice.looping || Time::unscaledTime < voice.silentEnd;
    if (audio().silent) return false;  // the mixer was closed under this voice
    return audio().channelSerial[static_cast<size_t>(voice.channel)] == voice.serial &&
           Mix_Playing(voice.channel);
}

void AudioSource::StopVoice(Voice& voice) {
    // A silent voice has channel -1, which Mix_HaltChannel would take to mean all channels, hence
    // the second test.
    if (VoicePlaying(voice) && voice.channel >= 0) Mix_HaltChannel(voice.channel);
    voice = {};
}

void AudioSource::Play() {
    StopVoice(main_);
    StartVoice(clip, loop, volume_, main_);
}

void AudioSource::Stop() {
    StopVoice(main_);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    // Earlier one-shots keep playing on their channels; only the newest is tracked.
    StartVoice(oneShot, false, volume_ * volumeScale, oneShot_);
}

bool AudioSource::isPlaying() const {
    return VoicePlaying(main_) || VoicePlaying(oneShot_);
}

}  // namespace engine
