// Synthesises every game sound to 16-bit WAV and encodes it to MP3 with lame.
//
// Each output keeps a stamp beside the build: a hash of this program, the encoder and
// its arguments (skip everything when equal) and a hash of the synthesised samples
// (skip the encoder when the samples came out the same after a rebuild).
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "effects.h"
#include "songs.h"

// POSIX leaves this declaration to the program. It is passed on so that the encoder inherits the
// environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kSoundFolder = "marble/sfx/mp3";

// One line of the sound list. The name selects the renderer and also names the MP3, the stamp and
// the temporary files, so it must be unique in the list. bpm and beats are used for music only, to
// check the rendered length.
struct Entry {
    std::string name;
    bool music;
    double bpm = 0.0;
    double beats = 0.0;
};

// Each line holds a name, a kind and, for music, tempo and beats, such as "theme music 120 64".
// Empty lines and lines starting with # are skipped; any other malformed line stops the run.
std::vector<Entry> readList(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::vector<Entry> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, kind;
        fields >> name >> kind;
        if (kind != "music" && kind != "effect") {
            throw std::runtime_error("bad kind '" + kind + "' for " + name);
        }
        Entry entry{name, kind == "music"};
        if (entry.music && !(fields >> entry.bpm >> entry.beats)) {
            throw std::runtime_error("music " + name + " needs its tempo and length in beats");
        }
        out.push_back(entry);
    }
    return out;
}

// Passing an earlier result as hash continues it, exactly as if the two inputs had been joined.
// The multiplication is meant to wrap at 64 bits, which is well defined for unsigned values.
uint64_t fnv1a(const void* data, std::size_t size, uint64_t hash = 1469598103934665603ull) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

uint64_t hashText(const std::string& text, uint64_t hash) {
    return fnv1a(text.data(), text.size(), hash);
}

// An unreadable file and an empty one both give an empty string, and callers treat both as
// missing.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string hex(uint64_t v) {
    // Sixteen digits and the terminating zero. Zero padding keeps the width fixed.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// What the last successful run recorded for one sound, as hex hashes: everything that went into
// it, the samples, and the finished MP3.
struct Stamp {
    std::string recipe, pcm, mp3;
};

// A missing file leaves the fields empty. These match no computed hash, so the sound is made
// again.
Stamp readStamp(const fs::path& path) {
    Stamp s;
    std::ifstream in(path);
    std::string key, value;
    while (in >> key >> value) {
        if (key == "recipe") s.recipe = value;
        if (key == "pcm") s.pcm = value;
        if (key == "mp3") s.mp3 = value;
    }
    return s;
}

void writeStamp(const fs::path& path, const Stamp& s) {
    const fs::path tmp = path.string() + ".tmp";
    {
        // The inner block closes the stream, and so flushes it, before the rename. Renaming over
        // the old stamp swaps it in one step instead of leaving it half overwritten.
        std::ofstream out(tmp);
        out << "recipe " << s.recipe << "\npcm " << s.pcm << "\nmp3 " << s.mp3 << "\n";
    }
    fs::rename(tmp, path);
}

// Interleaves left and right, or writes mono when right is null. The right channel must be at
// least as long as the left.
std::vector<int16_t> toPcm(const soundgen::Mono& left, const soundgen::Mono* right) {
    std::vector<int16_t> pcm;
    pcm.reserve(left.size() * (right ? 2 : 1));
    auto quantise = [](float s) {
        // Clamping comes first because a louder sample would not fit in 16 bits. Full scale is
        // symmetrical: 1.0 gives 32767, -1.0 gives -32767, and 0.5 rounds to 16384.
        const double v = std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0;
        return static_cast<int16_t>(std::lround(v));
    };
    for (std::size_t i = 0; i < left.size(); ++i) {
        pcm.push_back(quantise(left[i]));
        if (right) pcm.push_back(quantise((*right)[i]));
    }
    return pcm;
}

// Shifting out the bytes gives the little-endian order WAV requires, whatever the host's own order
// is.
void put32(std::ofstream& out, uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 24)};
    out.write(reinterpret_cast<const char*>(b), 4);
}

void put16(std::ofstream& out, uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    out.write(reinterpret_cast<const char*>(b), 2);
}

