#pragma once
// The preview picture of a file for the Quick Look window: the file's own
// picture when it is one (an image, or a PDF document's first page), else the
// desktop's thumbnail of it (the freedesktop thumbnail cache, while it still
// describes the file), else the icon of its kind from the desktop's icon theme,
// through a source the toolkit installs. Main thread.

#include "CImageImporter.h"
#include "MacTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The theme's icon for the file's kind as PNG bytes, about inSide pixels square;
// empty when there is none.
using FileIconSource = std::function<std::vector<UInt8>(const std::string& inPath, SInt32 inSide)>;
// Installs the source (the toolkit's; null removes it).
void SetFileIconSource(FileIconSource inSource);

// The preview of the file at inPath for a well of inWidth × inHeight; null when
// there is none (no such file, no picture, thumbnail or icon).
std::unique_ptr<CImageImporter> MakeFilePreview(const std::string& inPath, SInt32 inWidth, SInt32 inHeight);
