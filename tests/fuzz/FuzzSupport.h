#pragma once
// What every fuzz target shares: a clean engine for each input, a quiet log and a scratch content
// root. Each target is one libFuzzer entry point over one of the game's input surfaces.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/StaticReset.h"

namespace fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

/// A content root of this process's own, made once and kept for the run.
inline const std::filesystem::path& ScratchRoot() {
    static const std::filesystem::path root = [] {
        auto p = std::filesystem::temp_directory_path() / ("motocity_fuzz_" + std::to_string(::getpid())) / "content";
        std::filesystem::create_directories(p);
        return p;
    }();
    return root;
}

/// Writes `bytes` under the scratch root at the resource path `rel`.
inline void WriteContent(const std::string& rel, std::string_view bytes) {
    auto p = ScratchRoot() / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// Resets every static and starts an empty scene on the scratch root, with the log kept quiet.
inline void FreshEngine() {
    eng::StaticReset::ResetAll();
    eng::Log::SetConsole(false);
    eng::Log::ClearHistory();
    eng::Resources::SetRoot(ScratchRoot().string());
    eng::Scenes::Create("Fuzz");
}

}  // namespace fuzz
