/*
 * Computes the sounds of the game sample by sample and hands them to the resource pack. Each Synth
 * function starts from a zeroed buffer of fixed length; the effects fill it directly or through
 * AddNote, and the music mixes bass, chords, melody and noise ticks into one. WriteSounds renders
 * all the clips, saves them as WAV files and registers their paths. It has to run before
 * ResourcePack::Write, with the same root, for the manifest to list them.
 */
#include "Synth.h"

#include <cmath>

#include "Image.h"
#include "Png.h"
#include "Wav.h"

namespace tessera::assetgen {

namespace {

constexpr float kTau = 6.2831853f;

std::vector<float> Silence(float seconds) {
    return std::vector<float>(static_cast<size_t>(seconds * kSampleRate));
}

// Phase counts in whole cycles, not radians, here and in Triangle, so time multiplied by hertz
// goes straight in.
float Square(float phase) {
    return phase - std::floor(phase) < 0.5f ? 1.f : -1.f;
}
float Triangle(float phase) {
    const float p = phase - std::floor(phase);
    return 4.f * std::abs(p - 0.5f) - 1.f;
}

// Adds one note: a soft square (two detuned pulses) with attack and release so notes never click.
void AddNote(std::vector<float>& out, float start, float length, float hz, float volume, bool bass) {
    const size_t a = static_cast<size_t>(start * kSampleRate);
    const size_t n = static_cast<size_t>(length * kSampleRate);
    // Notes are added to what is already there, so they can overlap; whatever runs past the end of
    // the buffer is cut off.
    for (size_t i = 0; i < n && a + i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        // Rises over 10 ms and falls to zero over the last 40 ms, on top of a decay that is slower
        // for bass.
        const float env = std::min(1.f, t / 0.01f) * std::min(1.f, (length - t) / 0.04f) *
                          std::exp(-t * (bass ? 1.5f : 3.f));
        const float v = bass ? Triangle(t * hz) : 0.5f * (Square(t * hz) + Square(t * hz * 1.003f)) * 0.6f;
        out[a + i] += v * env * volume;
    }
}

// Note 69 is 440 Hz and 12 steps double it, so 81 gives 880 Hz.
float Midi(int note) {
    return 440.f * std::pow(2.f, (note - 69) / 12.f);
}

}  // namespace

// The same five names are written out again in WriteSounds, so a new sound has to go into both
// lists.
const std::vector<std::string>& SoundNames() {
    static const std::vector<std::string> names = {"clk", "Punch", "Break", "DropTake", "Music"};
    return names;
}

std::vector<float> SynthClick() {
    auto s = Silence(0.05f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        s[i] = std::sin(kTau * 1800 * t) * std::exp(-t * 120) * 0.6f;
    }
    return s;
}

std::vector<float> SynthPunch() {
    auto s = Silence(0.2f);
    Noise noise(11);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        // The phase is 140t - 300t², so the pitch heard is its slope, 140 - 600t: it drops from
        // 140 Hz to 20 Hz over the 0.2 seconds.
        const float hz = 140 - 300 * t;
        s[i] = (std::sin(kTau * hz * t) * 0.8f + (noise.Unit() * 2 - 1) * 0.35f * std::exp(-t * 60)) *
               std::exp(-t * 25);
    }
    return s;
}

std::vector<float> SynthBreak() {
    auto s = Silence(0.3f);
    Noise noise(23);
    float low = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        // Crackle: noise through a one-pole low-pass whose cut-off falls as the debris settles.
        const float k = 0.5f * std::exp(-t * 8) + 0.05f;
        // The filter carries low from one sample to the next, which is why it is declared outside
        // the loop.
        low += k * ((noise.Unit() * 2 - 1) - low);
        const float grit = (noise.Next() % 37 == 0) ? 0.6f : 0.f;
        s[i] = (low * 1.6f + grit * std::exp(-t * 10)) * std::exp(-t * 9) * 0.8f;
    }
    return s;
}

std::vector<float> SynthDropTake() {
    auto s = Silence(0.18f);
    AddNote(s, 0.0f, 0.08f, Midi(81), 0.35f, false);
    // Starts 10 ms before the first note ends, so the two run together, and stops exactly at the
    // end of the 0.18 second buffer.
    AddNote(s, 0.07f, 0.11f, Midi(88), 0.35f, false);
    return s;
}

std::vector<float> SynthMusic() {
    const float bpm = 104, beat = 60.f / bpm;
    const int bars = 8;
    // Holds exactly 32 beats, about 18.5 seconds, with no tail, so a repeat stays on the beat.
    auto s = Silence(bars * 4 * beat);
    // A I-vi-IV-V progression in C with a pentatonic melody; the last bar resolves into the first.
    const int chords[4][3] = {{48, 52, 55}, {45, 48, 52}, {41, 45, 48}, {43, 47, 50}};
    const int melody[] = {72, 74, 76, 79, 76, 74, 72, 69, 72, 76, 79, 81, 79, 76, 74, 72,
                          69, 72, 74, 76, 74, 72, 69, 67, 71, 74, 79, 77, 74, 71, 67, 71};
    for (int bar = 0; bar < bars; ++bar) {
        const auto& c = chords[bar % 4];
        for (int b = 0; b < 4; ++b) {
            const float t = (bar * 4 + b) * beat;
            // At their loudest, bass, chord and melody add up to 0.28 + 0.036 + 0.06, well below
            // full scale; pulse notes peak at 0.6 of their volume.
            AddNote(s, t, beat * 0.9f, Midi(c[0] - 12), 0.28f, true);
            AddNote(s, t + beat * 0.5f, beat * 0.4f, Midi(c[(b + 1) % 3]), 0.06f, false);
        }
        for (int k = 0; k < 4; ++k) {
            const int note = melody[(bar * 4 + k) % 32];
            AddNote(s, (bar * 4 + k) * beat, beat * 0.8f, Midi(note), 0.1f, false);
        }
    }
    Noise noise(5);
    for (int h = 0; h < bars * 8; ++h) {
        const size_t a = static_cast<size_t>(h * beat / 2 * kSampleRate);
        // After 600 samples the tick has decayed to about 0.001 of its start, so the cut is not
        // heard.
        for (size_t i = 0; i < 600 && a + i < s.size(); ++i)
            s[a + i] += (noise.Unit() * 2 - 1) * 0.04f * std::exp(-static_cast<float>(i) / 90.f);
    }
    return s;
}

void WriteSounds(ResourcePack& pack, const std::string& root) {
    const std::pair<const char*, std::vector<float>> clips[] = {
        {"clk", SynthClick()},         {"Punch", SynthPunch()}, {"Break", SynthBreak()},
        {"DropTake", SynthDropTake()}, {"Music", SynthMusic()},
    };
    for (const auto& [name, samples] : clips) {
        const std::string rel = std::string("audio/") + name + ".wav";
        WriteFile(root + "/" + rel, EncodeWav(ToPcm16(samples)));
        // The game-side name and the file path differ: "Sounds/clk" points to "audio/clk.wav",
        // relative to root.
        pack.AddAudio(std::string("Sounds/") + name, rel);
    }
}

}  // namespace tessera::assetgen
