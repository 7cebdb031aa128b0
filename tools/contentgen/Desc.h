#pragma once
// Reading the hand-written map description: every value is fetched through a Node that knows its
// file and JSON path, so that a bad value is reported as "file: /path: what is wrong".
#include <array>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace contentgen {

using Json = nlohmann::json;

/// One line naming the file and the place; the generator stops and writes nothing.
class DescError : public std::runtime_error {
public:
    DescError(const std::string& file, const std::string& path, const std::string& what);
    std::string file, path, message;
};

/// A value inside a description file.
class Node {
public:
    Node(const Json* j, std::string file, std::string path) : j_(j), file_(std::move(file)), path_(std::move(path)) {}
    /// Required member; missing gives an error.
    Node operator[](const std::string& key) const;
    /// Optional member.
    std::optional<Node> Opt(const std::string& key) const;
    bool Has(const std::string& key) const;
    std::vector<Node> Items() const;       // array elements
    std::vector<std::pair<std::string, Node>> Members() const;  // object members, by name
    double Num() const;
    double Num(const std::string& key, double fallback) const;  // optional member with a default
    double Positive() const;               // > 0
    int Int() const;
    int Int(const std::string& key, int fallback) const;
    bool Bool(const std::string& key, bool fallback) const;
    std::string Str() const;
    std::string Str(const std::string& key, const std::string& fallback) const;
    std::array<double, 2> Vec2() const;
    std::array<double, 3> Vec3() const;
    /// An object with no members beyond these: a misspelt optional key is an error, not a default.
    const Node& Only(std::initializer_list<const char*> keys) const;
    [[noreturn]] void Fail(const std::string& what) const;
    const std::string& path() const { return path_; }
    const std::string& file() const { return file_; }
    const Json& json() const { return *j_; }

private:
    std::vector<double> Numbers(size_t n) const;
    const Json* j_;
    std::string file_, path_;
};

/// A parsed description file; its root node names the file.
class DescFile {
public:
    /// Reads and parses; a syntax error becomes a DescError with line and column.
    static DescFile Load(const std::string& path, const std::string& displayName);
    Node root() const { return Node(&json_, name_, ""); }
    const std::string& name() const { return name_; }

private:
    Json json_;
    std::string name_;
};

}  // namespace contentgen
