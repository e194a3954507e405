// Every sound the game names is in the asset tree, decodes through SDL2_mixer and
// sounds like what it is for.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SoundEntry {
    std::string name;
    bool music;
    double bpm = 0.0;    // music only
    double beats = 0.0;  // music only: loop length
};

// Reads one sound per line as name and kind, with tempo and beat count following for music, and
// skips blank lines and those starting with #. Any kind other than "music" counts as an effect. If
// the file cannot be opened the list is empty, and the test of composed names is the one that
// fails.
std::vector<SoundEntry> soundList() {
    std::ifstream in(std::string(QUORBLY_SOURCE_DIR) + "/tools/soundgen/sounds.txt");
    std::vector<SoundEntry> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, kind;
        fields >> name >> kind;
        SoundEntry entry{name, kind == "music"};
        if (entry.music) fields >> entry.bpm >> entry.beats;
        out.push_back(entry);
    }
    return out;
}

// Without the environment variable the path is relative to the working directory.
std::string assetPath(const std::string& name) {
    const char* root = std::getenv("QUORBLY_ASSETS");
    return std::string(root ? root : "assets") + "/marble/sfx/mp3/" + name + ".mp3";
}

// Decoded audio as mono samples in -1..1 (channels averaged) plus the raw channels.
struct Decoded {
    std::vector<double> mono;
    std::vector<std::vector<double>> channels;
    // The rate of the opened device, not of the file, because the mixer converts a chunk to the
    // device format on loading.
    int rate = 0;
    double seconds() const { return static_cast<double>(mono.size()) / rate; }
};

// The audio device is opened once for the whole suite, and decoded sounds are kept in a static
// cache, because several tests read the same ones.
class SoundAssets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
        Uint16 format = 0;
        // The device may settle on another rate or channel count than requested, so the real
        // values are read back. The format has to be 16-bit because decode() reads the buffer as
        // Sint16, and the channel count must not be zero because it divides by it.
        ASSERT_NE(Mix_QuerySpec(&rate_, &format, &channels_), 0);
        ASSERT_EQ(format, AUDIO_S16SYS);
        ASSERT_GT(channels_, 0);
    }
    static void TearDownTestSuite() {
        cache_.clear();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }

    // Effects are loaded as chunks, as the game does; music too, to read its samples.
    static const Decoded& decode(const std::string& name) {
        // A name is decoded only once. A failed load is stored too, as an entry with no samples,
        // so callers assert that there are some before they measure.
        auto it = cache_.find(name);
        if (it != cache_.end()) return it->second;
        Decoded d;
        d.rate = rate_;
        Mix_Chunk* chunk = Mix_LoadWAV(assetPath(name).c_str());
        EXPECT_NE(chunk, nullptr) << name << ": " << Mix_GetError();
        if (chunk) {
            const auto* samples = reinterpret_cast<const Sint16*>(chunk->abuf);
            // The length is in bytes, with two per sample and one sample per channel in each
            // frame: 176400 bytes in stereo are 44100 frames.
            const std::size_t frames = chunk->alen / (2 * channels_);
            d.channels.assign(channels_, std::vector<double>(frames));
            d.mono.assign(frames, 0.0);
            for (std::size_t f = 0; f < frames; ++f) {
                for (int c = 0; c < channels_; ++c) {
                    // Samples are interleaved by channel. Dividing by 32768 maps the lowest value
                    // to exactly -1 and the highest, 32767, to just under 1.
                    const double v = samples[f * channels_ + c] / 32768.0;
                    d.channels[c][f] = v;
                    d.mono[f] += v / channels_;
                }
            }
            Mix_FreeChunk(chunk);
        }
        return cache_.emplace(name, std::move(d)).first->second;
    }

    static int rate_;
    static int channels_;
    static std::map<std::string, Decoded> cache_;
};

int SoundAssets::rate_ = 0;
int SoundAssets::channels_ = 0;
std::map<std::string, Decoded> SoundAssets::cache_;

