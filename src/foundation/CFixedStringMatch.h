/*
 * Scores how well a fixed string's text matches a pattern, writing a float from 0.0 to 1.0 through
 * outScore. The helpers in fixed_string_match work on plain C strings, and most members pass mText
 * to them as the subject, or as the pattern for the contained-in forms. The either-way and ratio
 * forms first run a containment member and then read its score back from outScore. The list forms
 * search mText themselves, moving a position forward through it as the list is walked.
 */
#pragma once
// The scoring match operators of CFixedString. Included by CFixedString.h.

#include "CFixedString.h"

#include <cstring>

namespace fixed_string_match
{
// Every start position of the subject is tried in turn; an empty pattern is never found.
inline bool Contains(const char* inSubject, const char* inPattern, bool inNoCase)
{
    // The test for an empty pattern is needed because strstr finds an empty string at the start of
    // any text.
    if (!inSubject || !inPattern || !*inPattern)
        return false;
    return inNoCase ? FindNoCase(inSubject, inPattern) != nullptr
                    : std::strstr(inSubject, inPattern) != nullptr;
}

// An empty pattern equals nothing, not even an empty subject, whereas Similarity scores two empty
// texts 1.0.
inline bool Equals(const char* inSubject, const char* inPattern, bool inNoCase)
{
    if (!inPattern || !*inPattern || !inSubject)
        return false;
    const std::size_t n = std::strlen(inPattern);
    // With the lengths known to be equal, comparing n bytes stays inside both texts and a mere
    // prefix cannot pass.
    if (std::strlen(inSubject) != n)
        return false;
    return inNoCase ? CompareNoCase(inSubject, inPattern, n) == 0 : std::memcmp(inSubject, inPattern, n) == 0;
}

// 2m / (P + S), where m counts the pattern characters found in order in the subject.
// Two empty texts are alike (1.0) rather than a division by zero.
inline float Similarity(const char* inSubject, const char* inPattern, bool inNoCase)
{
    const char* subject = inSubject ? inSubject : "";
    const char* pattern = inPattern ? inPattern : "";
    const std::size_t P = std::strlen(pattern), S = std::strlen(subject);
    if (P + S == 0)
        return 1.0f;
    // The match is greedy: each pattern character takes its first occurrence at or after position,
    // and one that is not found leaves position where it was. Subject "abcd" with pattern "axc"
    // matches a and c, so m is 2 and the score is 4/7. Pattern "dabc" scores only 2/8, because d
    // uses up the whole subject.
    std::size_t m = 0, position = 0;
    for (std::size_t i = 0; i < P && position < S; ++i)
    {
        const char wanted = inNoCase ? AsciiToUpper(pattern[i]) : pattern[i];
        for (std::size_t j = position; j < S; ++j)
        {
            const char c = inNoCase ? AsciiToUpper(subject[j]) : subject[j];
            if (c == wanted)
            {
                ++m;
                position = j + 1;
                break;
            }
        }
    }
    // Here a and b are the unmatched characters of each text. m cannot exceed P or S, so the
    // result stays within 0 and 1.
    const float a = float(P > m ? P - m : m - P), b = float(S > m ? S - m : m - S);
    return float(1.0 - (double(a) + double(b)) / double(P + S));
}
} // namespace fixed_string_match

