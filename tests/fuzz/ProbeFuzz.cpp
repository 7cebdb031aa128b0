// The probe's protocol: each input line is one command, answered as the probe answers it, on the
// small test content. Commands asking for more than a thousand frames are left out: the probe's
// own bound (ten million) is right for a player and too slow for a fuzzer.
#include <algorithm>
#include <sstream>
#include <nlohmann/json.hpp>

#include "tests/fuzz/FuzzSupport.h"

namespace probe {
std::string Answer(const std::string& line, bool& quit);
}

namespace {
bool TooLong(const std::string& line) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object()) return false;
    auto num = [&](const char* k, double def) {
        auto it = j.find(k);
        return it != j.end() && it->is_number() ? it->get<double>() : def;
    };
    return num("n", 0) > 1000 || num("t", 0) / std::max(num("dt", 1.0 / 30), 1e-9) > 1000;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::StaticReset::ResetAll();
    eng::Log::SetConsole(false);
    eng::Log::ClearHistory();
    eng::Resources::SetRoot(MOTOCITY_SOURCE_DIR "/tests/data/content");
    std::istringstream in{std::string(fuzz::Text(data, size))};
    std::string line;
    bool quit = false;
    while (!quit && std::getline(in, line))
        if (!TooLong(line)) probe::Answer(line, quit);
    eng::StaticReset::ResetAll();
    return 0;
}
