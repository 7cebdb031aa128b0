// Component contract: LocalizationManager "languages" (system-language names);
// LocalizedTextComponent "localizedCode"; Text (the label it localises).
#include "tools/contentgen/Texts.h"

#include <set>

namespace contentgen::texts {

namespace {

using build::Comp;

// The allowed characters exclude commas and quotes, which is why AddTables can write a code into
// its CSV row without passing it through Field.
bool IsCode(const std::string& c) {
    if (c.empty() || c[0] < 'a' || c[0] > 'z') return false;
    // Some codes the screens read carry capitals ("objetivosSTO3").
    for (char ch : c)
        if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_')) return false;
    return true;
}

/// A field as the game's reader splits it: quoted when it holds a comma.
std::string Field(const std::string& text) { return text.find(',') != std::string::npos ? "\"" + text + "\"" : text; }

// Walks a path such as "Canvas/Menu/Title" from a root down through children by name, returning
// null as soon as a segment has no match. When siblings share a name, the last one is taken. The
// result points into `roots`, so it holds only until the array containing that object grows.
OJson* FindPath(std::vector<OJson>& roots, const std::string& path) {
    std::vector<std::string> segs;
    size_t start = 0;
    // Runs one step past the end so that the last segment is stored too; even an empty path yields
    // one segment, so segs[0] exists.
    for (size_t i = 0; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') {
            segs.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    OJson* found = nullptr;
    for (auto& r : roots)
        if (r.value("name", "") == segs[0]) found = &r;
    for (size_t s = 1; found && s < segs.size(); ++s) {
        OJson* next = nullptr;
        if (found->contains("children"))
            for (auto& c : (*found)["children"])
                if (c.value("name", "") == segs[s]) next = &c;
        found = next;
    }
    return found;
}

}  // namespace

Localization AddTables(const Node& desc, ContentFiles& out) {
    desc.Only({"languages", "texts", "labels"});
    Localization l;
    std::set<std::string> seenLanguage;
    for (auto& n : desc["languages"].Items()) {
        std::string name = n.Str();
        if (!seenLanguage.insert(name).second) n.Fail("language listed twice");
        l.languages.push_back(name);
    }
    // Languages are settled before any text is read, because the tables below are indexed by their
    // position in this list.
    if (!seenLanguage.count("English")) desc["languages"].Fail("English must be listed: it is the fallback language");

    std::vector<std::string> tables(l.languages.size(), "CODE,CONTENT\n");
    for (auto& [code, byLanguage] : desc["texts"].Members()) {
        if (!IsCode(code)) desc["texts"].Fail("code \"" + code + "\": expected a lower-case letter first, then letters, digits and _");
        std::set<std::string> given;
        for (auto& [language, text] : byLanguage.Members()) {
            // Rejecting unknown languages here and missing ones in the next loop leaves each code
            // with exactly the listed set.
            if (!seenLanguage.count(language)) text.Fail("unknown language \"" + language + "\"");
            given.insert(language);
        }
        for (size_t i = 0; i < l.languages.size(); ++i) {
            if (!given.count(l.languages[i])) byLanguage.Fail("no " + l.languages[i] + " text");
            Node t = byLanguage[l.languages[i]];
            std::string text = t.Str();
            if (text.empty()) t.Fail("empty text");
            // Field only wraps a text in quotes and escapes nothing, so a quote or line break
            // inside would break the row. A comma is fine: "Go, now" under code start is written
            // as start,"Go, now".
            if (text.find_first_of("\"\\\r\n") != std::string::npos)
                t.Fail("a text holds no double quote, backslash or line break (the game's reader would change it)");
            // front and back need a non-empty text, which the check above ensures.
            if (text.front() == ' ' || text.back() == ' ') t.Fail("no space at either end");
            tables[i] += code + "," + Field(text) + "\n";
        }
    }
    for (size_t i = 0; i < l.languages.size(); ++i) out["Localization/" + l.languages[i] + "/translation.csv"] = tables[i];

    for (auto& [scene, list] : desc["labels"].Members()) {
        std::vector<std::pair<std::string, std::string>> entries;
        for (auto& [path, code] : list.Members()) {
            // Codes can be checked now, but paths cannot, since the scene's objects are not at
            // hand; BindLabels checks those.
            if (!desc["texts"].Has(code.Str())) code.Fail("no texts for code \"" + code.Str() + "\"");
            entries.emplace_back(path, code.Str());
        }
        l.labels.emplace_back(scene, std::move(entries));
    }
    return l;
}

// The names keep the order of l.languages, so an index into this list means the same language as
// in the tables.
OJson ManagerObject(const Localization& l) {
    OJson names = OJson::array();
    for (auto& n : l.languages) names.push_back(n);
    return OJson{{"name", "LocalizationManager"}, {"components", OJson::array({Comp("LocalizationManager", {{"languages", names}})})}};
}

// Changes the scene's objects in place and does nothing for a scene without labels. `desc` must be
// the description AddTables read, since it is used to locate the entry an error is reported at.
void BindLabels(const Localization& l, const Node& desc, const std::string& scene, std::vector<OJson>& roots) {
    for (auto& [name, entries] : l.labels) {
        if (name != scene) continue;
        for (auto& [path, code] : entries) {
            OJson* o = FindPath(roots, path);
            if (!o) desc["labels"][scene][path].Fail("no object at this path in scene " + scene);
            bool text = false;
            // The scan finishes before the new component is appended, as growing the array while
            // looping over it would invalidate the loop.
            for (auto& c : (*o)["components"]) text |= c.value("type", "") == "Text";
            if (!text) desc["labels"][scene][path].Fail("the object has no Text to localise");
            (*o)["components"].push_back(Comp("LocalizedTextComponent", {{"localizedCode", code}}));
        }
    }
}

}  // namespace contentgen::texts
