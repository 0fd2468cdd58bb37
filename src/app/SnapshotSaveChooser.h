#pragma once
// The save chooser of a page snapshot: the name it offers (the page's title or
// the URL's file name, with the picture format's extension), the format popup
// (one item per graphics exporter, "png (PNG image)") and the quality popup
// ("Low", "Normal", "High"). Picking a format stores its extension in
// "Last ImageURL Extension" at once and gives the name that extension.

#include "CExporterInfo.h"
#include "MacTypes.h"

#include <optional>
#include <string>
#include <string_view>

// The name (UTF-8, as on disk) offered for a page: the title when there is one,
// else the last component of the URL's path, else "Untitled"; made safe as a file
// name, then "." and the extension.
std::string DefaultSnapshotName(std::string_view inTitle, std::string_view inURLText,
                                std::string_view inExtension);

// The name with its extension changed to inExtension: a name without "." gets
// "." and the extension, a name ending in "." the extension, otherwise what
// follows the last "." is replaced.
std::string NameWithExtension(std::string_view inName, std::string_view inExtension);

// The extension a snapshot is offered with: "Last ImageURL Extension" when an
// exporter writes it, else the first exporter's ("" when there is none).
std::string SnapshotExtension(const CExporterTable& inTable);

// The popups' item texts.
std::vector<std::string> FormatChoiceItems(const CExporterTable& inTable);
inline constexpr int kQualityItemCount = 3;
SInt32 QualityForItem(int inItem); // 0 low, 1 normal, 2 high

// Runs the save chooser for a picture of the page titled inTitle (program text)
// from inURLText; the chosen path, or nothing when cancelled. ioQuality starts
// as the quality shown and becomes the one chosen.
std::optional<std::string> AskSnapshotFile(const CExporterTable& inTable, std::string_view inTitle,
                                           std::string_view inURLText, SInt32& ioQuality);
