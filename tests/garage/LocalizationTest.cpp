// The localisation singleton: its start-up order (device locale, then the system language),
// language selection, lookups with defaults, labels that follow changes, and bad tables and saves.
#include <gtest/gtest.h>

#include "GarageFixture.h"
#include "engine/scene/SceneManager.h"
#include "game/garage/SavedKeys.h"

using eng::Prefs;
using eng::SystemLanguage;

namespace {

// Every test here calls Device before MakeManager, because the manager reads the locale, the
// system language and the saved keys while it starts. Setting them afterwards would leave the
// start-up result unchanged.
class Localization : public GarageTest {
protected:
    // The tables are in place before a test body runs, so a test can still delete or replace one
    // before it makes the manager, as BadTables does.
    void SetUp() override {
        GarageTest::SetUp();
        WriteSixTables();
    }
    /// The device: locale language code and the system's interface language.
    static void Device(const char* locale, SystemLanguage system) {
        eng::Device::SetLocale(locale);
        eng::Application::SetSystemLanguage(system);
    }
    int changes = 0;
    // Call this after MakeManager: the language chosen at start-up is then not counted, and
    // changes holds only what the test itself causes. The lambda keeps a pointer to the fixture.
    void Count(LocalizationManager* m) {
        m->AddFunctionToChangeEvent([this] { ++changes; });
    }
};

TEST_F(Localization, FirstStartWithAPortugueseLocaleOnAnEnglishSystemSavesFiveYetShowsEnglish) {
    // The two settings disagree on purpose: the locale decides the saved index (pt gives 5), while
    // the system language decides what is shown (English, position 1 in the six-language list).
    // They stay apart until SelectSettings applies an index.
    Device("pt_BR", SystemLanguage::English);
    auto* m = MakeManager();
    EXPECT_EQ(Prefs::GetInt(saved::kIntLanguage), 5);
    EXPECT_EQ(m->currentLanguage, SystemLanguage::English);
    EXPECT_EQ(m->languageIndex, 1);
    EXPECT_EQ(m->GetStringFromCode("greeting", "?"), "Hello");

    Count(m);
    m->SelectSettings(5);
    EXPECT_EQ(m->GetStringFromCode("greeting", "?"), "Olá");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(m->languageIndex, 1) << "selecting by index leaves the cycling position alone";
}

TEST_F(Localization, AFrenchSystemStartsInFrenchWhateverTheSavedIndexUntilItIsApplied) {
    Device("fr_FR", SystemLanguage::French);
    // A non-zero kInitialVol marks the settings screen as already run. Without it the locale step
    // would be free to replace the saved 2 before the test reads it back.
    Prefs::SetInt(saved::kInitialVol, 1);
    Prefs::SetInt(saved::kIntLanguage, 2);
    auto* m = MakeManager();
    EXPECT_EQ(m->GetStringFromCode("greeting", "?"), "Bonjour");
    EXPECT_EQ(Prefs::GetInt(saved::kIntLanguage), 2) << "after the settings screen ran, the locale step is skipped";
    // intLanguage was filled from the save at start, so this passes 2, the position of Spanish,
    // and the French text gives way to "Hola".
    m->SelectSettings(m->intLanguage);
    EXPECT_EQ(m->GetStringFromCode("greeting", "?"), "Hola");
}

TEST_F(Localization, ASystemLanguageOutsideTheListFallsBackToEnglish) {
    Device("ja_JP", SystemLanguage::Japanese);
    auto* m = MakeManager();
    EXPECT_EQ(m->currentLanguage, SystemLanguage::English);
    // In the six-language list 0 is the position of German, yet English is shown: the fallback for
    // the system language does not touch the saved index, and the key reads 0 because nothing was
    // stored before.
    EXPECT_EQ(Prefs::GetInt(saved::kIntLanguage), 0) << "an unmatched locale saves the value read";
}

TEST_F(Localization, AnIndexOutsideZeroToFiveChangesNothing) {
    Device("en_US", SystemLanguage::English);
    auto* m = MakeManager();
    Count(m);
    m->SelectSettings(99);
    m->SelectSettings(-1);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(m->currentLanguage, SystemLanguage::English);
}

TEST_F(Localization, TheLanguageHandlersRefuseAnIndexOutsideTheList) {
    Device("en_US", SystemLanguage::English);
    // With this list only 0 (German) and 1 (English) are usable. Index 4 lies within the 0 to 5
    // that SelectSettings accepts, so it gets as far as the handler, which must check it against
    // the list's real length.
    auto* m = MakeManager({SystemLanguage::German, SystemLanguage::English});
    Count(m);
    m->SelectSettings(4);  // Italiano with a two-language list
    // The handlers work from intLanguage and not from the language in their name, so 99 makes both
    // Deutsch and Portugues refuse. With the earlier index 4 that gives the three warnings counted
    // below.
    m->intLanguage = 99;
    m->Deutsch();
    m->Portugues();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(m->currentLanguage, SystemLanguage::English);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning, "is outside the list"), 3);
}

