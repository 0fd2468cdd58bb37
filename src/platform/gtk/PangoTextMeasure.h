#pragma once
// The toolkit's text measure (SetTextMeasure): how a line of program text
// measures in Pango with a text traits' face (the system font unless the traits
// name one, their size and style).

#include "LDrawingPort.h"

#include <string_view>

STextExtent PangoTextMeasure(std::string_view inText, const STextTraits& inTraits);
