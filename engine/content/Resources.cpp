/*
 * Finds files under the content root, turns them into assets and keeps those in a cache shared by
 * all callers. A load first resolves its path to a real file inside the root, then looks in the
 * cache under the relative path, and only then reads and builds the asset. Asynchronous loads and
 * unloads are queued and carried out by ContentSystem in OnInput, using the same LoadAny. The
 * root, cache and queues live in one State, which a static reset returns to its starting values.
 */
#include "engine/core/Layers.h"
#include <fstream>
#include "engine/content/Resources.h"

#include <algorithm>
#include <chrono>
#include <cxxabi.h>
#include <cstdlib>
#include <fmt/format.h>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/Hierarchy.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StaticReset.h"

namespace fs = std::filesystem;

namespace eng {

namespace {

std::string DefaultRoot() {
    const char* env = std::getenv("MOTOCITY_CONTENT");
    return env && *env ? std::string(env) : std::string("content");
}

// A queued load. The wanted type survives only as a test function and a raw type name, which is
// used for the warning.
struct PendingLoad {
    std::shared_ptr<ResourceRequest> request;
    std::string path;
    std::function<bool(const Asset*)> isWanted;
    std::string type;
    // Number of OnInput passes that have seen this load.
    int frames = 0;
};

// Asynchronous work runs at the start of frames; loads finish on their second frame.
class ContentSystem : public EngineSystem {
public:
    ContentSystem() { order = -200; }
    void OnInput() override;
};

struct State {
    std::string root = DefaultRoot();
    // Keys come from the resolved file, so "templates/Player" and "templates/Player.json" share
    // one entry.
    std::unordered_map<std::string, std::shared_ptr<Asset>> cache;  // by file path relative to the root
    std::set<std::string> loading;                                    // guards against asset cycles
    std::vector<PendingLoad> loads;
    std::vector<std::shared_ptr<UnloadAssetsOperation>> unloads;
    bool systemAdded = false;
    ContentSystem system;
};
// Built on first use, so static initialisers in other files can call in here whatever order they
// run in.
State& S() {
    static State s;
    return s;
}
[[maybe_unused]] bool reset_ = StaticReset::Register([] {
    State& s = S();
    s.root = DefaultRoot();
    s.cache.clear();
    s.loading.clear();
    s.loads.clear();
    s.unloads.clear();
    s.systemAdded = false;  // the runtime reset drops systems
});

// Adds the system when the first asynchronous request arrives. The flag keeps it from being added
// twice, and the pointer stays valid because State is static.
void EnsureSystem() {
    if (S().systemAdded) return;
    Runtime::AddSystem(&S().system);
    S().systemAdded = true;
}

bool IsTextExtension(const std::string& ext) {
    static const std::set<std::string> text{".json", ".txt", ".csv", ".md", ".xml", ".tsv"};
    std::string e = ext;
    // The character is taken as unsigned because tolower is undefined for negative values, which
    // non-ASCII bytes can have.
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
    return text.count(e) > 0;
}

// Binary mode keeps the bytes as they are on disk. An empty file succeeds with an empty string.
bool ReadFile(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Compares whole path components, so /data/content2 is not inside /data/content, as a plain text
// prefix test would claim. Both paths must already be canonical, since links are not followed
// here.
bool Inside(const fs::path& root, const fs::path& p) {
    auto r = root.begin(), x = p.begin();
    for (; r != root.end(); ++r, ++x) {
        if (r->empty()) continue;  // trailing separator
        if (x == p.end() || *r != *x) return false;
    }
    return true;
}

// Picks the asset type from the extension and, for .json, from the keys. Every failure is logged
// and gives null. The tests run in order, so a file with both "template" and "scene" is a
// template.
std::shared_ptr<Asset> Build(const std::string& rel, const fs::path& file) {
    std::string data;
    if (!ReadFile(file, data)) {
        Log::Error(fmt::format("Resources: cannot read \"{}\"", rel));
        return nullptr;
    }
    std::string ext = file.extension().string();
    std::shared_ptr<Asset> asset;
    if (ext == ".json") {
        std::string why;
        auto parsed = ParseJson(data, why);
        if (!parsed) {
            Log::Error(fmt::format("{}: {}", rel, why));
            return nullptr;
        }
        Json j = std::move(*parsed);
        if (j.is_object() && j.contains("template")) {
            auto t = std::make_shared<Template>();
            if (!j["template"].is_string() || !j.contains("object") || !j["object"].is_object()) {
                Log::Error(fmt::format("{}: /object: expected a template {{\"template\": name, \"object\": {{...}}}}", rel));
                return nullptr;
            }
            t->object = j["object"];
            asset = t;
            asset->name = j["template"].get<std::string>();
        } else if (j.is_object() && j.contains("type") && j.contains("fields")) {
            auto a = LoadSettingsAsset(j, rel);
            if (!a) return nullptr;
            asset = std::shared_ptr<Asset>(std::move(a));
        } else if (j.is_object() && j.contains("scene")) {
            Log::Warning(fmt::format("Resources: \"{}\" is a scene file; load it through the scene manager", rel));
            return nullptr;
        } else {
            auto t = std::make_shared<TextAsset>();
            // Keeps the file's own text, not a re-serialised form. Moving it is fine because the
            // parsed JSON owns its data.
            t->text = std::move(data);
            asset = t;
        }
    } else if (IsTextExtension(ext)) {
        auto t = std::make_shared<TextAsset>();
        t->text = std::move(data);
        asset = t;
    } else {
        auto b = std::make_shared<BytesAsset>();
        b->bytes.assign(data.begin(), data.end());
        asset = b;
    }
    // Without a name of its own, "templates/Player.json" is called "Player".
    if (asset->name.empty()) asset->name = file.stem().string();
    asset->path = rel;
    return asset;
}

}  // namespace

// Cached keys are relative to the old root, so the cache must go. Assets held elsewhere live on,
// and loads still queued will resolve against the new root.
void Resources::SetRoot(const std::string& dir) {
    S().root = dir;
    S().cache.clear();
    LoadLayerNames();
}

void Resources::LoadLayerNames() {
    // The project's layer names live with its content, so code can look layers up by name.
    std::string file = "data/layers.json", why;
    auto read = ReadJson(file, why);
    if (!read) {
        // A project without this file is normal and stays silent. The test relies on the exact
        // text that ReadText sets.
        if (why != "no such file") Log::Error(fmt::format("Resources: {}: {}; layer names unchanged", file, why));
        return;
    }
    const Json& j = *read;
    if (!j.is_object() || !j.contains("layers") || !j["layers"].is_array()) {
        Log::Error(fmt::format("Resources: {}: /layers: not a layer list; layer names unchanged", file));
        return;
    }
    // A bad entry is logged and skipped, and the rest still take effect.
    for (size_t i = 0; i < j["layers"].size(); ++i) {
        const Json& l = j["layers"][i];
        if (!l.is_object() || !l.contains("index") || !l["index"].is_number_integer() || !l.contains("name") ||
            !l["name"].is_string()) {
            Log::Error(fmt::format("Resources: {}: /layers/{}: expected {{\"index\", \"name\"}}", file, i));
            continue;
        }
        const Json& ix = l["index"];
        // Unsigned values are compared as unsigned, so one too large for long long is not
        // converted first. 31 passes, while 32 and -1 are refused.
        bool inRange = ix.is_number_unsigned() ? ix.get<unsigned long long>() <= 31
                                               : ix.get<long long>() >= 0 && ix.get<long long>() <= 31;
        if (!inRange) {
            Log::Error(fmt::format("Resources: {}: /layers/{}/index: {} is not a layer 0..31", file, i, ix.dump()));
            continue;
        }
        Layers::SetName(static_cast<int>(ix.get<long long>()), l["name"].get<std::string>());
    }
}

std::string Resources::Root() { return S().root; }

std::optional<fs::path> Resources::Resolve(const std::string& path) {
    std::string why;
    auto found = Resolve(path, why);
    if (!found) {
        // A missing file is only a warning, a refused path is an error. They are told apart by the
        // text of the reason.
        if (why.starts_with("nothing")) Log::Warning(fmt::format("Resources: {} at \"{}\"", why, path));
        else Log::Error(fmt::format("Resources: refused path \"{}\": {}", path, why));
    }
    return found;
}

// Checks the text of the path first, then the file it really leads to. The second check is needed
// because a link inside the root can point elsewhere.
std::optional<fs::path> Resources::Resolve(const std::string& path, std::string& why) {
    auto refuse = [&](const char* reason) {
        why = reason;
        return std::nullopt;
    };
    if (path.empty()) return refuse("empty path");
    // System calls end a name at a null character, so the file opened would differ from the path
    // checked.
    if (path.find('\0') != std::string::npos) return refuse("bad character");
    // Joining an absolute path to the root would replace the root altogether. The colon test
    // catches drive letters such as "C:".
    if (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'))
        return refuse("absolute paths are not allowed");
    fs::path rel(path);
    // Only a whole ".." segment is refused, so a name like "a..b" passes.
    for (auto& seg : rel)
        if (seg == "..") return refuse("\"..\" is not allowed");

    std::error_code ec;
    // Links in the root are resolved too, so that it can be compared with the canonical file path
    // below.
    fs::path root = fs::weakly_canonical(fs::absolute(S().root, ec), ec);
    fs::path candidate = root / rel;
    // An exact file name wins over the search by stem.
    if (!fs::is_regular_file(candidate, ec)) {
        // Without an extension: the one file in that folder with that stem, first by name.
        fs::path dir = candidate.parent_path();
        std::string stem = candidate.filename().string();
        std::vector<fs::path> matches;
        if (fs::is_directory(dir, ec))
            for (auto& e : fs::directory_iterator(dir, ec))
                if (e.path().stem() == stem && e.path().has_extension() && fs::is_regular_file(e.path(), ec))
                    matches.push_back(e.path());
        if (matches.empty()) return refuse("nothing");
        // Directory order is unspecified, so sorting makes the choice repeatable: of Player.json
        // and Player.png, "Player" finds Player.json.
        std::sort(matches.begin(), matches.end());
        candidate = matches.front();
    }
    // Follows all links, so Inside judges the real location.
    fs::path real = fs::canonical(candidate, ec);
    if (ec || !Inside(root, real)) return refuse("it leads out of the content root");
    return real;
}

std::optional<Json> Resources::ReadJson(const std::string& path) {
    std::string why;
    auto j = ReadJson(path, why);
    if (!j) Log::Error(fmt::format("{}: {}", path, why));
    return j;
}

std::optional<Json> Resources::ReadJson(const std::string& path, std::string& why) {
    std::string data;
    if (!ReadText(path, data, why)) return std::nullopt;
    return ParseJson(data, why);
}

bool Resources::ReadText(const std::string& path, std::string& data, std::string& why) {
    auto file = Resolve(path, why);
    if (!file) {
        // Rewords the reason for callers. LoadLayerNames compares against "no such file", so
        // change both together.
        if (why == "nothing") why = "no such file";
        else why = "refused path: " + why;
        return false;
    }
    if (!ReadFile(*file, data)) {
        why = "cannot read the file";
        return false;
    }
    return true;
}

// Counts nesting in a quick scan before the parser builds anything, so text that is too deep is
// refused early. The scan checks nothing else and leaves syntax to the parser.
std::optional<Json> ParseJson(std::string_view text, std::string& why) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Brackets inside strings do not count. The character after a backslash is skipped, so
            // an escaped quote does not end the string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The 256th open bracket is accepted and the 257th refused. The reported byte counts
            // from 1.
            if (++depth > kMaxJsonDepth) {
                why = fmt::format("bad JSON at byte {}: nested deeper than {} levels", i + 1, kMaxJsonDepth);
                return std::nullopt;
            }
        } else if (c == ']' || c == '}') {
            // A stray closer can take the depth below zero, but the parser rejects the text at
            // that point anyway.
            --depth;
        }
    }
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        // parse_error derives from Json::exception, so it has to be caught first to report its
        // byte.
        why = fmt::format("bad JSON at byte {}: {}", e.byte, e.what());
        return std::nullopt;
    } catch (const Json::exception& e) {
        why = fmt::format("bad JSON: {}", e.what());
        return std::nullopt;
    }
}

