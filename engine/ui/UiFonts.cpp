#include "engine/ui/UiFonts.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace eng::ui {

namespace {

struct State {
    ImFontAtlas* atlas = nullptr;   // the atlas the fonts below belong to
    std::map<int, ImFont*> fonts;   // baked sizes
    std::set<int> wanted;           // asked for, not yet baked
    bool missing = false;           // the file was looked for and is not there
    std::string missingFile;
};
State& S() {
    static auto* s = new State;
    return *s;
}
bool reg = StaticReset::Register([] {
    // Fonts stay with their atlas; only forget a missing file so a test can try another.
    S().missing = false;
    S().missingFile.clear();
});

// Latin with its supplements (German, English, Spanish, French with the oe ligature, Italian,
// Portuguese), typographic punctuation, the euro sign and arrows for key hints.
const ImWchar kRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x205E, 0x20AC, 0x20AC, 0x2190, 0x21FF, 0};
constexpr int kCommon[] = {14, 18, 20, 21, 24, 28, 36, 46, 50, 64};

int Key(float pixels) { return std::clamp(static_cast<int>(std::lround(pixels)), 6, 200); }

}  // namespace

ImFont* UiFonts::Get(float pixels) {
    if (!ImGui::GetCurrentContext()) return nullptr;
    State& s = S();
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    if (s.atlas != atlas) {  // a new context: nothing of ours is in its atlas
        s.atlas = atlas;
        s.fonts.clear();
    }
    int k = Key(pixels);
    if (auto it = s.fonts.find(k); it != s.fonts.end()) return it->second;
    if (!s.missing) s.wanted.insert(k);
    if (s.fonts.empty()) return ImGui::GetFont();
    auto it = s.fonts.lower_bound(k);
    if (it == s.fonts.end()) return std::prev(it)->second;
    if (it != s.fonts.begin() && k - std::prev(it)->first < it->first - k) return std::prev(it)->second;
    return it->second;
}

bool UiFonts::Prepare() {
    if (!ImGui::GetCurrentContext()) return false;
    State& s = S();
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    if (s.atlas != atlas) {
        s.atlas = atlas;
        s.fonts.clear();
    }
    if (s.missing && s.missingFile == fontFile) return false;
    if (s.fonts.empty())
        for (int k : kCommon) s.wanted.insert(k);
    bool fresh = false;
    for (int k : s.wanted) fresh |= !s.fonts.count(k);
    if (!fresh) {
        s.wanted.clear();
        return false;
    }
    if (!std::filesystem::is_regular_file(fontFile)) {
        Log::WarningF("UI font \"{}\": no such file; using the built-in font", fontFile);
        s.missing = true;
        s.missingFile = fontFile;
        s.wanted.clear();
        return false;
    }
    // Rebuild the whole atlas: ImGui's default font first (the developer overlay), then every size.
    std::set<int> sizes;
    for (auto& [k, f] : s.fonts) sizes.insert(k);
    for (int k : kCommon) sizes.insert(k);
    for (int k : s.wanted) sizes.insert(k);
    s.wanted.clear();
    atlas->Clear();
    atlas->AddFontDefault();
    s.fonts.clear();
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    cfg.OversampleV = 1;
    for (int k : sizes) {
        ImFont* f = atlas->AddFontFromFileTTF(fontFile.c_str(), static_cast<float>(k), &cfg, kRanges);
        if (f) s.fonts[k] = f;
    }
    atlas->Build();
    return true;
}

int UiFonts::bakedSizes() { return static_cast<int>(S().fonts.size()); }

}  // namespace eng::ui