TEST_F(Localization, CyclingVisitsEveryLanguageInOrderAndWraps) {
    Device("en_US", SystemLanguage::English);
    auto* m = MakeManager();
    Count(m);
    std::vector<std::string> seen;
    // Cycling starts from languageIndex 1 (English), so six steps visit 2, 3, 4, 5, 0 and 1. The
    // wrap happens on the fifth step, and the last one returns to "Hello".
    for (int i = 0; i < 6; ++i) {
        m->SwitchCurrentLocalizationData();
        seen.push_back(m->GetStringFromCode("greeting", "?"));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Hola", "Bonjour", "Ciao", "Olá", "Hallo", "Hello"}));
    EXPECT_EQ(changes, 6);
}

TEST_F(Localization, AMissingCodeGivesTheDefaultAndNamesTheCode) {
    Device("en_US", SystemLanguage::English);
    auto* m = MakeManager();
    EXPECT_EQ(m->GetStringFromCode("challenge_lvl_short", "LVL"), "LVL");
    // Here the row exists but the column "NOTE" does not. The result is the same as for a missing
    // row: the caller's default comes back and the warning names the code, not the column.
    EXPECT_EQ(m->GetTextFromCodeAndColumnName("greeting", "none", "NOTE"), "none");
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning, "There is localization error. CODE :challenge_lvl_short"), 1);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning, "There is localization error. CODE :greeting"), 1);
}

TEST_F(Localization, OneManagerLivesAcrossLoadsAndLaterCopiesRemoveThemselves) {
    Device("en_US", SystemLanguage::English);
    auto* first = MakeManager();
    auto* copy = MakeManager(SixLanguages(), "Copy");
    // The second manager's object is gone only once a frame has run. After this line copy may
    // point to a destroyed component, so it must not be dereferenced.
    Frame();
    EXPECT_EQ(LocalizationManager::Instance.get(), first);
    EXPECT_EQ(eng::GameObject::Find("Copy"), nullptr);
    EXPECT_EQ(first->gameObject()->scene(), eng::Scenes::DontDestroyOnLoad());
    (void)copy;
}

TEST_F(Localization, LabelsFollowLanguageChangesAndKeepTheirTextForAMissingCode) {
    Device("en_US", SystemLanguage::English);
    auto* m = MakeManager();
    auto* greeting = MakeLabel("greeting", "placeholder");
    auto* unknown = MakeLabel("nowhere", "own text");
    // Labels take their text during the frame, not when they are made, so the placeholder is
    // replaced only after this call. A code the table lacks leaves the label's own text alone.
    Frame();
    EXPECT_EQ(greeting->text, "Hello");
    EXPECT_EQ(unknown->text, "own text");
    m->SelectSettings(0);
    EXPECT_EQ(greeting->text, "Hallo");
    EXPECT_EQ(unknown->text, "own text");
}

TEST_F(Localization, ALabelDestroyedWithItsSceneNoLongerListens) {
    Device("en_US", SystemLanguage::English);
    auto* m = MakeManager();
    auto* label = MakeLabel("greeting", "x");
    Frame();
    // The count is taken after a frame, when the label has already subscribed. Taken earlier, it
    // would miss that listener and the comparison with before - 1 would fail.
    size_t before = m->onLanguageChanged.Count();
    eng::Destroy(label->gameObject());
    Frame();
    EXPECT_EQ(m->onLanguageChanged.Count(), before - 1);
    m->SelectSettings(3);  // must not reach the destroyed label
}

