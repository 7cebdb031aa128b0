/*
 * Parses a translation table for each listed language when the manager wakes, then answers text
 * lookups from the table of currentLanguage. Labels fill themselves once when they start and again
 * when onLanguageChanged is raised, so currentLanguage has to be set before the event. A lookup
 * that finds nothing returns the caller's default, and labels pass their present text as that
 * default. The manager must have woken before a label starts, because a label that finds no
 * manager neither subscribes nor changes its text.
 */
#include "game/garage/LocalizationManager.h"

#include <cctype>

#include "engine/content/Asset.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Graphic.h"
#include "game/garage/SavedKeys.h"

ENG_COMPONENT(LocalizationManager, eng::Behaviour);
ENG_COMPONENT(LocalizedComponent, eng::Behaviour);
ENG_COMPONENT(LocalizedTextComponent, LocalizedComponent);

using eng::Log;
using eng::SystemLanguage;

namespace {
const bool g_reset = eng::StaticReset::Register([] { LocalizationManager::Instance = {}; });

std::string LanguageName(SystemLanguage l) {
    auto i = static_cast<size_t>(l);
    const auto& names = eng::EnumNames<SystemLanguage>::names;
    return i < names.size() ? std::string(names[i]) : std::to_string(static_cast<int>(l));
}

bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c == 0) return false;
        // Counts the continuation bytes from the top bits of the lead byte, with 4 meaning that it
        // is no lead byte. For 0xC3 0xA9, 0xC3 >> 5 is 0x6, so one more byte is expected.
        size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 4;
        // The added 1 only keeps the bound from refusing single bytes. In a text of 5 bytes, a
        // two-byte lead at 4 gives 4 + 1 >= 5 and is refused before s[i + k] could read past the
        // end.
        if (extra == 4 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}
}  // namespace

// ---- LocalizationData

std::string LocalizationData::TablePath(SystemLanguage language) {
    return "Localization/" + LanguageName(language) + "/translation";
}

bool LocalizationData::CheckTable(const std::string& path, std::string_view text) {
    if (!ValidUtf8(text)) {
        Log::WarningF("{}: line 1 onwards: not UTF-8 text; its texts are not used, labels keep their own", path);
        return false;
    }
    auto lines = CSVReader::SplitLines(text);
    if (lines.size() <= 1) return true;  // a header alone is an empty table, not a fault
    bool code = false, content = false;
    for (auto f : CSVReader::SplitFields(lines[0])) {
        // The flags accumulate over the header, so the two columns may stand in any order among
        // others, but their names must match exactly.
        code |= f == "CODE";
        content |= f == "CONTENT";
    }
    if (!code || !content) {
        Log::WarningF("{}: line 1: the header lacks the \"CODE\" and \"CONTENT\" columns; its texts are not used, "
                      "labels keep their own",
                      path);
        return false;
    }
    return true;
}

LocalizationData::LocalizationData(SystemLanguage l) : language(l) {
    std::string path = TablePath(l);
    auto asset = eng::Resources::Load<eng::TextAsset>(path);  // logs a missing table itself
    if (!asset) return;
    if (CheckTable(path, asset->text)) csv = CSVReader::Read(asset->text);
}

std::string LocalizationData::GetValueByCode(const std::string& code, const std::string& defaultString,
                                             const std::string& columnName) const {
    if (const auto* row = csv.GetDataByCode(code)) {
        auto it = row->find(columnName);
        if (it != row->end()) return CSVValueText(it->second);
    }
    Log::Warning("There is localization error. CODE :" + code);
    return defaultString;
}

// ---- LocalizationManager

void LocalizationManager::Describe(eng::TypeBuilder<LocalizationManager>& t) {
    t.Field("languages", &LocalizationManager::languages)
        .Field("currentLanguage", &LocalizationManager::currentLanguage)
        .Field("languageIndex", &LocalizationManager::languageIndex)
        .Field("intLanguage", &LocalizationManager::intLanguage)
        .Field("initialVol", &LocalizationManager::initialVol);
    t.Method("SelectSettings", &LocalizationManager::SelectSettings)
        .Method("Deutsch", &LocalizationManager::Deutsch)
        .Method("English", &LocalizationManager::English)
        .Method("Español", &LocalizationManager::Español)
        .Method("Francais", &LocalizationManager::Francais)
        .Method("Italiano", &LocalizationManager::Italiano)
        .Method("Portugues", &LocalizationManager::Portugues)
        .Method("SwitchCurrentLocalizationData", &LocalizationManager::SwitchCurrentLocalizationData)
        .Method("UpdateLanguageFromSystem", &LocalizationManager::UpdateLanguageFromSystem);
}

