#include "engine/render/TextureAsset.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace eng {

namespace {

// An expired entry stays in the map until its path is loaded again and Load overwrites it.
std::map<std::string, std::weak_ptr<Texture2D>>& Cache() {
    static auto* c = new std::map<std::string, std::weak_ptr<Texture2D>>;
    return *c;
}
bool reg = StaticReset::Register([] { Cache().clear(); });

// Carries the JSON place and the complaint, such as "/rects/2/repeat: expected [x, y]". Only Paint
// catches it, so the parsing helpers must run beneath Paint.
struct Bad {
    std::string where;
};

uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
// Keeps 24 bits, which a float holds exactly, and divides by the largest such value, so both 0 and
// 1 can occur. The same a, b and seed give the same result, which makes painting repeatable.
float Unit(uint32_t a, uint32_t b, uint32_t seed) { return (Hash(a * 73856093U ^ b * 19349663U ^ Hash(seed)) & 0xffffff) / 16777215.0f; }

// An absent key yields the fallback without a range check; a key that is present must be a number,
// so an explicit null is an error.
float Number(const Json& j, const char* key, float fallback, float lo, float hi, const std::string& at) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_number()) throw Bad{at + "/" + key + ": expected a number"};
    float v = it->get<float>();
    // Both limits are allowed. The negated test also rejects NaN, which fails every comparison.
    if (!(v >= lo && v <= hi)) throw Bad{at + "/" + key + ": out of range"};
    return v;
}

// A value that is not a string becomes an empty one and fails the length test before s[0] is
// looked at.
Color ParseColor(const Json& j, const std::string& at) {
    std::string s = j.is_string() ? j.get<std::string>() : std::string();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
        s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        throw Bad{at + ": expected \"#RRGGBB\" or \"#RRGGBBAA\""};
    // Two hex digits become 0..1: "80" is 128, or about 0.502.
    auto byte = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
    return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
}

std::array<float, 2> Pair(const Json& j, const char* key, std::array<float, 2> fallback, const std::string& at) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
        throw Bad{at + "/" + key + ": expected [x, y]"};
    return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

// Tileable value noise, 0..1, with `cells` lattice cells across each side.
float Noise(float u, float v, int cells, uint32_t seed) {
    // With 8 cells, u = 0.3 gives x = 2.4: lattice column 2, 0.4 of the way to column 3.
    float x = u * cells, y = v * cells;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    auto at = [&](int a, int b) {
        // Lattice corners wrap round: with 8 cells, corner 8 takes the value of corner 0. The
        // right and top edges therefore meet the left and bottom ones without a seam.
        return Unit(static_cast<uint32_t>(((a % cells) + cells) % cells), static_cast<uint32_t>(((b % cells) + cells) % cells), seed);
    };
    // Eases the blend so that its slope is 0 at both ends; a linear one would show creases along
    // the lattice lines.
    auto s = [](float t) { return t * t * (3 - 2 * t); };
    float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * s(fx);
    float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * s(fx);
    return a + (b - a) * s(fy);
}

