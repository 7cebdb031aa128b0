/*
 * Gives checked access to a parsed JSON description. DescFile::Load parses the text, and its root
 * Node hands out further Nodes, each carrying the file name and a path one step longer, so that a
 * reader meeting a wrong type or value throws a DescError naming the exact place. Nodes only point
 * into the DescFile's JSON, so the DescFile must stay alive and in place while they are used.
 */
#include "tools/contentgen/Desc.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace contentgen {

namespace {
// Keeps what() on one line even when a key or parser message contains a line break;
// DescError::message keeps the text unflattened.
std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}
// JSON pointer escaping, so that the path can be followed with json::at(json_pointer).
std::string Escape(const std::string& key) {
    // Escaping in a single pass keeps the "~" of an inserted "~1" from being escaped again:
    // "a/b~c" becomes "a~1b~0c".
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}
}  // namespace

DescError::DescError(const std::string& f, const std::string& p, const std::string& w)
    : std::runtime_error(OneLine(f + ": " + (p.empty() ? "/" : p) + ": " + w)), file(f), path(p.empty() ? "/" : p),
      message(w) {}

Node Node::operator[](const std::string& key) const {
    if (!j_->is_object()) Fail("expected an object");
    auto it = j_->find(key);
    if (it == j_->end()) Fail("missing \"" + key + "\"");
    return Node(&*it, file_, path_ + "/" + Escape(key));
}

// Only an absent key counts as missing. A member written as null still gives a Node, so the
// readers with a fallback fail on it instead of using the default.
std::optional<Node> Node::Opt(const std::string& key) const {
    if (!j_->is_object()) Fail("expected an object");
    auto it = j_->find(key);
    if (it == j_->end()) return std::nullopt;
    return Node(&*it, file_, path_ + "/" + Escape(key));
}

// Unlike Opt, gives false on a value that is not an object instead of failing.
bool Node::Has(const std::string& key) const { return j_->is_object() && j_->contains(key); }

std::vector<Node> Node::Items() const {
    if (!j_->is_array()) Fail("expected an array");
    std::vector<Node> out;
    for (size_t i = 0; i < j_->size(); ++i) out.emplace_back(&(*j_)[i], file_, path_ + "/" + std::to_string(i));
    return out;
}

std::vector<std::pair<std::string, Node>> Node::Members() const {
    if (!j_->is_object()) Fail("expected an object");
    std::vector<std::pair<std::string, Node>> out;
    for (auto it = j_->begin(); it != j_->end(); ++it)
        out.emplace_back(it.key(), Node(&it.value(), file_, path_ + "/" + Escape(it.key())));
    return out;
}

double Node::Num() const {
    if (!j_->is_number()) Fail("expected a number");
    double v = j_->get<double>();
    if (!std::isfinite(v)) Fail("expected a finite number");
    return v;
}

double Node::Num(const std::string& key, double fallback) const {
    auto n = Opt(key);
    return n ? n->Num() : fallback;
}

double Node::Positive() const {
    double v = Num();
    if (!(v > 0)) Fail("expected a number above 0");
    return v;
}

int Node::Int() const {
    // The test is on how the number was written: 5 passes, but 5.0 is stored as a float and is
    // refused.
    if (!j_->is_number_integer()) Fail("expected an integer");
    return j_->get<int>();
}

int Node::Int(const std::string& key, int fallback) const {
    auto n = Opt(key);
    return n ? n->Int() : fallback;
}

bool Node::Bool(const std::string& key, bool fallback) const {
    auto n = Opt(key);
    if (!n) return fallback;
    // Fails through the member's Node, so that the path names the member and not its parent.
    if (!n->j_->is_boolean()) n->Fail("expected true or false");
    return n->j_->get<bool>();
}

std::string Node::Str() const {
    if (!j_->is_string()) Fail("expected a text");
    return j_->get<std::string>();
}

std::string Node::Str(const std::string& key, const std::string& fallback) const {
    auto n = Opt(key);
    return n ? n->Str() : fallback;
}

std::vector<double> Node::Numbers(size_t n) const {
    // Vec2 and Vec3 index the result unchecked, so the count must match exactly here. A bad
    // element is then reported under its own index, such as "/pos/1".
    if (!j_->is_array() || j_->size() != n) Fail("expected an array of " + std::to_string(n) + " numbers");
    std::vector<double> out;
    for (auto& n2 : Items()) out.push_back(n2.Num());
    return out;
}

std::array<double, 2> Node::Vec2() const {
    auto v = Numbers(2);
    return {v[0], v[1]};
}

std::array<double, 3> Node::Vec3() const {
    auto v = Numbers(3);
    return {v[0], v[1], v[2]};
}

const Node& Node::Only(std::initializer_list<const char*> keys) const {
    if (!j_->is_object()) Fail("expected an object");
    for (auto it = j_->begin(); it != j_->end(); ++it) {
        bool known = false;
        for (const char* k : keys) known |= it.key() == k;
        // The temporary Node makes the path end at the unknown key itself. Keys that are listed
        // but absent pass.
        if (!known) Node(&it.value(), file_, path_ + "/" + Escape(it.key())).Fail("unknown key \"" + it.key() + "\"");
    }
    return *this;
}

void Node::Fail(const std::string& what) const { throw DescError(file_, path_, what); }

DescFile DescFile::Load(const std::string& path, const std::string& displayName) {
    DescFile f;
    f.name_ = displayName;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DescError(displayName, "", "cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        f.json_ = Json::parse(ss.str());
    } catch (const Json::parse_error& e) {
        std::string w = e.what();
        // The parser's text starts with a bracketed exception id; cutting after "] " leaves the
        // part with the line and column.
        auto close = w.find("] ");
        if (close != std::string::npos) w = w.substr(close + 2);
        throw DescError(displayName, "", w);
    }
    return f;
}

}  // namespace contentgen
