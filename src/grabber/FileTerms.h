#pragma once
// The terms of a file, for the search window and the Quick Look window: the
// words of its text with their counts, from the term extractor program
// (glossmill), which the program starts once per file.
//
// Each extraction runs in a private folder of its own, so two extractions at once
// never see each other's results; a stuck extractor is killed at a time limit; a
// failed extraction gives no terms.

#include "CoreFoundation.h"
#include "FSRef.h"

// The term list text: each term of the file followed by inSeparator, ordered by
// count (highest first; equal counts alphabetically) or, with inAlphabetical, by
// UTF-16 code units, case-sensitively. A new string the caller releases; null
// when the file has no terms.
CFStringRef GetFileTerms(const FSRef& inFile, CFStringRef inSeparator, bool inAlphabetical);

// A new dictionary (the caller releases it) of term (string) to count (number);
// empty when the terms cannot be had. Blocks the calling thread until the
// extractor ends, without holding the run token.
CFDictionaryRef ExtractFileTerms(const FSRef& inFile);

// The dictionary's string keys in the order GetFileTerms uses, as a new array;
// with outCounts, a new array of their counts in the same order.
CFArrayRef SortTerms(CFDictionaryRef inTerms, bool inAlphabetical, CFArrayRef* outCounts = nullptr);
