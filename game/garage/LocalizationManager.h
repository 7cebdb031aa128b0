#pragma once
// Translated texts: one CSV table per language ("Localization/<language>/translation", columns
// "CODE" and "CONTENT"), all parsed when the process-wide manager is created in the boot scene
// and kept across scene loads. Labels follow language changes through onLanguageChanged.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Application.h"
#include "engine/ui/Graphic.h"
#include "game/garage/CSVReader.h"

/// One language's table, loaded and parsed when it is made.
class LocalizationData {
public:
    LocalizationData() = default;
    /// Loads "Localization/<English name of language>/translation". A missing table logs one line
    /// (the resource store's) and a malformed one a line naming it; both leave the table empty.
    explicit LocalizationData(eng::SystemLanguage language);

    eng::SystemLanguage language = eng::SystemLanguage::English;
    CSVObject csv;

    /// The text of `code` in `columnName`; `defaultString` and the localisation warning when the
    /// row or its value is missing.
    std::string GetValueByCode(const std::string& code, const std::string& defaultString,
                               const std::string& columnName) const;

    /// The resource path of a language's table.
    static std::string TablePath(eng::SystemLanguage language);
    /// False, with one line naming `path`, when `text` cannot be a translation table (not UTF-8 text,
    /// or a header without the "CODE" and "CONTENT" columns).
    static bool CheckTable(const std::string& path, std::string_view text);
};

class LocalizationManager : public eng::Behaviour {
public:
    /// The live manager; none before the first one is created.
    static inline eng::Handle<LocalizationManager> Instance;

    /// Supported languages; the first six are German, English, Spanish, French, Italian, Portuguese.
    std::vector<eng::SystemLanguage> languages;
    /// The language of every lookup.
    eng::SystemLanguage currentLanguage = eng::SystemLanguage::English;
    /// One table per entry of `languages`.
    std::map<eng::SystemLanguage, LocalizationData> localizationDatas;
    /// Raised after every change of `currentLanguage`.
    eng::Event<> onLanguageChanged;
    /// Position of `currentLanguage` in `languages` as set from the system and by cycling; -1 when absent.
    int languageIndex = 0;
    /// The language index last selected (0 German .. 5 Portuguese).
    int intLanguage = 0;
    /// Copy of the saved "initialVol": 0 until the settings screen first started.
    int initialVol = 0;

    static void Describe(eng::TypeBuilder<LocalizationManager>& t);
    /// Creation: the singleton check, every table, the device-locale step, then the system language.
    void Awake() override;
    void OnDestroy() override;

    std::string GetStringFromCode(const std::string& code, const std::string& defaultString);
    std::string GetTextFromCodeAndColumnName(const std::string& code, const std::string& defaultString,
                                             const std::string& columnName);
    /// Selects language index `i` (0..5) as the settings screen does; another value changes nothing.
    void SelectSettings(int i);
    // Each sets currentLanguage = languages[intLanguage] and raises the change event; the caller
    // sets intLanguage first. An index outside the list is refused with a warning.
    void Deutsch();
    void English();
    void Español();
    void Francais();
    void Italiano();
    void Portugues();
    /// Cycles to the next language of the list.
    void SwitchCurrentLocalizationData();
    /// currentLanguage = the system language when listed, else English; no change event.
    void UpdateLanguageFromSystem();
    bool AreLanguagesContain(eng::SystemLanguage language) const;
    /// Position in `languages`, or -1.
    int Indexof(eng::SystemLanguage language) const;
    /// The current language's table, or null when the list lacks it.
    const LocalizationData* GetCurrentLocalizationData() const;
    eng::Subscription AddFunctionToChangeEvent(std::function<void()> action);
    /// Ignores a subscription that is not there.
    void RemoveFunctionFromChangeEvent(eng::Subscription action);

    /// The language index of a two-letter upper-case code ("DE" 0 .. "PT" 5), or -1.
    static int IndexOfLocaleCode(const std::string& code);

private:
    void ApplyIntLanguage(const char* handler);
};

/// A label that takes its text from the translation tables by code.
class LocalizedComponent : public eng::Behaviour {
public:
    /// The code looked up.
    std::string localizedCode;
    /// The column read.
    std::string localizedColumnName = "CONTENT";
    /// Its subscription to the manager's change event.
    eng::Subscription onChangeAction;

    /// At first frame: the subclass's start-up step.
    void Start() override { StartLocalized(); }
    void OnDestroy() override;
    virtual void StartLocalized() = 0;
    virtual void UpdateContent() = 0;
};

class LocalizedTextComponent : public LocalizedComponent {
public:
    /// A UI label on the same object, when it has one.
    eng::Handle<eng::ui::Text> uiText;
    /// A text-mesh (rich-text) label on the same object; it wins over the UI label.
    eng::Handle<eng::ui::RichText> tmpText;

    static void Describe(eng::TypeBuilder<LocalizedTextComponent>& t);
    void StartLocalized() override;
    /// Re-reads the label's text in the current language; the label's own text is the fallback.
    void UpdateContent() override;
};
