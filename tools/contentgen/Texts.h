#pragma once
// The translation tables and the labels that read them, from map/localization.json: one CSV
// table per language ("Localization/<language>/translation.csv", columns CODE and CONTENT), the
// boot scene's LocalizationManager, and a LocalizedTextComponent on each listed label.
#include <string>
#include <vector>

#include "tools/contentgen/Desc.h"
#include "tools/contentgen/Emit.h"
#include "tools/contentgen/Generator.h"

namespace contentgen::texts {

struct Localization {
    std::vector<std::string> languages;  ///< table folder names, in the language index order
    /// Scene name -> (label path from a root, code).
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> labels;
};

/// Reads and checks the description and adds the tables to `out`. Every language has every code;
/// texts hold no double quote, backslash or line break, so that they read back as written.
Localization AddTables(const Node& desc, ContentFiles& out);
/// The kept manager object for the boot scene, listing the languages.
OJson ManagerObject(const Localization& l);
/// Adds a LocalizedTextComponent to each of the scene's listed labels; a path that is not there
/// or has no Text is an error reported at `desc`.
void BindLabels(const Localization& l, const Node& desc, const std::string& scene, std::vector<OJson>& roots);

}  // namespace contentgen::texts
