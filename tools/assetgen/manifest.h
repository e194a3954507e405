// Reader of assets/art/manifest.txt, the list of every asset name (shared by
// the generator and tests/assets).
//
// Syntax: a header line "<kind> <path>" with kind one of atlas, image, font,
// particle, shapes, file, layout; indented lines below an atlas list its frame
// names, below a shapes file its body names. "{a..b}" expands to the numbers a
// to b, "{x,y}" to its alternatives. "#" starts a comment.
#pragma once
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

struct ManifestEntry {
    std::string kind, path;
    std::vector<std::string> names;
};

struct Manifest {
    std::vector<ManifestEntry> entries;

    static std::vector<std::string> expand(const std::string& s) {
        size_t open = s.find('{');
        if (open == std::string::npos) return {s};
        size_t close = s.find('}', open);
        if (close == std::string::npos) return {s};
        std::string inner = s.substr(open + 1, close - open - 1), pre = s.substr(0, open),
                    post = s.substr(close + 1);
        std::vector<std::string> alts;
        size_t dots = inner.find("..");
        if (dots != std::string::npos) {
            int a = std::stoi(inner.substr(0, dots)), b = std::stoi(inner.substr(dots + 2));
            for (int i = a; i <= b; ++i) alts.push_back(std::to_string(i));
        } else {
            std::stringstream ss(inner);
            std::string t;
            while (std::getline(ss, t, ',')) alts.push_back(t);
        }
        std::vector<std::string> out;
        for (auto& alt : alts)
            for (auto& rest : expand(post)) out.push_back(pre + alt + rest);
        return out;
    }

    static Manifest load(const std::string& path) {
        std::ifstream f(path);
        if (!f) throw std::runtime_error("cannot read " + path);
        Manifest m;
        std::string line;
        std::vector<size_t> current;  // entries the indented lines add to
        while (std::getline(f, line)) {
            size_t hash = line.find('#');
            if (hash != std::string::npos) line = line.substr(0, hash);
            bool indented = !line.empty() && (line[0] == ' ' || line[0] == '\t');
            std::stringstream ss(line);
            std::string a, b;
            ss >> a;
            if (a.empty()) continue;
            if (indented) {
                if (m.entries.empty()) throw std::runtime_error("manifest: name before any header");
                std::string tok = a;
                do {
                    for (auto& n : expand(tok))
                        for (size_t i : current) m.entries[i].names.push_back(n);
                } while (ss >> tok);
            } else {
                ss >> b;
                current.clear();
                for (auto& p : expand(b)) {
                    size_t i = 0;
                    while (i < m.entries.size() && m.entries[i].path != p) ++i;
                    if (i == m.entries.size()) m.entries.push_back({a, p, {}});
                    current.push_back(i);
                }
            }
        }
        return m;
    }

    const ManifestEntry* find(const std::string& path) const {
        for (auto& e : entries)
            if (e.path == path) return &e;
        return nullptr;
    }
};