// Returns the cached asset when there is one, so callers share a single object.
std::shared_ptr<Asset> Resources::LoadAny(const std::string& path) {
    auto file = Resolve(path);
    if (!file) return nullptr;
    std::error_code ec;
    fs::path root = fs::weakly_canonical(fs::absolute(S().root, ec), ec);
    std::string rel = fs::relative(*file, root, ec).generic_string();
    if (auto it = S().cache.find(rel); it != S().cache.end()) return it->second;
    // If A needs B and B needs A, the inner request for A lands here and gets null instead of
    // recursing without end.
    if (S().loading.count(rel)) {
        Log::Error(fmt::format("Resources: \"{}\" refers back to itself", rel));
        return nullptr;
    }
    S().loading.insert(rel);
    auto asset = Build(rel, *file);
    S().loading.erase(rel);
    // Failures are not cached, so a later call tries the file again.
    if (asset) S().cache[rel] = asset;
    return asset;
}

namespace {
// Turns "N3eng8TemplateE" into "eng::Template", or keeps the raw name if that fails. The demangler
// allocates with malloc, so the result must be freed here, and freeing null is harmless.
std::string Readable(const char* mangled) {
    int status = 0;
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : mangled;
    std::free(d);
    return out;
}
}  // namespace

void Resources::WrongType(const std::string& path, const char* type) {
    Log::Warning(fmt::format("Resources: \"{}\" does not hold a {}", path, Readable(type)));
}

