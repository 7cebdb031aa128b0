#pragma once
// The content generator: reads tools/map/*.json and tools/fixed_points.json and produces every
// file under content/ (build list, scenes, lists). Same input, same bytes.
#include <map>
#include <string>

namespace contentgen {

/// Relative path under content/ -> file text.
using ContentFiles = std::map<std::string, std::string>;

/// Builds all files in memory. Throws DescError (one line: file and JSON path) on bad input.
ContentFiles Generate(const std::string& toolsDir);

/// Replaces `outDir` with exactly these files: written to a sibling temporary directory first,
/// then swapped in, so that a failure leaves the old content as it was. Throws std::runtime_error.
void WriteContent(const ContentFiles& files, const std::string& outDir);

/// Generate + WriteContent; on failure returns false with the one-line message, having written nothing.
bool Run(const std::string& toolsDir, const std::string& outDir, std::string* error);

}  // namespace contentgen
