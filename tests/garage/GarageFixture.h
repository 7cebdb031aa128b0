#pragma once
// A clean engine with a private content root: translation tables a test writes, and helpers that
// build the menu's pieces as the scenes do (inactive first, fields set, then switched on).
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "EngineFixture.h"
#include "engine/content/Resources.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Prefs.h"
#include "game/garage/LocalizationManager.h"

class GarageTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        root = std::filesystem::temp_directory_path() / ("motocity_garage_" + std::to_string(::getpid()) + "_" + name);
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        eng::Resources::SetRoot(root.string());
        eng::Prefs::OpenInMemory();
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove_all(root);
    }
    void Write(const std::string& rel, const std::string& text) {
        auto p = root / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    /// One table per language of the six, each with "greeting" in its own language and a
    /// shared "brand" code.
    void WriteSixTables() {
        const std::pair<const char*, const char*> hello[] = {{"German", "Hallo"},   {"English", "Hello"},
                                                            {"Spanish", "Hola"},    {"French", "Bonjour"},
                                                            {"Italian", "Ciao"},    {"Portuguese", "Olá"}};
        for (auto [language, text] : hello)
            Write(std::string("Localization/") + language + "/translation.csv",
                  std::string("CODE,CONTENT\ngreeting,") + text + "\nbrand,MotoCity\n");
    }
    static std::vector<eng::SystemLanguage> SixLanguages() {
        using L = eng::SystemLanguage;
        return {L::German, L::English, L::Spanish, L::French, L::Italian, L::Portuguese};
    }
    /// A manager made as the boot scene makes it: its list set before its creation runs.
    static LocalizationManager* MakeManager(std::vector<eng::SystemLanguage> languages = SixLanguages(),
                                            const char* name = "LocalizationManager") {
        auto* go = eng::GameObject::Create(name);
        go->SetActive(false);
        auto* m = go->AddComponent<LocalizationManager>();
        m->languages = std::move(languages);
        go->SetActive(true);
        return m;
    }
    /// A label with a text and a localised code.
    static eng::ui::Text* MakeLabel(const std::string& code, const std::string& text) {
        auto* go = eng::GameObject::Create("Label_" + code);
        auto* t = go->AddComponent<eng::ui::Text>();
        t->text = text;
        go->AddComponent<LocalizedTextComponent>()->localizedCode = code;
        return t;
    }
    std::filesystem::path root;
};
