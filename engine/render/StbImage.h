#pragma once
// Image decoding and PNG writing (stb), kept private to this folder.
#include <cstdint>
#include <string>
#include <vector>

namespace eng::render {
/// RGBA8, rows top to bottom.
bool DecodeImage(const std::vector<uint8_t>& bytes, int& w, int& h, std::vector<uint8_t>& rgba);
/// rgba rows top to bottom.
bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba);
}  // namespace eng::render