void writeWav(const fs::path& path, const std::vector<int16_t>& pcm, int channels) {
    std::ofstream out(path, std::ios::binary);
    // pcm counts the samples of all channels together, at two bytes each.
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header less 8 is 36, plus the
    // data.
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // integer PCM
    put16(out, static_cast<uint16_t>(channels));
    put32(out, soundgen::kRate);
    // Bytes per second, followed by bytes per frame: stereo has 4 bytes per frame, mono 2.
    put32(out, soundgen::kRate * channels * 2);
    put16(out, static_cast<uint16_t>(channels * 2));
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    for (int16_t s : pcm) put16(out, static_cast<uint16_t>(s));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Fixed bitrate, no ReplayGain scan and no tag text that could vary between runs.
std::vector<std::string> encoderArgs(bool music) {
    // These strings are also hashed into the stamp, so changing one re-encodes the sounds that use
    // it. Music is joint stereo at 128 kbit/s, effects are mono at 96.
    return {"--quiet", "--noreplaygain",  "--cbr", "-b", music ? "128" : "96",
            "-m",      music ? "j" : "m", "-q",    "2",  "--resample",
            "44.1"};
}

// Runs the encoder directly, without a shell, so spaces in paths need no quoting. lame must be a
// path, since posix_spawn does not search PATH.
void runEncoder(const std::string& lame, const std::vector<std::string>& args, const fs::path& in,
                const fs::path& out) {
    std::vector<std::string> all = {lame};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back(in.string());
    all.push_back(out.string());
    std::vector<char*> argv;
    // argv points into the strings in all, so all must be complete before this loop; adding to it
    // later could move them. The list must end in a null pointer.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, lame.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + lame);
    }
    int status = 0;
    // Waits for this exact child, because other workers have encoders running too. The exit code
    // means something only after a normal exit, so that is tested first; death by a signal counts
    // as failure.
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("lame failed on " + in.string());
    }
}

struct Options {
    fs::path list, out, cache;
    std::string lame = "/usr/bin/lame";
    unsigned jobs = 4;
    std::string only;
    fs::path keepWav;  // when set, the synthesised WAVs stay here for listening
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--list")
            o.list = value();
        else if (a == "--out")
            o.out = value();
        else if (a == "--cache")
            o.cache = value();
        else if (a == "--lame")
            o.lame = value();
        else if (a == "--jobs")
            o.jobs = static_cast<unsigned>(std::stoul(value()));
        else if (a == "--only")
            o.only = value();
        else if (a == "--keep-wav")
            o.keepWav = value();
        else
            throw std::runtime_error("unknown option " + a);
    }
    if (o.list.empty() || o.out.empty() || o.cache.empty()) {
        throw std::runtime_error(
            "usage: quorbly_soundgen --list sounds.txt --out ASSETS --cache DIR [--lame PATH] "
            "[--jobs N] [--only NAME] [--keep-wav DIR]");
    }
    // Zero jobs would start no worker and make nothing.
    o.jobs = std::max(1u, o.jobs);
    return o;
}

}  // namespace