// The order of the codes has to match the first six entries of languages and the cases of
// SelectSettings, since the same index is used in all three. The comparison is case-sensitive, so
// Awake upper-cases the code first.
int LocalizationManager::IndexOfLocaleCode(const std::string& code) {
    static const char* const kCodes[] = {"DE", "EN", "ES", "FR", "IT", "PT"};
    for (int i = 0; i < 6; ++i)
        if (code == kCodes[i]) return i;
    return -1;
}

// A second manager leaves before any table is loaded or setting read, and the first one stays in
// Instance. try_emplace builds a table only for a new key, so a language listed twice is loaded
// once.
void LocalizationManager::Awake() {
    // 1-2. One manager per process, kept across loads.
    if (Instance.get() && Instance.get() != this) {
        eng::Destroy(gameObject());
        return;
    }
    Instance = eng::Handle<LocalizationManager>(this);
    eng::DontDestroyOnLoad(gameObject());

    // 3. Every table, in the list's order.
    for (SystemLanguage l : languages) localizationDatas.try_emplace(l, l);

    // 5. The saved selection and whether the settings screen has started once.
    initialVol = eng::Prefs::GetInt(saved::kInitialVol);
    intLanguage = eng::Prefs::GetInt(saved::kIntLanguage);

    // 6. Before the settings screen ever ran: the device locale's language picks the index.
    if (initialVol == 0) {
        // A device language of "es" becomes "ES", index 2, and picks languages[2]. A code outside
        // the six, such as "JA", gives -1 and leaves the saved index as it was read.
        std::string code = eng::Device::language();
        for (auto& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        int index = IndexOfLocaleCode(code);
        if (index >= 0) {
            intLanguage = index;
            if (index < static_cast<int>(languages.size())) {
                currentLanguage = languages[static_cast<size_t>(index)];
                onLanguageChanged.Invoke();
            }
        }
        // initialVol is not changed here, so this step runs at every launch until the saved value
        // is no longer 0.
        eng::Prefs::SetInt(saved::kIntLanguage, intLanguage);
    }
    if (intLanguage < 0 || intLanguage > 5)
        Log::WarningF("LocalizationManager: saved \"intLanguage\" is {}, not a language index 0 to 5; "
                      "the settings screen cannot apply it and the system language is shown",
                      intLanguage);

    // 7. Always last: every launch shows the system's language.
    UpdateLanguageFromSystem();
}

// A duplicate manager destroyed in Awake also comes through here; without the comparison it would
// clear the handle to the live one.
void LocalizationManager::OnDestroy() {
    if (Instance.get() == this) Instance = {};
}

// Works on the shown language alone: intLanguage keeps the selected index. languageIndex is found
// again from the result, so it becomes -1 when not even English is listed.
void LocalizationManager::UpdateLanguageFromSystem() {
    SystemLanguage system = eng::Application::systemLanguage();
    currentLanguage = AreLanguagesContain(system) ? system : SystemLanguage::English;
    languageIndex = Indexof(currentLanguage);
}

bool LocalizationManager::AreLanguagesContain(SystemLanguage language) const { return Indexof(language) >= 0; }

int LocalizationManager::Indexof(SystemLanguage language) const {
    for (size_t i = 0; i < languages.size(); ++i)
        if (languages[i] == language) return static_cast<int>(i);
    return -1;
}

const LocalizationData* LocalizationManager::GetCurrentLocalizationData() const {
    auto it = localizationDatas.find(currentLanguage);
    return it == localizationDatas.end() ? nullptr : &it->second;
}

std::string LocalizationManager::GetStringFromCode(const std::string& code, const std::string& defaultString) {
    return GetTextFromCodeAndColumnName(code, defaultString, "CONTENT");
}

std::string LocalizationManager::GetTextFromCodeAndColumnName(const std::string& code, const std::string& defaultString,
                                                              const std::string& columnName) {
    if (const auto* data = GetCurrentLocalizationData()) return data->GetValueByCode(code, defaultString, columnName);
    Log::Warning("There is localization error. CODE :" + code);
    return defaultString;
}

void LocalizationManager::SelectSettings(int i) {
    // Set before the switch because the handlers take the language from intLanguage, not from
    // their own names: Deutsch() called while intLanguage is 3 selects languages[3].
    intLanguage = i;
    switch (i) {
        case 0: Deutsch(); break;
        case 1: English(); break;
        case 2: Español(); break;
        case 3: Francais(); break;
        case 4: Italiano(); break;
        case 5: Portugues(); break;
        default: break;
    }
}

// The handler text only names the caller in the warning. With four languages listed, index 4 is
// refused and neither the language nor the labels change.
void LocalizationManager::ApplyIntLanguage(const char* handler) {
    if (intLanguage < 0 || intLanguage >= static_cast<int>(languages.size())) {
        Log::WarningF("LocalizationManager.{}: language index {} is outside the list of {}; the language stays {}",
                      handler, intLanguage, languages.size(), LanguageName(currentLanguage));
        return;
    }
    currentLanguage = languages[static_cast<size_t>(intLanguage)];
    onLanguageChanged.Invoke();
}

void LocalizationManager::Deutsch() { ApplyIntLanguage("Deutsch"); }
void LocalizationManager::English() { ApplyIntLanguage("English"); }
void LocalizationManager::Español() { ApplyIntLanguage("Español"); }
void LocalizationManager::Francais() { ApplyIntLanguage("Francais"); }
void LocalizationManager::Italiano() { ApplyIntLanguage("Italiano"); }
void LocalizationManager::Portugues() { ApplyIntLanguage("Portugues"); }

void LocalizationManager::SwitchCurrentLocalizationData() {
    if (languages.empty()) return;
    int n = static_cast<int>(languages.size());
    // Adding n and reducing again keeps the result in 0 to n - 1 even from a negative start. With
    // n = 6, position 5 gives (6 % 6 + 6) % 6 = 0, and -1 for an unlisted language also gives 0.
    languageIndex = ((languageIndex + 1) % n + n) % n;
    currentLanguage = languages[static_cast<size_t>(languageIndex)];
    onLanguageChanged.Invoke();
}

eng::Subscription LocalizationManager::AddFunctionToChangeEvent(std::function<void()> action) {
    return onLanguageChanged.Subscribe(std::move(action));
}

void LocalizationManager::RemoveFunctionFromChangeEvent(eng::Subscription action) {
    if (action) onLanguageChanged.Unsubscribe(action);
}

// ---- labels

void LocalizedComponent::OnDestroy() {
    // The manager can be gone before its labels, so it is looked up again here rather than assumed
    // to be alive.
    if (auto* m = LocalizationManager::Instance.get(); m && onChangeAction) m->RemoveFunctionFromChangeEvent(onChangeAction);
    onChangeAction = {};
}

void LocalizedTextComponent::Describe(eng::TypeBuilder<LocalizedTextComponent>& t) {
    t.Field("localizedCode", &LocalizedTextComponent::localizedCode)
        .Field("localizedColumnName", &LocalizedTextComponent::localizedColumnName);
    t.Method("UpdateContent", &LocalizedTextComponent::UpdateContent);
}

void LocalizedTextComponent::StartLocalized() {
    auto* rich = GetComponent<eng::ui::RichText>();
    eng::ui::Text* plain = nullptr;
    // The text query can also return rich-text labels, so they are skipped to leave plain to a
    // pure UI label.
    for (auto* t : gameObject()->GetComponents<eng::ui::Text>())
        if (!dynamic_cast<eng::ui::RichText*>(t)) {
            plain = t;
            break;
        }
    if (!rich && !plain) {
        Log::ErrorF("LocalizedTextComponent: no text label to localise on {}", gameObject()->name());
        SetEnabled(false);
        return;
    }
    tmpText = eng::Handle<eng::ui::RichText>(rich);
    uiText = eng::Handle<eng::ui::Text>(plain);
    // The callback holds a handle instead of a raw this, so a change raised after the label is
    // gone finds null and does nothing.
    if (auto* m = LocalizationManager::Instance.get())
        onChangeAction = m->AddFunctionToChangeEvent([h = eng::Handle<LocalizedTextComponent>(this)] {
            if (auto* self = h.get()) self->UpdateContent();
        });
    UpdateContent();
}

void LocalizedTextComponent::UpdateContent() {
    auto* m = LocalizationManager::Instance.get();
    if (!m) return;
    // Because the present text is the fallback, a code missing in the new language leaves the text
    // of the previous one on screen.
    if (auto* t = tmpText.get()) t->text = m->GetTextFromCodeAndColumnName(localizedCode, t->text, localizedColumnName);
    else if (auto* u = uiText.get()) u->text = m->GetTextFromCodeAndColumnName(localizedCode, u->text, localizedColumnName);
}