void PaintInto(Texture2D& tex, const Json& d, const std::string& at) {
    int w = tex.width(), h = tex.height();
    Color ground = d.contains("color") ? ParseColor(d["color"], at + "/color") : Color::white;
    // Painting works on floats, so noise may push a channel above 1 and a later layer bring it
    // back; clamping waits until the end.
    std::vector<Color> px(static_cast<size_t>(w) * h, ground);
    if (auto it = d.find("noise"); it != d.end()) {
        if (!it->is_array()) throw Bad{at + "/noise: expected a list"};
        for (size_t k = 0; k < it->size(); ++k) {
            const Json& n = (*it)[k];
            std::string here = at + "/noise/" + std::to_string(k);
            if (!n.is_object()) throw Bad{here + ": expected an object"};
            int cells = static_cast<int>(Number(n, "cells", 8, 1, 512, here));
            float amount = Number(n, "amount", 0.1f, 0, 1, here);
            uint32_t seed = static_cast<uint32_t>(Number(n, "seed", 1, 0, 1e9f, here));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Maps noise 0..1 to a factor of 1 - amount to 1 + amount: amount 0.1 and
                    // noise 0.75 give 1.05. Layers multiply, each working on the result of the one
                    // before.
                    float f = 1 + amount * (2 * Noise((x + 0.5f) / w, (y + 0.5f) / h, cells, seed) - 1);
                    Color& c = px[static_cast<size_t>(y) * w + x];
                    c = {c.r * f, c.g * f, c.b * f, c.a};
                }
        }
    }
    if (auto it = d.find("rects"); it != d.end()) {
        if (!it->is_array()) throw Bad{at + "/rects: expected a list"};
        for (size_t k = 0; k < it->size(); ++k) {
            const Json& r = (*it)[k];
            std::string here = at + "/rects/" + std::to_string(k);
            if (!r.is_object() || !r.contains("min") || !r.contains("max") || !r.contains("color"))
                throw Bad{here + ": expected {\"min\", \"max\", \"color\"}"};
            auto mn = Pair(r, "min", {0, 0}, here), mx = Pair(r, "max", {0, 0}, here);
            auto rep = Pair(r, "repeat", {1, 1}, here), step = Pair(r, "step", {0, 0}, here);
            // The product is capped to bound the work. Fractions pass here but are cut off in the
            // loops, so 2.5 makes 2 copies.
            if (rep[0] < 1 || rep[1] < 1 || rep[0] * rep[1] > 65536) throw Bad{here + "/repeat: 1 or more, at most 65536 copies"};
            Color c = ParseColor(r["color"], here + "/color");
            float jitter = Number(r, "jitter", 0, 0, 1, here);
            uint32_t seed = static_cast<uint32_t>(Number(r, "seed", 7, 0, 1e9f, here));
            for (int j = 0; j < static_cast<int>(rep[1]); ++j)
                for (int i = 0; i < static_cast<int>(rep[0]); ++i) {
                    // One factor for the whole copy, taken from its column and row.
                    float f = 1 + jitter * (2 * Unit(i, j, seed) - 1);
                    Color cc{c.r * f, c.g * f, c.b * f, c.a};
                    // Rounded after the step is multiplied, so fractional steps do not drift: min
                    // 0 and step 2.5 start copies at 0, 3, 5 and 8. The max edge is exclusive.
                    int x0 = static_cast<int>(std::round(mn[0] + i * step[0])), x1 = static_cast<int>(std::round(mx[0] + i * step[0]));
                    int y0 = static_cast<int>(std::round(mn[1] + j * step[1])), y1 = static_cast<int>(std::round(mx[1] + j * step[1]));
                    for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
                        for (int x = std::max(x0, 0); x < std::min(x1, w); ++x) {
                            Color& p = px[static_cast<size_t>(y) * w + x];
                            // Blends the rectangle over what is there by its alpha, so later
                            // entries cover earlier ones.
                            p = {p.r + (cc.r - p.r) * cc.a, p.g + (cc.g - p.g) * cc.a, p.b + (cc.b - p.b) * cc.a, 1};
                        }
                }
        }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color c = px[static_cast<size_t>(y) * w + x];
            // Alpha is always written as 1, so an alpha given in the ground colour has no effect.
            tex.SetPixel(x, y, {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f), 1});
        }
    tex.Apply();
}

}  // namespace

std::shared_ptr<Texture2D> TextureAsset::Fallback() {
    // Weak as well: the shared texture goes with its last user and is made anew on the next call.
    static std::weak_ptr<Texture2D> shared;
    if (auto t = shared.lock()) return t;
    auto t = std::make_shared<Texture2D>(4, 4);
    t->name = "Default-Texture";
    shared = t;
    return t;
}

std::shared_ptr<Texture2D> TextureAsset::Paint(const Json& d, const std::string& where) {
    try {
        if (!d.is_object()) throw Bad{"/: expected an object"};
        int w = static_cast<int>(Number(d, "width", 64, 1, 2048, "")), h = static_cast<int>(Number(d, "height", 64, 1, 2048, ""));
        auto t = std::make_shared<Texture2D>(w, h);
        PaintInto(*t, d, "");
        return t;
    } catch (const Bad& b) {
        Log::WarningF("Texture \"{}\": {}; using the default texture", where, b.where);
        return nullptr;
    }
}

std::shared_ptr<Texture2D> TextureAsset::Load(const std::string& path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end())
        if (auto t = it->second.lock()) return t;
    std::shared_ptr<Texture2D> tex;
    // A path that is empty, starts with a slash or contains ".." is not looked up, and ends in the
    // same warning as a missing file.
    bool confined = path.find("..") == std::string::npos && !path.empty() && path[0] != '/';
    std::ifstream in(confined ? Resources::Root() + "/" + path : std::string());
    if (!in) {
        Log::WarningF("Texture \"{}\": no such file under the content folder; using the default texture", path);
    } else {
        // With exceptions turned off, a syntax error comes back as a discarded value.
        Json d = Json::parse(in, nullptr, false);
        if (d.is_discarded()) Log::WarningF("Texture \"{}\": not JSON; using the default texture", path);
        else tex = Paint(d, path);
    }
    if (!tex) {
        // A private white texture per path, so that the warning comes once for as long as it is in use.
        tex = std::make_shared<Texture2D>(4, 4);
        tex->name = "Default-Texture";
    } else {
        tex->name = path;
    }
    cache[path] = tex;
    return tex;
}

}  // namespace eng