// The path is not looked at yet. A bad one shows up later as a completed request with a null
// asset.
std::shared_ptr<ResourceRequest> Resources::LoadAsyncChecked(const std::string& path,
                                                             std::function<bool(const Asset*)> isWanted,
                                                             const char* type) {
    EnsureSystem();
    auto req = std::make_shared<ResourceRequest>();
    S().loads.push_back({req, path, std::move(isWanted), type, 0});
    return req;
}

std::shared_ptr<UnloadAssetsOperation> Resources::UnloadUnusedAssets() {
    EnsureSystem();
    auto op = std::make_shared<UnloadAssetsOperation>();
    S().unloads.push_back(op);
    return op;
}

// Behaviours are told first, then the subscribers.
void Resources::RaiseLowMemory() {
    Runtime::SendLowMemory();
    lowMemory.Invoke();
}

size_t Resources::CachedCount() { return S().cache.size(); }

namespace {
void ContentSystem::OnInput() {
    // The queue is taken out before the loop, so loads requeued or requested during it wait for
    // the next pass and do not disturb the iteration.
    auto loads = std::move(S().loads);
    S().loads.clear();
    for (auto& l : loads) {
        // The first pass raises frames to 1, reports half progress and requeues. The second raises
        // it to 2 and loads the file in one go.
        if (++l.frames < 2) {
            l.request->SetProgress(0.5f);
            S().loads.push_back(std::move(l));
            continue;
        }
        auto a = Resources::LoadAny(l.path);
        if (a && !l.isWanted(a.get())) {
            Resources::WrongType(l.path, l.type.c_str());
            a.reset();
        }
        // The asset is set before Complete, so whoever reacts to completion can already read it.
        l.request->asset = std::move(a);
        l.request->SetProgress(1);
        l.request->Complete();
    }

    // Assets loaded in this pass are still held by their requests in the local list, so they
    // survive the unloading here.
    auto unloads = std::move(S().unloads);
    S().unloads.clear();
    for (auto& op : unloads) {
        auto start = std::chrono::steady_clock::now();
        // Dropping one asset can free others it referred to, so repeat until nothing changes.
        for (bool changed = true; changed;) {
            changed = false;
            for (auto it = S().cache.begin(); it != S().cache.end();)
                if (it->second.use_count() == 1) {
                    it = S().cache.erase(it);
                    ++op->released;
                    changed = true;
                } else {
                    ++it;
                }
        }
        op->duration = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        op->SetProgress(1);
        op->Complete();
    }
}
}  // namespace

GameObject* Instantiate(const Template& t, Transform* parent) {
    return Instantiate(t.object, t.name, parent, t.path);
}

GameObject* Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    return Instantiate(t.object, t.name, position, rotation, parent, t.path);
}

}  // namespace eng
