// Translation tables: any bytes as the English table, read by the localisation manager as the
// boot scene makes it, then looked up, shown on a label and switched, as the menu does.
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/garage/CSVReader.h"
#include "game/garage/LocalizationManager.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FreshEngine();
    std::string_view text = fuzz::Text(data, size);
    fuzz::WriteContent("Localization/English/translation.csv", text);

    CSVObject table = CSVReader::Read(text);
    for (const auto& row : table.dict)
        for (const auto& [column, value] : row) (void)CSVValueText(value);

    eng::Application::SetSystemLanguage(eng::SystemLanguage::English);
    auto* go = eng::GameObject::Create("LocalizationManager");
    go->SetActive(false);
    auto* m = go->AddComponent<LocalizationManager>();
    m->languages = {eng::SystemLanguage::English, eng::SystemLanguage::German};
    go->SetActive(true);

    auto* label = eng::GameObject::Create("Label");
    label->AddComponent<eng::ui::Text>()->text = "own";
    // The first code of the table, if any, and one that is surely missing.
    std::string code = table.dict.empty() || !table.dict[0].count("CODE") ? "x" : CSVValueText(table.dict[0].at("CODE"));
    label->AddComponent<LocalizedTextComponent>()->localizedCode = code;
    eng::Runtime::AdvanceFrames(1);
    (void)m->GetStringFromCode(code, "default");
    (void)m->GetTextFromCodeAndColumnName(code, "default", "NOTE");
    m->SwitchCurrentLocalizationData();
    m->SelectSettings(1);
    eng::Runtime::AdvanceFrames(1);
    eng::StaticReset::ResetAll();
    return 0;
}
