/*
 * Turns scene text into game objects. Parse keeps either a simdjson tree or, when that reader
 * refuses the text, a Json tree, and BuildSceneObjects later walks whichever one the document
 * holds. On the simdjson path each entry of the object list is converted to Json just before it is
 * added, so a big list is not held as Json all at once. Both paths use one builder per call and
 * report errors at the same JSON paths, so a change to one usually needs its twin in the other.
 */
#include "engine/content/SceneFile.h"

#include <simdjson.h>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Hierarchy.h"

namespace eng {

// Parser and root stay together because root points into memory the parser owns; it is valid only
// while the parser lives and parses nothing else.
struct SceneDocument::Fast {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
};

namespace {

// The same JSON value the JSON library's own parser makes of this text: non-negative integers are
// unsigned, negative ones signed, and a key given twice keeps its last value.
Json ToJson(simdjson::dom::element e) {
    using T = simdjson::dom::element_type;
    switch (e.type()) {
        case T::OBJECT: {
            Json j = Json::object();
            // Assigning through operator[] overwrites an earlier value, so {"a": 1, "a": 2} gives
            // 2.
            for (auto f : simdjson::dom::object(e)) j[std::string(f.key)] = ToJson(f.value);
            return j;
        }
        case T::ARRAY: {
            Json j = Json::array();
            for (auto x : simdjson::dom::array(e)) j.push_back(ToJson(x));
            return j;
        }
        case T::STRING: return std::string(std::string_view(e));
        case T::INT64: {
            int64_t v = int64_t(e);
            // 5 becomes unsigned while -5 stays signed, a difference that field loaders testing
            // is_number_unsigned can see.
            if (v >= 0) return static_cast<uint64_t>(v);
            return v;
        }
        case T::UINT64: return uint64_t(e);
        case T::DOUBLE: return double(e);
        case T::BOOL: return bool(e);
        case T::NULL_VALUE: return nullptr;
    }
    return nullptr;
}

// Deepest nesting, with the same count ParseJson applies.
bool WithinDepth(std::string_view text) {
    // Brackets inside strings do not count: {"a": "[["} reaches depth 1, {"a": [1]} reaches 2.
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

void BuildObjects(HierarchyBuilder& b, const Json& objects, Scene scene) {
    LoadContext::PathScope s(b, "objects");
    if (!objects.is_array()) {
        b.Error("expected a list of objects");
        return;
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        LoadContext::PathScope s2(b, std::to_string(i));
        b.Add(objects[i], nullptr, scene);
    }
}

}  // namespace

std::optional<SceneDocument> SceneDocument::Parse(std::string text, std::string& why) {
    SceneDocument d;
    // Depth is checked before this parser runs because ToJson later recurses once per nesting
    // level.
    auto fast = std::make_shared<Fast>();
    // A UTF-8 byte-order mark, numbers too big for 64 bits and anything else the fast reader
    // refuses take the usual road.
    if (WithinDepth(text) && !fast->parser.parse(text).get(fast->root)) {
        d.fast_ = std::move(fast);
        return d;
    }
    // The fast reader's own error is dropped; ParseJson either accepts the text after all or fills
    // `why`.
    auto j = ParseJson(text, why);
    if (!j) return std::nullopt;
    d.json_ = std::make_shared<Json>(std::move(*j));
    return d;
}

SceneDocument SceneDocument::FromJson(Json doc) {
    SceneDocument d;
    d.json_ = std::make_shared<Json>(std::move(doc));
    return d;
}

int BuildSceneObjects(const Json& doc, const std::string& file, Scene scene) {
    HierarchyBuilder b(file);
    if (!doc.is_object()) {
        b.Error("expected a scene {\"scene\": name, \"objects\": [...]}");
        return 0;
    }
    if (doc.contains("objects")) BuildObjects(b, doc["objects"], scene);
    b.Finish();
    return static_cast<int>(b.roots().size());
}

int BuildSceneObjects(const SceneDocument& doc, const std::string& file, Scene scene) {
    // A document holding neither tree builds nothing.
    if (!doc.fast_) return doc.json_ ? BuildSceneObjects(*doc.json_, file, scene) : 0;
    HierarchyBuilder b(file);
    simdjson::dom::element root = doc.fast_->root;
    if (root.type() != simdjson::dom::element_type::OBJECT) {
        b.Error("expected a scene {\"scene\": name, \"objects\": [...]}");
        return 0;
    }
    // Remembered here and built after the loop; building inside it would also create the objects
    // of an earlier duplicate list.
    std::optional<simdjson::dom::element> objects;
    for (auto f : simdjson::dom::object(root))
        if (f.key == "objects") objects = f.value;  // the last one wins, as in the JSON library
    if (objects) {
        if (objects->type() != simdjson::dom::element_type::ARRAY) {
            // BuildObjects reports the wrong type, with the same message and path as the Json
            // overload.
            BuildObjects(b, ToJson(*objects), scene);
        } else {
            LoadContext::PathScope s(b, "objects");
            size_t i = 0;
            for (auto o : simdjson::dom::array(*objects)) {
                // The third entry reports its errors under /objects/2.
                LoadContext::PathScope s2(b, std::to_string(i++));
                b.Add(ToJson(o), nullptr, scene);
            }
        }
    }
    b.Finish();
    return static_cast<int>(b.roots().size());
}

}  // namespace eng