template <std::size_t N> void CFixedString<N>::MatchEquals(const char* inPattern, float* outScore) const
{
    *outScore = fixed_string_match::Equals(mText, inPattern, false) ? 1.0f : 0.0f;
}
template <std::size_t N> void CFixedString<N>::MatchEqualsNoCase(const char* inPattern, float* outScore) const
{
    *outScore = fixed_string_match::Equals(mText, inPattern, true) ? 1.0f : 0.0f;
}
template <std::size_t N> void CFixedString<N>::MatchContains(const char* inPattern, float* outScore) const
{
    *outScore = fixed_string_match::Contains(mText, inPattern, false) ? 1.0f : 0.0f;
}
template <std::size_t N>
void CFixedString<N>::MatchContainsNoCase(const char* inPattern, float* outScore) const
{
    *outScore = fixed_string_match::Contains(mText, inPattern, true) ? 1.0f : 0.0f;
}
// The roles are swapped: mText is looked for inside inPattern, so an empty mText scores 0.
template <std::size_t N> void CFixedString<N>::MatchContainedIn(const char* inPattern, float* outScore) const
{
    *outScore = fixed_string_match::Contains(inPattern, mText, false) ? 1.0f : 0.0f;
}
template <std::size_t N>
void CFixedString<N>::MatchContainedInNoCase(const char* inPattern, float* outScore) const
{
    *outScore = fixed_string_match::Contains(inPattern, mText, true) ? 1.0f : 0.0f;
}
template <std::size_t N>
void CFixedString<N>::MatchEitherContains(const char* inPattern, float* outScore) const
{
    MatchContains(inPattern, outScore);
    // Containment scores are exactly 0 or 1, so comparing with 0.0f is reliable. The second call
    // overwrites the score.
    if (*outScore == 0.0f)
        MatchContainedIn(inPattern, outScore);
}
template <std::size_t N>
void CFixedString<N>::MatchEitherContainsNoCase(const char* inPattern, float* outScore) const
{
    MatchContainsNoCase(inPattern, outScore);
    if (*outScore == 0.0f)
        MatchContainedInNoCase(inPattern, outScore);
}

// Every item must occur in the subject in list order, without overlapping.
// The walk moves the list's cursor.
template <std::size_t N>
template <typename List>
void CFixedString<N>::MatchAllInOrder(List& inItems, float* outScore) const
{
    // position is where the next item may begin. Taking the earliest occurrence leaves the most
    // text for later items, so no other choice needs trying. A list without items scores 1.0.
    const char* position = mText;
    bool all = true;
    inItems.Walk(
        [&](auto& item)
        {
            const char* found = std::strstr(position, item.c_str());
            // The assignment also yields false, which ends the walk at the first missing item.
            if (!found)
                return all = false;
            // Stepping past the whole item prevents overlap: "ab" then "b" fails in "abc" but
            // succeeds in "abcb".
            position = found + item.Length();
            return true;
        });
    *outScore = all ? 1.0f : 0.0f;
}
template <std::size_t N>
template <typename List>
void CFixedString<N>::MatchAllInOrderNoCase(List& inItems, float* outScore) const
{
    const char* position = mText;
    bool all = true;
    inItems.Walk(
        [&](auto& item)
        {
            const char* found = FindNoCase(position, item.c_str());
            if (!found)
                return all = false;
            position = found + item.Length();
            return true;
        });
    *outScore = all ? 1.0f : 0.0f;
}

template <std::size_t N> void CFixedString<N>::MatchSimilarity(const char* inPattern, float* outScore) const
{
    *outScore = fixed_string_match::Similarity(mText, inPattern, false);
}
template <std::size_t N>
void CFixedString<N>::MatchSimilarityNoCase(const char* inPattern, float* outScore) const
{
    *outScore = fixed_string_match::Similarity(mText, inPattern, true);
}
template <std::size_t N>
void CFixedString<N>::MatchContainsRatio(const char* inPattern, float* outScore) const
{
    // The score is the share of the subject that the pattern covers: "fox" in "firefox" gives 3/7.
    // A nonzero first score proves that the pattern is neither null nor empty and that the subject
    // is not empty, so the strlen and the division are sound.
    MatchContains(inPattern, outScore);
    if (*outScore != 0.0f)
        *outScore = float(std::strlen(inPattern)) / float(Length());
}
template <std::size_t N>
void CFixedString<N>::MatchContainsRatioNoCase(const char* inPattern, float* outScore) const
{
    MatchContainsNoCase(inPattern, outScore);
    if (*outScore != 0.0f)
        *outScore = float(std::strlen(inPattern)) / float(Length());
}
