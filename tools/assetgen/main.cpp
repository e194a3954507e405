// Quorbly asset generator.
//   assetgen --src <repo> --out <asset dir> --sheets <contact sheet dir> --group <name> --stamp
//   <file>
// Draws one output group. The group is skipped when the stamp holds the hash of
// the group's inputs (its source files and the manifest) and every output the
// stamp lists still exists: a rebuild without changes draws nothing.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "gen.h"
#include "groups.h"
#include "manifest.h"

namespace fs = std::filesystem;
using namespace ag;

int main(int argc, char** argv) {
    std::map<std::string, std::string> a;
    for (int i = 1; i + 1 < argc; i += 2) a[argv[i]] = argv[i + 1];
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const Group& g : groups()) std::cout << g.name << "\n";
        return 0;
    }
    if (!a.count("--src") || !a.count("--out") || !a.count("--group") || !a.count("--stamp")) {
        std::cerr << "usage: assetgen --src DIR --out DIR --sheets DIR --group NAME --stamp FILE\n";
        return 2;
    }
    Ctx c;
    c.src = a["--src"];
    c.out = a["--out"];
    c.sheets = a.count("--sheets") ? a["--sheets"] : "";
    const Group* g = nullptr;
    for (const Group& x : groups())
        if (a["--group"] == x.name) g = &x;
    if (!g) {
        std::cerr << "assetgen: unknown group " << a["--group"] << "\n";
        return 2;
    }
    try {
        std::string manifestPath = c.src + "/assets/art/manifest.txt";
        std::string inputs = std::string(g->name) + "\n" + readFile(manifestPath);
        for (const char* f : {"gen.h", "gen.cpp", "main.cpp", "groups.h", "manifest.h", "faces.h"})
            inputs += readFile(c.src + "/tools/assetgen/" + f);
        for (const std::string& f : g->sources) inputs += readFile(c.src + "/" + f);
        char hash[32];
        snprintf(hash, sizeof hash, "%016llx", (unsigned long long)fnv1a(inputs));
        std::string stamp = a["--stamp"];
        if (fileExists(stamp)) {
            std::istringstream st(readFile(stamp));
            std::string h, line;
            std::getline(st, h);
            bool ok = h == hash;
            while (ok && std::getline(st, line))
                if (!line.empty() && !fileExists(c.out + "/" + line)) ok = false;
            if (ok) {
                std::ofstream(stamp, std::ios::app).flush();  // refresh the time stamp only
                fs::last_write_time(stamp, fs::file_time_type::clock::now());
                std::cout << "assetgen: " << g->name << " up to date, nothing drawn\n";
                return 0;
            }
        }
        auto t0 = std::chrono::steady_clock::now();
        g->run(c);
        // the manifest is the list of names: every atlas written must hold
        // exactly the frames the manifest gives it, every file must be listed
        Manifest m = Manifest::load(manifestPath);
        std::set<std::string> known;
        for (auto& e : m.entries) known.insert(e.path);
        int errors = 0;
        for (auto& [plist, frames] : c.atlasFrames) {
            const ManifestEntry* e = m.find(plist);
            if (!e || e->kind != "atlas") {
                std::cerr << "assetgen: atlas " << plist << " not in the manifest\n";
                ++errors;
                continue;
            }
            std::set<std::string> want(e->names.begin(), e->names.end()),
                got(frames.begin(), frames.end());
            for (auto& n : want)
                if (!got.count(n))
                    std::cerr << "assetgen: " << plist << " misses frame " << n << "\n", ++errors;
            for (auto& n : got)
                if (!want.count(n))
                    std::cerr << "assetgen: " << plist << " has unlisted frame " << n << "\n",
                        ++errors;
        }
        for (auto& w : c.written) {
            bool listed = known.count(w) > 0;
            if (!listed && w.size() > 4 && w.substr(w.size() - 4) == ".png") {
                std::string pl = w.substr(0, w.size() - 4) + ".plist";
                listed = c.atlasFrames.count(pl) > 0;
                // pages and particle textures belong to their font/particle
                if (!listed) listed = known.count(w.substr(0, w.find_last_of('_')) + ".fnt") > 0;
                if (!listed) listed = w.rfind("particle/", 0) == 0 || w.rfind("fonts/", 0) == 0;
            }
            if (!listed && (w.rfind("fonts/", 0) == 0)) listed = true;  // licence beside the font
            if (!listed) {
                std::cerr << "assetgen: wrote " << w << " which the manifest does not list\n";
                ++errors;
            }
        }
        if (errors) return 1;
        std::ofstream st(stamp, std::ios::binary | std::ios::trunc);
        st << hash << "\n";
        for (auto& w : c.written) st << w << "\n";
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
        std::cout << "assetgen: " << g->name << " drew " << c.written.size() << " files in "
                  << int(ms) << " ms\n";
    } catch (const std::exception& e) {
        std::cerr << "assetgen: " << g->name << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