// Covers from up to but not including to, which must not exceed the size. An empty range gives 0,
// since the divisor is at least 1.
double rms(const std::vector<double>& x, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += x[i] * x[i];
    return std::sqrt(sum / std::max<std::size_t>(to - from, 1));
}

// A sum, not a mean, so at equal loudness a longer sound has more energy.
double energy(const std::vector<double>& x) {
    double sum = 0.0;
    for (double v : x) sum += v * v;
    return sum;
}

double peak(const std::vector<double>& x) {
    double p = 0.0;
    for (double v : x) p = std::max(p, std::fabs(v));
    return p;
}

// Magnitude spectrum of the first n samples (zero-padded to a power of two).
std::vector<double> spectrum(const std::vector<double>& x, std::size_t n) {
    // The transform below halves its input again and again, so its size must be a power of two:
    // 3000 samples are padded to 4096.
    std::size_t size = 1;
    while (size < n) size <<= 1;
    std::vector<std::complex<double>> a(size);
    for (std::size_t i = 0; i < std::min(n, x.size()); ++i) {
        // A Hann window fades both ends to zero, which keeps the cut edges from smearing energy
        // over other frequencies. It spans the real samples only, not the padding.
        const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / std::min(n, x.size()));
        a[i] = x[i] * window;
    }
    // Puts the samples in bit-reversed order, which the in-place passes below rely on. With size
    // 8, index 1 (001) trades places with 4 (100). The test i < j swaps each pair once, as a
    // second swap would undo the first.
    for (std::size_t i = 1, j = 0; i < size; ++i) {
        std::size_t bit = size >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Each pass joins pairs of finished transforms of half the length into one of length len. Both
    // inputs are copied to u and v first because the results overwrite them.
    for (std::size_t len = 2; len <= size; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * M_PI / len);
        for (std::size_t i = 0; i < size; i += len) {
            std::complex<double> w = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k, w *= step) {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    // For real input the upper half of the spectrum mirrors the lower, so only the lower half is
    // returned.
    std::vector<double> mag(size / 2);
    for (std::size_t i = 0; i < mag.size(); ++i) mag[i] = std::abs(a[i]);
    return mag;
}

// The bins are half the transform, hence the factor of two. With 32768 bins at 44100 Hz, bin 100
// lies at about 67.3 Hz.
double binHz(std::size_t bin, std::size_t bins, int rate) {
    return static_cast<double>(bin) * rate / (2.0 * bins);
}

// The mean frequency weighted by power, used as a measure of brightness. Bin 0 is left out because
// it holds the constant offset, not a tone. Pure silence would give 0 / 0, a NaN that fails the
// comparisons made with it.
double centroidHz(const Decoded& d) {
    const std::vector<double> mag = spectrum(d.mono, d.mono.size());
    double weighted = 0.0, total = 0.0;
    for (std::size_t i = 1; i < mag.size(); ++i) {
        weighted += binHz(i, mag.size(), d.rate) * mag[i] * mag[i];
        total += mag[i] * mag[i];
    }
    return weighted / total;
}

double dominantHz(const Decoded& d) {
    const std::vector<double> mag = spectrum(d.mono, d.mono.size());
    std::size_t best = 1;
    // Stops one bin short of the end and starts at 1, so the strongest bin has a neighbour on both
    // sides for the interpolation.
    for (std::size_t i = 1; i + 1 < mag.size(); ++i) {
        if (mag[i] > mag[best]) best = i;
    }
    // Parabolic interpolation between the neighbouring bins.
    const double a = mag[best - 1], b = mag[best], c = mag[best + 1];
    // Finds the top of the parabola through the three bins as a fraction of a bin. Magnitudes 6,
    // 10 and 8 give 0.5 * -2 / -6, about 0.17 towards the stronger neighbour.
    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    return binHz(best, mag.size(), d.rate) + offset * d.rate / (2.0 * mag.size());
}

TEST(SoundList, NamesEverySeriesTheGameBuildsAtRunTime) {
    const std::vector<SoundEntry> list = soundList();
    std::map<std::string, bool> kinds;
    for (const SoundEntry& e : list) {
        // emplace() leaves an existing entry alone and reports false, which is how a repeated name
        // is noticed.
        EXPECT_TRUE(kinds.emplace(e.name, e.music).second) << "listed twice: " << e.name;
    }
    // Names the sound manager puts together from numbers and stage keys.
    std::vector<std::pair<std::string, bool>> composed;
    for (int k = 1; k <= 11; ++k) composed.push_back({"marble_" + std::to_string(k), false});
    for (int n = 1; n <= 5; ++n) composed.push_back({"coin" + std::to_string(n), false});
    for (const char* key : {"land", "desert", "ice", "future"}) {
        composed.push_back({std::string("stage_") + key, true});
    }
    for (const auto& [name, music] : composed) {
        // Has to stop the test before the next line, where operator[] would add a missing name as
        // an effect.
        ASSERT_TRUE(kinds.count(name)) << "missing " << name;
        EXPECT_EQ(kinds[name], music) << name;
    }
    EXPECT_FALSE(kinds.at("music_main")) << "the splash jingle plays as an effect";
}

TEST_F(SoundAssets, EveryEffectLoadsAsAChunkAndIsShortAndAudible) {
    for (const SoundEntry& e : soundList()) {
        if (e.music) continue;
        SCOPED_TRACE(e.name);
        const Decoded& d = decode(e.name);
        ASSERT_FALSE(d.mono.empty());
        EXPECT_GT(d.seconds(), 0.03);
        EXPECT_LT(d.seconds(), 3.0);
        EXPECT_GT(peak(d.mono), 0.1);
        // A full-scale sample, 32767 / 32768, is above this limit, so a mono peak at full scale
        // counts as clipped.
        EXPECT_LT(peak(d.mono), 0.999) << "clipped";
        // Ends faded out rather than cut off mid-sound.
        const std::size_t tail = std::min<std::size_t>(d.mono.size(), d.rate / 200);
        // The tail is the last 5 ms, 220 samples at 44100 Hz, or the whole sound if it is shorter,
        // so the start index cannot wrap below zero.
        EXPECT_LT(rms(d.mono, d.mono.size() - tail, d.mono.size()), 0.02);
    }
}

TEST_F(SoundAssets, EveryMusicLoadsAsMusicAndLastsHalfAMinuteToAMinute) {
    for (const SoundEntry& e : soundList()) {
        if (!e.music) continue;
        SCOPED_TRACE(e.name);
        Mix_Music* music = Mix_LoadMUS(assetPath(e.name).c_str());
        ASSERT_NE(music, nullptr) << Mix_GetError();
        EXPECT_EQ(Mix_GetMusicType(music), MUS_MP3);
        const double duration = Mix_MusicDuration(music);
        EXPECT_GE(duration, 30.0);
        EXPECT_LE(duration, 60.0);
        // Starting playback with endless looping is enough to show that the track plays. It is
        // halted before the music is freed.
        EXPECT_EQ(Mix_PlayMusic(music, -1), 0) << Mix_GetError();
        Mix_HaltMusic();
        Mix_FreeMusic(music);

        const Decoded& d = decode(e.name);
        // The track is loaded a second time as a chunk to get at its samples, and both ways must
        // agree on its length within 50 ms.
        EXPECT_NEAR(d.seconds(), duration, 0.05);
        EXPECT_GE(d.channels.size(), 2u);
    }
}

TEST_F(SoundAssets, MusicLoopsOnTheBeatWithoutAGap) {
    for (const SoundEntry& e : soundList()) {
        if (!e.music) continue;
        SCOPED_TRACE(e.name);
        // The tempo stays 0 when the list gives none, and the frame count below divides by it.
        ASSERT_GT(e.bpm, 0.0);
        const Decoded& d = decode(e.name);
        // Exactly a whole number of beats: no encoder padding, and the beat carries on
        // across the loop point.
        const auto frames = static_cast<std::size_t>(std::llround(e.beats * 60.0 / e.bpm * d.rate));
        // At 120 beats per minute, 64 beats last 32 s, which is 1411200 frames at 44100 Hz. Even
        // one frame more or less fails.
        EXPECT_EQ(d.mono.size(), frames);
        ASSERT_GT(d.mono.size(), static_cast<std::size_t>(d.rate));
        // Sound keeps going through the loop point: no silent lead-in or fade-out.
        const std::size_t n = d.mono.size(), edge = d.rate / 50;
        EXPECT_GT(rms(d.mono, 0, edge), 0.01);
        EXPECT_GT(rms(d.mono, n - edge, n), 0.01);
    }
}

TEST_F(SoundAssets, ImpactsGrowHeavierStepByStep) {
    // The starting values let the first impact pass: 1e9 Hz is above any centroid and the other
    // two are zero. After that each sound is compared with the one before it. Brightness and
    // energy must change strictly, while length may stay equal.
    double lastCentroid = 1e9, lastEnergy = 0.0, lastLength = 0.0;
    for (int k = 1; k <= 11; ++k) {
        const std::string name = "marble_" + std::to_string(k);
        SCOPED_TRACE(name);
        const Decoded& d = decode(name);
        ASSERT_FALSE(d.mono.empty());
        const double centroid = centroidHz(d);
        const double e = energy(d.mono);
        EXPECT_LT(centroid, lastCentroid) << "darker than the lighter hit";
        EXPECT_GT(e, lastEnergy) << "louder than the lighter hit";
        EXPECT_GE(d.seconds(), lastLength) << "rings at least as long";
        lastCentroid = centroid;
        lastEnergy = e;
        lastLength = d.seconds();
    }
    // The extremes are far apart: a tick against a thud.
    EXPECT_GT(centroidHz(decode("marble_1")), 4.0 * centroidHz(decode("marble_11")));
    EXPECT_GT(energy(decode("marble_11").mono), 20.0 * energy(decode("marble_1").mono));
}

TEST_F(SoundAssets, CoinsClimbInPitchOneStepAtATime) {
    double last = 0.0;
    for (int n = 1; n <= 5; ++n) {
        const std::string name = "coin" + std::to_string(n);
        SCOPED_TRACE(name);
        const double hz = dominantHz(decode(name));
        if (n > 1) {
            // Twelve semitones double the frequency, so 1000 Hz to about 1122 Hz is a step of 2.
            // The first coin is skipped because there is no earlier pitch to divide by.
            const double semitones = 12.0 * std::log2(hz / last);
            EXPECT_GT(semitones, 0.5) << hz << " Hz after " << last << " Hz";
            EXPECT_LT(semitones, 3.5) << "a step, not a leap";
        }
        last = hz;
    }
}

TEST_F(SoundAssets, NoTwoSoundsAreTheSame) {
    const std::vector<SoundEntry> list = soundList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        for (std::size_t j = i + 1; j < list.size(); ++j) {
            // Both references stay valid although the second call may add to the cache, because a
            // std::map does not move its elements.
            const Decoded& a = decode(list[i].name);
            const Decoded& b = decode(list[j].name);
            const std::size_t n = std::min(a.mono.size(), b.mono.size());
            double ab = 0.0, aa = 0.0, bb = 0.0;
            for (std::size_t k = 0; k < n; ++k) {
                ab += a.mono[k] * b.mono[k];
                aa += a.mono[k] * a.mono[k];
                bb += b.mono[k] * b.mono[k];
            }
            // Compares the shapes over the shorter length, independent of volume: a copy at half
            // the level still scores 1. The small term keeps the division defined when one of them
            // is silent.
            const double correlation = ab / std::sqrt(aa * bb + 1e-12);
            EXPECT_LT(correlation, 0.9) << list[i].name << " sounds like " << list[j].name;
        }
    }
}

}  // namespace