// Returns 0 when every sound succeeded, 1 when some failed, and 2 when the run could not be set
// up.
int main(int argc, char** argv) {
    try {
        const Options opt = parse(argc, argv);
        const auto started = std::chrono::steady_clock::now();
        std::vector<Entry> entries = readList(opt.list);
        if (!opt.only.empty()) {
            std::erase_if(entries, [&](const Entry& e) { return e.name != opt.only; });
        }
        const fs::path folder = opt.out / kSoundFolder;
        fs::create_directories(folder);
        fs::create_directories(opt.cache);

        // On Linux this path is the running binary itself, so any rebuild that changes the program
        // changes the hash.
        const std::string self = readBytes("/proc/self/exe");
        const std::string encoder = readBytes(opt.lame);
        if (self.empty() || encoder.empty()) throw std::runtime_error("cannot hash the tools");
        const uint64_t encoderHash = fnv1a(encoder.data(), encoder.size());
        // Continues from encoderHash, so toolHash covers both the program and the encoder.
        const uint64_t toolHash = fnv1a(self.data(), self.size(), encoderHash);

        // Shared work queue: each next++ hands a worker an index no other worker gets, so entries
        // need no lock.
        std::atomic<std::size_t> next{0};
        std::atomic<int> synthesised{0}, encoded{0};
        std::mutex logMutex;
        std::vector<std::string> errors;

        auto work = [&]() {
            for (std::size_t i = next++; i < entries.size(); i = next++) {
                const Entry& e = entries[i];
                // An exception leaving a thread would end the whole program. Catching it here
                // records the failure and lets the worker go on to the next sound.
                try {
                    const fs::path mp3 = folder / (e.name + ".mp3");
                    const fs::path stampPath = opt.cache / (e.name + ".stamp");
                    const std::vector<std::string> args = encoderArgs(e.music);
                    // The encoder, its arguments and the name, but not this program:
                    // a rebuild that makes the same samples needs no new encoding.
                    uint64_t encodeHash = hashText(e.name, encoderHash);
                    // The zero byte marks where each argument ends; without it "-b" "96" and "-b9"
                    // "6" would hash the same.
                    for (const std::string& a : args) encodeHash = hashText(a + '\0', encodeHash);
                    const std::string recipe = hex(hashText(hex(toolHash), encodeHash));

                    Stamp stamp = readStamp(stampPath);
                    // Reads the file afresh at each call: once for the state before the work and
                    // once for the stamp after it.
                    auto mp3Hash = [&]() {
                        const std::string bytes = readBytes(mp3);
                        return bytes.empty() ? std::string()
                                             : hex(fnv1a(bytes.data(), bytes.size()));
                    };
                    const std::string existing = mp3Hash();
                    // True only if the MP3 on disk is byte for byte the one the stamp describes. A
                    // deleted or edited file is made again even when the recipe matches.
                    const bool intact = !existing.empty() && existing == stamp.mp3;
                    if (intact && stamp.recipe == recipe) continue;

                    std::vector<int16_t> pcm;
                    int channels = 1;
                    if (e.music) {
                        const soundgen::Stereo s = soundgen::renderMusic(e.name);
                        // A loop must have exactly the listed length: 64 beats at 120 bpm is 32 s,
                        // so 32 * kRate frames.
                        const auto frames = static_cast<std::size_t>(
                            std::llround(e.beats * 60.0 / e.bpm * soundgen::kRate));
                        if (s.left.size() != frames) {
                            throw std::runtime_error("loop is not the listed length");
                        }
                        pcm = toPcm(s.left, &s.right);
                        channels = 2;
                    } else {
                        pcm = toPcm(soundgen::renderEffect(e.name), nullptr);
                    }
                    ++synthesised;
                    // Starting from encodeHash ties the key to the encoder settings, and the
                    // channel count separates mono from stereo with the same samples.
                    const std::string pcmKey =
                        hex(fnv1a(pcm.data(), pcm.size() * sizeof(int16_t), encodeHash ^ channels));
                    // After a rebuild that yields the same samples the encoder is skipped, but the
                    // stamp is still rewritten below with the new recipe, so the next run can stop
                    // at the earlier check.
                    if (!(intact && stamp.pcm == pcmKey)) {
                        const fs::path wav = opt.cache / (e.name + ".wav");
                        // Encoding goes to the cache first, so a failed encoder run leaves the
                        // previous MP3 in the asset folder untouched.
                        const fs::path tmp = opt.cache / (e.name + ".mp3");
                        writeWav(wav, pcm, channels);
                        runEncoder(opt.lame, args, wav, tmp);
                        if (opt.keepWav.empty()) {
                            fs::remove(wav);
                        } else {
                            fs::create_directories(opt.keepWav);
                            fs::rename(wav, opt.keepWav / wav.filename());
                        }
                        fs::copy_file(tmp, mp3, fs::copy_options::overwrite_existing);
                        fs::remove(tmp);
                        ++encoded;
                    }
                    // Written last, once the MP3 is in place. If a step before this fails, the old
                    // stamp stays and does not vouch for the new work.
                    writeStamp(stampPath, {recipe, pcmKey, mp3Hash()});
                } catch (const std::exception& ex) {
                    std::lock_guard<std::mutex> lock(logMutex);
                    errors.push_back(e.name + ": " + ex.what());
                }
            }
        };
        std::vector<std::thread> pool;
        // There are never more threads than sounds. An empty list still starts one worker, which
        // finds nothing to do and ends.
        const unsigned jobs =
            std::min<unsigned>(opt.jobs, std::max<std::size_t>(entries.size(), 1));
        for (unsigned j = 0; j < jobs; ++j) pool.emplace_back(work);
        // All workers must finish before errors is read without the lock, and before the locals
        // they hold by reference go away.
        for (std::thread& t : pool) t.join();

        for (const std::string& err : errors) std::cerr << "soundgen: " << err << "\n";
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::cout << "soundgen: " << entries.size() << " sounds, " << synthesised
                  << " synthesised, " << encoded << " encoded in " << elapsed << " s\n";
        return errors.empty() ? 0 : 1;
    } catch (const std::exception& ex) {
        std::cerr << "soundgen: " << ex.what() << "\n";
        return 2;
    }
}
