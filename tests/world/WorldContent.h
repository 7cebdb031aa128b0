/*
 * Finds the source tree and reads scenes, settings and fixed points from it for the tests. Every
 * path starts at SourceDir, which prefers an environment variable to the path compiled in, so one
 * setting moves all the readers together. Nothing is cached: each call reads its file again and
 * returns a fresh value.
 */
#pragma once
// Shared by the world tests: the committed content/ and the description, read back.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tools/contentgen/Desc.h"
#include "tools/contentgen/Emit.h"
#include "tools/contentgen/Fixed.h"
#include "tools/contentgen/Ground.h"

namespace worldtest {

inline std::string SourceDir() {
    const char* s = std::getenv("MOTOCITY_SOURCE");
    return s ? s : CONTENTGEN_SOURCE_DIR;
}
inline std::string ToolsDir() { return SourceDir() + "/tools"; }
inline std::string ContentDir() { return SourceDir() + "/content"; }

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
inline std::string ReadText(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline contentgen::Json ReadJson(const std::filesystem::path& p) { return contentgen::Json::parse(ReadText(p)); }

inline contentgen::Json Scene(const std::string& name) { return ReadJson(ContentDir() + "/scenes/" + name + ".json"); }

inline contentgen::FixedList Fixed() {
    auto f = contentgen::DescFile::Load(ToolsDir() + "/fixed_points.json", "fixed_points.json");
    return contentgen::FixedList::Load(f.root());
}

/// Layer numbers that are not ground, as content/data/layers.json lists them.
inline std::set<int> NonGroundLayers() {
    auto j = ReadJson(ContentDir() + "/data/layers.json");
    std::map<std::string, int> byName;
    for (auto& l : j["layers"]) byName[l["name"]] = l["index"];
    std::set<int> out;
    // at() throws for a name the layer table lacks, so a misspelt layer stops the test instead of
    // quietly counting as ground.
    for (auto& n : j["nonGroundLayers"]) out.insert(byName.at(n.get<std::string>()));
    return out;
}

// Scene() builds a file path from these names, so each must match its file under content/scenes
// exactly, hyphens included.
inline std::vector<std::string> WorldScenes() { return {"MyCity", "Industry", "OffRoad", "Port-New-V2"}; }

}  // namespace worldtest