TEST_F(Localization, ALabelObjectWithoutTextLogsAnErrorAndSwitchesItselfOff) {
    Device("en_US", SystemLanguage::English);
    MakeManager();
    auto* go = eng::GameObject::Create("Bare");
    auto* c = go->AddComponent<LocalizedTextComponent>();
    c->localizedCode = "greeting";
    Frame();
    EXPECT_FALSE(c->enabled());
    ASSERT_EQ(eng::Log::Count(eng::LogLevel::Error, "LocalizedTextComponent"), 1);
    for (auto& e : eng::Log::History())
        if (e.level == eng::LogLevel::Error) {
            // rfind with position 0 can match only at the start, so this is a prefix test: the
            // line must begin with the component's name and end with the object's name.
            EXPECT_EQ(e.text.rfind("LocalizedTextComponent", 0), 0u);
            EXPECT_TRUE(e.text.ends_with("Bare")) << e.text;
        }
}

TEST_F(Localization, ARichTextLabelWinsOverAPlainOne) {
    Device("en_US", SystemLanguage::English);
    MakeManager();
    auto* go = eng::GameObject::Create("Rich");
    auto* rich = go->AddComponent<eng::ui::RichText>();
    rich->text = "x";
    go->AddComponent<LocalizedTextComponent>()->localizedCode = "greeting";
    Frame();
    EXPECT_EQ(rich->text, "Hello");
}

struct BadTable {
    const char* name;
    const char* content;  // null: no file
    const char* logged;   // fragment of the one line naming the table
};

class BadTables : public Localization, public ::testing::WithParamInterface<BadTable> {};

TEST_P(BadTables, LogOneLineNamingTheTableAndLeaveLabelsAsTheyAre) {
    // SetUp has already written a good English table. Removing it first means that a null content
    // really leaves no file.
    std::filesystem::remove(root / "Localization/English/translation.csv");
    if (GetParam().content) Write("Localization/English/translation.csv", GetParam().content);
    Device("en_US", SystemLanguage::English);
    // Clearing the history just before MakeManager limits the count below to lines written during
    // the manager's start.
    eng::Log::ClearHistory();
    MakeManager();
    int named = 0;
    // Adding the comparison adds 1 for a matching line and 0 otherwise, whatever its level.
    // Together with the next two checks this requires a single line naming the table and a single
    // warning with the expected reason.
    for (auto& e : eng::Log::History()) named += e.text.find("Localization/English/translation") != std::string::npos;
    EXPECT_EQ(named, 1);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning, GetParam().logged), 1);
    auto* label = MakeLabel("greeting", "own text");
    Frame();
    EXPECT_EQ(label->text, "own text");
}

// The last argument turns name into the test's suffix, so each name must be unique and made of
// letters, digits or underscores. The bytes 0xFF and 0xFE cannot occur in valid UTF-8, which is
// what makes the third table unreadable as text.
INSTANTIATE_TEST_SUITE_P(
    Table, BadTables,
    ::testing::Values(BadTable{"Missing", nullptr, "nothing at"},
                      BadTable{"NoCodeColumn", "KEY,TEXT\ngreeting,Hello\n", "lacks the \"CODE\" and \"CONTENT\""},
                      BadTable{"NotText", "CODE,CONTENT\ngreeting,\xff\xfe\n", "not UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Localization, AnEditedSaveWithLanguageNinetyNineStartsWithAWarning) {
    Device("en_US", SystemLanguage::English);
    // With this key set the locale step is skipped; otherwise it could overwrite the 99 before the
    // manager reports it.
    Prefs::SetInt(saved::kInitialVol, 1);
    Prefs::SetInt(saved::kIntLanguage, 99);
    auto* m = MakeManager();
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning, "\"intLanguage\" is 99"), 1);
    EXPECT_EQ(m->GetStringFromCode("greeting", "?"), "Hello");
    m->SelectSettings(m->intLanguage);
    m->English();  // a handler called with the edited index
    EXPECT_EQ(m->currentLanguage, SystemLanguage::English);
    EXPECT_EQ(Prefs::GetInt(saved::kIntLanguage), 99) << "the save is not rewritten";
}

}  // namespace
