#pragma once
// Response header names in lower case to their values, in the order received; a
// repeated header keeps its first value (entries are added with AddIfAbsent).

#include "CFixedString.h"
#include "CTextBuffer.h"
#include "CTreeMap.h"

using CHeaderMap = CTreeMap<CFixedString256, CTextBuffer>;
