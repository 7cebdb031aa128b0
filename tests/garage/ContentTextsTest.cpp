// The game's own translation tables and their labels, as generated: six tables that each read
// back every code as written, and scenes whose localised labels all find their codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/garage/CSVReader.h"

namespace {

// Checks the translation tables and scene labels against tools/map/localization.json, which both
// tests parse first. Paths start at the MOTOCITY_SOURCE directory, or at the working directory
// when that is unset. One test reads each table through CSVReader and compares its texts; the
// other walks the scene objects for label codes and looks them up.
std::string Source() {
    const char* s = std::getenv("MOTOCITY_SOURCE");
    return s ? s : ".";
}

// Binary mode keeps line breaks as stored. A file that cannot be opened gives an empty string,
// which the table test asserts against and the JSON parser rejects by throwing.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Adds to the caller's list, parents before children; a code used by two labels is listed twice.
void CollectCodes(const nlohmann::json& o, std::vector<std::string>& codes) {
    if (o.contains("components"))
        for (auto& c : o["components"])
            if (c.value("type", "") == "LocalizedTextComponent") codes.push_back(c["fields"]["localizedCode"]);
    if (o.contains("children"))
        for (auto& c : o["children"]) CollectCodes(c, codes);
}

TEST(ContentTexts, EveryTableReadsBackEveryCodeAsWritten) {
    auto desc = nlohmann::json::parse(ReadFile(Source() + "/tools/map/localization.json"));
    ASSERT_EQ(desc["languages"], (nlohmann::json{"German", "English", "Spanish", "French", "Italian", "Portuguese"}));
    for (auto& language : desc["languages"]) {
        std::string text = ReadFile(Source() + "/content/Localization/" + language.get<std::string>() + "/translation.csv");
        ASSERT_FALSE(text.empty()) << language;
        CSVObject table = CSVReader::Read(text);
        // Together with the lookups below, equal counts also rule out surplus and duplicate rows.
        EXPECT_EQ(table.dict.size(), desc["texts"].size()) << language;
        for (auto& [code, byLanguage] : desc["texts"].items()) {
            const auto* row = table.GetDataByCode(code);
            ASSERT_NE(row, nullptr) << language << " " << code;
            EXPECT_EQ(CSVValueText(row->at("CONTENT")), byLanguage[language.get<std::string>()].get<std::string>())
                << language << " " << code;
        }
    }
}

TEST(ContentTexts, EveryLocalisedLabelOfTheMenuAndRidingScenesHasItsCode) {
    auto desc = nlohmann::json::parse(ReadFile(Source() + "/tools/map/localization.json"));
    for (const char* scene : {"Menu", "Riding"}) {
        auto file = nlohmann::json::parse(ReadFile(Source() + "/content/scenes/" + scene + ".json"));
        std::vector<std::string> codes;
        for (auto& o : file["objects"]) CollectCodes(o, codes);
        // The count catches a label that was lost or added, which the lookup alone would miss.
        EXPECT_EQ(codes.size(), desc["labels"][scene].size()) << scene;
        for (auto& c : codes) EXPECT_TRUE(desc["texts"].contains(c)) << scene << " " << c;
    }
}

}  // namespace
