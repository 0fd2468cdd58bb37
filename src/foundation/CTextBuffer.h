#pragma once
// CTextBuffer: the program's growable text. A run of 8-bit (MacRoman) bytes
// with a NUL after the last one, whose storage grows in whole steps of the
// growth step (32000 bytes unless a constructor says otherwise).
//
// The buffer is byte-safe: its length, not a NUL, ends the text, so a page
// holding NUL bytes passes through loading, searching, editing and saving
// whole. Operations that take a C string read that argument up to its NUL.
//
// A buffer "without storage" (null storage, length 0, capacity 0) comes only
// from the constructors given a null C string or an inverted range, SetText of
// null and CopyRange of a range inverted after clamping. It reads as empty;
// edits and searches leave it alone (finds give -1); the whole-text
// assignments and AppendChar give it storage again.
//
// Lengths, capacities and indexes are 64-bit; an index is 0-based and -1 means
// "not found". A buffer has no lock: one thread uses it at a time.

#include "CFBase.h"
#include "CFixedString.h"
#include "CFixedStringList.h"
#include "FSRef.h"
#include "MacMemory.h"
#include "MacTypes.h"

#include <cstddef> // size_t
#include <memory>
#include <string_view>
#include <type_traits>

class CTextBuffer
{
public:
    static constexpr SInt64 kDefaultGrowthStep = 32000;
    // Files of this size or more are refused by the loaders: kFileTooLargeErr.
    static constexpr SInt64 kMaxFileSize = SInt64(1) << 31;
    static constexpr OSErr kFileTooLargeErr = -26;
    // The terminator of a configuration entry: the bytes 0xA5 0x0D.
    static constexpr const char* kEntryTerminator = "\xA5\x0D";

    // ---- construction (an empty name, the default step unless given)
    CTextBuffer();
    // A null pointer leaves the buffer without storage.
    explicit CTextBuffer(const char* inText, SInt64 inGrowthStep = kDefaultGrowthStep);
    // LoadFile of the file.
    explicit CTextBuffer(const FSRef& inFile, SInt64 inGrowthStep = kDefaultGrowthStep);
    // The bytes inFirst through inLast, both included; without storage when inLast < inFirst.
    CTextBuffer(const char* inFirst, const char* inLast);
    explicit CTextBuffer(SInt32 inValue);
    explicit CTextBuffer(SInt64 inValue);
    // Storage of the source's capacity; a source without storage gives an empty
    // text of capacity 0 (which grows on the first edit).
    CTextBuffer(const CTextBuffer& other);
    // Takes the other's storage; the other is left without storage.
    CTextBuffer(CTextBuffer&& other) noexcept;
    ~CTextBuffer();

    // A plain value copy, as the copy constructor makes: records holding texts can
    // copy themselves member by member. (Assign below keeps its own rule.)
    CTextBuffer& operator=(const CTextBuffer& other);
    CTextBuffer& operator=(CTextBuffer&& other) noexcept;
    CTextBuffer& operator=(const char* inText) { return Assign(inText); }

    // ---- whole-text assignment. Each sizes the storage to the text: capacity =
    // step x (length / step + 1). A text inside this buffer's own storage is read
    // before that storage is freed.
    CTextBuffer& Assign(const char* inText);                       // null counts as ""; empties the name
    CTextBuffer& SetText(const char* inText);                      // the same, but null leaves no storage
    CTextBuffer& AssignBytes(const void* inBytes, SInt64 inCount); // raw bytes; empties the name
    // Copies text, length, capacity, step and name when both buffers have storage;
    // otherwise (and for itself) nothing changes.
    CTextBuffer& Assign(const CTextBuffer& other);
    CTextBuffer& Clear() { return Assign(""); }
    CTextBuffer& AssignChar(char inChar); // a NUL gives the empty text
    CTextBuffer& AssignNumber(SInt32 inValue);
    CTextBuffer& AssignNumber(SInt64 inValue);
    // The whole handle's bytes (NUL bytes included); a null handle gives "".
    CTextBuffer& AssignHandle(Handle inHandle);
    // The string in MacRoman; an empty or unconvertible string leaves the text unchanged.
    CTextBuffer& AssignCFString(CFStringRef inString);
    // The current local time with seconds, ",", and the current date in long form.
    CTextBuffer& AssignDateTime();
    CTextBuffer& SetNotImplemented() { return Assign("Not implemented yet!"); }

    // ---- growth: capacity += step x (need / step + 1); 0 when there is no storage.
    SInt64 Grow(SInt64 inNeed);

    // ---- appending, inserting, deleting (nothing without storage unless said)
    CTextBuffer& Append(const char* inText);       // null counts as ""
    CTextBuffer& Append(const CTextBuffer& other); // all of the other's bytes
    CTextBuffer& Append(std::string_view inBytes);
    CTextBuffer& AppendChar(char inChar); // without storage: becomes the one-char text
    CTextBuffer& AppendBytes(const void* inBytes, SInt64 inCount);
    CTextBuffer& AppendNumber(SInt32 inValue);
    CTextBuffer& AppendNumber(SInt64 inValue);
    CTextBuffer& AppendCFString(CFStringRef inString);
    // Loads the file by the LoadFile rules and appends it; the load's error.
    OSErr AppendFile(const FSRef& inFile);
    CTextBuffer& Prepend(const char* inText);
    // Inserts before the char at inIndex (0 to the length); nothing for null or "".
    CTextBuffer& InsertAt(SInt64 inIndex, const char* inText);
    CTextBuffer& InsertAt(const char* inPosition, const char* inText);
    // Deletes chars inFirst through inLast, clamped to the text; nothing when inverted.
    CTextBuffer& DeleteRange(SInt64 inFirst, SInt64 inLast);
    CTextBuffer& DeleteRange(const char* inFirst, const char* inLast);
    // DeleteRange then InsertAt(inFirst); nothing for a null text or a negative inFirst.
    CTextBuffer& ReplaceRange(SInt64 inFirst, SInt64 inLast, const char* inText);
    // Keeps only the chars after inIndex (reassigned); nothing unless inIndex >= -1
    // and at least one char follows it.
    CTextBuffer& DeleteThrough(SInt64 inIndex);
    CTextBuffer& Reverse();
    CTextBuffer& ToLower(); // ASCII letters
    // The address of the char at inIndex in the storage; null without storage.
    char* PointerAt(SInt64 inIndex) { return mText ? mText + inIndex : nullptr; }
    const char* PointerAt(SInt64 inIndex) const { return mText ? mText + inIndex : nullptr; }

    // ---- copies of a part (owned by the caller)
    // Null without storage; an empty buffer when inFirst > inLast; otherwise the
    // range clamped to the text (without storage when it is then inverted).
    std::unique_ptr<CTextBuffer> CopyRange(SInt64 inFirst, SInt64 inLast) const;
    std::unique_ptr<CTextBuffer> CopyAfter(SInt64 inIndex) const
    {
        return CopyRange(inIndex + 1, mLength - 1);
    }
    std::unique_ptr<CTextBuffer> CopyBefore(SInt64 inIndex) const { return CopyRange(0, inIndex - 1); }
    // Assign of CopyRange to outCopy (unchanged when the copy has no storage).
    void CopyRangeTo(SInt64 inFirst, SInt64 inLast, CTextBuffer& outCopy) const;

    // ---- files. Errors are the platform's OS error codes (0 = success).
    // Replaces the text by the file's bytes, exactly (NUL bytes kept). When the file
    // cannot be read, or holds 2 GB or more, the text becomes "" and the error is returned.
    OSErr LoadFile(const FSRef& inFile);
    // As LoadFile; the text is unchanged when nothing exists at the path.
    OSErr LoadPath(const char* inPath);
    // Replaces an existing file's contents by the text, atomically (a temporary file
    // in the same folder, flushed, renamed over it; the file's mode and user
    // attributes are kept, a symbolic link is followed). A missing file gives fnfErr
    // and nothing is created.
    OSErr SaveFile(const FSRef& inFile) const;
    // Writes the text to the path atomically, creating the file (mode from the umask)
    // or replacing what is there. The path is never cut; an over-long one fails.
    OSErr SavePath(const char* inPath) const;
    // Writes the decimal length, a line feed, then the text's bytes at the file's
    // current position.
    OSErr WriteToFork(FSIORefNum inFile) const;

    // ---- finds and tests (Part of the search family; CTextBufferSearch.cpp).
    // Patterns must not be empty: an empty or null pattern is never found.
    SInt64 Find(const char* inPattern, SInt64 inFrom = 0) const;
    SInt64 FindNoCase(const char* inPattern, SInt64 inFrom = 0) const;
    // Byte patterns of a given length (they may hold NULs).
    SInt64 FindBytes(const char* inPattern, SInt64 inLength, SInt64 inFrom, bool inIgnoreCase) const;
    static const char* FindNoCase(const char* inText, const char* inPattern);
    static int CompareNoCase(const char* inA, const char* inB, std::size_t inCount);
    bool BeginsWith(const char* inText) const;
    bool BeginsWith(const CTextBuffer& other) const;
    bool BeginsWithNoCase(const char* inText) const;
    bool BeginsWithNoCase(const CTextBuffer& other) const;
    bool EndsWith(const char* inText) const;
    bool EndsWith(const CTextBuffer& other) const;
    bool EndsWithNoCase(const char* inText) const;
    bool EndsWithNoCase(const CTextBuffer& other) const;
    // "<HTML" or "<!DOCTYPE HTML" anywhere, ignoring case.
    bool IsHTML() const;
    // Inside "<...>" of an HTML text: the char is neither '<' nor '>', a '<' comes
    // first going left and a '>' first going right.
    bool IsInsideTag(SInt64 inIndex) const;
    bool IsInsideTag(const char* inPosition) const { return mText && IsInsideTag(inPosition - mText); }
    bool IsWholeWordAt(const CCharSet& inSeparators, SInt64 inIndex, SInt64 inLength) const;
    bool IsWholeWordAt(const CCharSet& inSeparators, const char* inPosition, SInt64 inLength) const
    {
        return mText && IsWholeWordAt(inSeparators, inPosition - mText, inLength);
    }
    SInt64 FindWholeWord(const CCharSet& inSeparators, const char* inPattern) const
    {
        return FindWholeWord(inSeparators, 0, inPattern);
    }
    SInt64 FindWholeWord(const CCharSet& inSeparators, SInt64 inFrom, const char* inPattern) const;
    SInt64 FindWholeWordNoCase(const CCharSet& inSeparators, const char* inPattern) const
    {
        return FindWholeWordNoCase(inSeparators, 0, inPattern);
    }
    SInt64 FindWholeWordNoCase(const CCharSet& inSeparators, SInt64 inFrom, const char* inPattern) const;

    // ---- marker operations. The start marker is found from the beginning, the end
    // marker after it. Operations that deliver text empty the receiver first and
    // return true when both markers were found; the others return whether they were.
    bool GetBetween(const char* inStart, const char* inEnd, CTextBuffer& outText) const;
    bool GetBetweenExact(const char* inStart, const char* inEnd, CTextBuffer& outText) const;
    template <std::size_t N>
    bool GetBetweenExact(const char* inStart, const char* inEnd, CFixedString<N>& outText) const
    {
        Span span;
        return DeliverBetween(inStart, inEnd, false, outText, span);
    }
    // Start marker, inner text and end marker; the end marker is searched from the
    // first char of the start marker.
    bool GetSpan(const char* inStart, const char* inEnd, CTextBuffer& outText) const;
    bool CutBetween(const char* inStart, const char* inEnd, CTextBuffer& outText);
    template <std::size_t N> bool CutBetween(const char* inStart, const char* inEnd, CFixedString<N>& outText)
    {
        Span span;
        if (!DeliverBetween(inStart, inEnd, true, outText, span))
            return false;
        RemoveBytes(span.mBegin, span.mEnd - span.mBegin);
        return true;
    }
    bool CutBetweenExact(const char* inStart, const char* inEnd, CTextBuffer& outText);
    bool CutInside(const char* inStart, const char* inEnd, CTextBuffer& outText);
    bool CutAndReplaceExact(const char* inStart, const char* inEnd, const char* inText, CTextBuffer& outText);
    bool DeleteSpan(const char* inStart, const char* inEnd);
    bool DeleteSpanExact(const char* inStart, const char* inEnd);
    bool DeleteInside(const char* inStart, const char* inEnd);
    bool DeleteBetweenExact(const char* inStart, const char* inEnd);
    bool ReplaceSpan(const char* inStart, const char* inEnd, const char* inText);         // null: delete
    bool ReplaceSpanExact(const char* inStart, const char* inEnd, const char* inText);    // null: delete
    bool ReplaceBetween(const char* inStart, const char* inEnd, const char* inText);      // null: delete
    bool ReplaceBetweenExact(const char* inStart, const char* inEnd, const char* inText); // null: nothing
    // Deletes every span, ignoring case, until a start or its end is missing.
    void DeleteAllSpans(const char* inStart, const char* inEnd);
    // Cuts every span out of the text, ignoring case, exactly as repeated CutBetween
    // calls would (each time the first start from the beginning of what is left,
    // then the next end after it), but in one pass: the time grows with the length
    // of the text, not with the number of spans. Each inner text is handed to
    // inVisit(std::string_view inner, std::string_view following) together with the
    // text that follows it (from the end marker on); both views last for the call
    // only. A visit that returns false stops the cutting after its span. Returns the
    // number of spans cut.
    template <typename F> SInt64 CutAllSpans(const char* inStart, const char* inEnd, F&& inVisit)
    {
        return CutAllSpansWith(
            inStart, inEnd,
            [](void* inContext, std::string_view inInner, std::string_view inFollowing) -> bool
            { return (*static_cast<std::remove_reference_t<F>*>(inContext))(inInner, inFollowing); },
            &inVisit);
    }
    // Deletes every inner span inside the text between the outer markers (found exactly).
    void DeleteSpansWithin(const char* inInnerStart, const char* inInnerEnd, const char* inOuterStart,
                           const char* inOuterEnd);

    // ---- replacing. Each does nothing for a null replacement text.
    // Every occurrence, left to right, in one pass; the count replaced.
    SInt64 ReplaceAll(const char* inPattern, const char* inText);
    SInt64 ReplaceAllNoCase(const char* inPattern, const char* inText);
    bool ReplaceFirst(const char* inPattern, const char* inText)
    {
        return ReplaceFirst(0, inPattern, inText);
    }
    bool ReplaceFirst(SInt64 inFrom, const char* inPattern, const char* inText);
    bool ReplaceFirst(const CTextBuffer& inPattern, const CTextBuffer& inText)
    {
        return ReplaceFirst(0, inPattern, inText);
    }
    bool ReplaceFirst(SInt64 inFrom, const CTextBuffer& inPattern, const CTextBuffer& inText);
    bool ReplaceFirstNoCase(const char* inPattern, const char* inText)
    {
        return ReplaceFirstNoCase(0, inPattern, inText);
    }
    bool ReplaceFirstNoCase(SInt64 inFrom, const char* inPattern, const char* inText);
    bool ReplaceFirstNoCase(const CTextBuffer& inPattern, const CTextBuffer& inText)
    {
        return ReplaceFirstNoCase(0, inPattern, inText);
    }
    bool ReplaceFirstNoCase(SInt64 inFrom, const CTextBuffer& inPattern, const CTextBuffer& inText);
    CTextBuffer& ReplaceChar(char inFrom, char inTo);
    // Every char of inSet becomes inTo (reassigned: the name is emptied).
    CTextBuffer& ReplaceChars(const char* inSet, char inTo);
    CTextBuffer& ReplaceChars(const CCharSet& inSet, char inTo);
    // Removes every char of inSet (reassigned).
    CTextBuffer& DeleteChars(const char* inSet);
    // Every whole-word occurrence; the search resumes after each inserted text.
    SInt64 ReplaceWholeWords(const CCharSet& inSeparators, const char* inPattern, const char* inText);
    SInt64 ReplaceWholeWordsNoCase(const CCharSet& inSeparators, const char* inPattern, const char* inText);
    // The first exact occurrence becomes "<B>" pattern "</B>".
    bool Embolden(const char* inPattern);
    SInt64 EmboldenWholeWords(const CCharSet& inSeparators, const char* inPattern);
    // The matches become "<B>" + the pattern in its own letter case + "</B>".
    SInt64 EmboldenWholeWordsNoCase(const CCharSet& inSeparators, const char* inPattern);

    // ---- configuration entries: name " " value 0xA5 0x0D, one after another.
    CTextBuffer& WriteEntry(const char* inName, const char* inValue); // null value counts as ""
    CTextBuffer& WriteEntry(const char* inName, const CTextBuffer& inValue);
    CTextBuffer& WriteNumberEntry(const char* inName, SInt32 inValue);
    CTextBuffer& WriteListEntry(const char* inName, CFixedStringList& inList); // moves the cursor
    // The printable report: "\t\t" name " : " value "\r\r".
    CTextBuffer& PrintEntry(const char* inName, const char* inValue);
    CTextBuffer& PrintEntry(const char* inName, const CTextBuffer& inValue);
    CTextBuffer& PrintNumberEntry(const char* inName, SInt32 inValue);
    CTextBuffer& PrintListEntry(const char* inName, CFixedStringList& inList); // moves the cursor
    // Readers. The key marker (the key and one blank) matches only at the start of an
    // entry (the start of the text or right after a terminator), exactly, so a key is
    // never found inside another key or a value. A found entry is deleted, so a key
    // that occurs several times is read in file order. False, with the string or
    // buffer emptied, when the entry is missing.
    template <std::size_t N>
    bool ReadEntry(const char* inKeyMarker, const char* inTerminator, CFixedString<N>& outValue)
    {
        Span span;
        outValue.Assign("");
        if (!LocateEntry(inKeyMarker, inTerminator, span))
            return false;
        outValue.AssignBytes(mText + span.mInnerBegin, std::size_t(span.mInnerEnd - span.mInnerBegin));
        RemoveBytes(span.mBegin, span.mEnd - span.mBegin);
        return true;
    }
    bool ReadEntry(const char* inKeyMarker, const char* inTerminator, CTextBuffer& outValue);
    // A missing entry leaves the list as it was; a found one empties it and appends
    // the value's comma-separated items (empty items skipped), each cut at 255 chars.
    bool ReadListEntry(const char* inKeyMarker, const char* inTerminator, CFixedStringList& ioList);

    // ---- encodings and HTML text (CTextBufferEncoding.cpp). The whole-text encoders
    // and decoders empty the name; the encoders reassign the text (the capacity is
    // recomputed), the decoders shrink it in place. NUL bytes stay where they are.
    CTextBuffer& PercentDecode();
    CTextBuffer& FormDecode();
    CTextBuffer& Decode(int inMode); // 0 percent, 1 form, other: nothing
    CTextBuffer& FormDecodeKeepLineBreaks();
    CTextBuffer& FormDecodeLinesToCommas();
    CTextBuffer& EntityDecode();
    CTextBuffer& URLEscape();       // MustEscapeURLChar bytes as "%xx" (lower case)
    CTextBuffer& URLEscapeStrict(); // all but letters, digits and $&+-._ as "%xx"
    CTextBuffer& QuotedEscape();    // as URLEscape with "=" for "%"
    CTextBuffer& FormEncode();      // the character-code map, then spaces to "+"
    CTextBuffer& EntityEncode();
    CTextBuffer& AppendFormEncoded(const char* inText);
    CTextBuffer& AppendURLEscapedStrict(const char* inText);
    CTextBuffer& AppendEntityEncoded(const char* inText);
    CTextBuffer& StripTags();              // deletes every '<' through the next '>'
    CTextBuffer& BlankTagsAndEntities();   // '<' or '&' through '>' or ';' to blanks, in place
    CTextBuffer& ReplaceNonAlphanumeric(); // to blanks, in place
    CTextBuffer& ReplaceNonPrintable();    // outside 0x20-0x7E to blanks, in place
    CTextBuffer& CollapseSpaces();         // runs of blanks to one

    // ---- access
    // The text; "" without storage. Bytes past a NUL inside the text are reached
    // through Length() or View().
    const char* Text() const { return mText ? mText : ""; }
    const char* c_str() const { return Text(); }
    std::string_view View() const { return std::string_view(Text(), std::size_t(mLength)); }
    SInt64 Length() const { return mLength; }
    SInt64 Capacity() const { return mCapacity; }
    SInt64 GrowthStep() const { return mGrowthStep; }
    bool HasStorage() const { return mText != nullptr; }
    bool IsEmpty() const { return mLength == 0; }
    CFixedString256& Name() { return mName; }
    const CFixedString256& Name() const { return mName; }

    // Writes the decimal text of inValue into a caller's buffer of inSize bytes (at
    // most inSize - 1 chars, NUL-terminated).
    static void FormatInteger(char* outBuffer, std::size_t inSize, SInt64 inValue);

    // Per-byte replacement texts of the encoders (defined where they are used).
    struct EscapeTable;

private:
    struct Span
    {
        SInt64 mBegin = 0;      // first char of the start marker
        SInt64 mInnerBegin = 0; // first char after the start marker
        SInt64 mInnerEnd = 0;   // first char of the end marker
        SInt64 mEnd = 0;        // first char after the end marker
    };
    bool Locate(const char* inStart, const char* inEnd, bool inIgnoreCase, Span& outSpan) const;
    bool LocateEntry(const char* inKeyMarker, const char* inTerminator, Span& outSpan) const;
    template <std::size_t N>
    bool DeliverBetween(const char* inStart, const char* inEnd, bool inIgnoreCase, CFixedString<N>& outText,
                        Span& span) const
    {
        outText.Assign("");
        if (!Locate(inStart, inEnd, inIgnoreCase, span))
            return false;
        outText.AssignBytes(mText + span.mInnerBegin, std::size_t(span.mInnerEnd - span.mInnerBegin));
        return true;
    }
    bool DeliverRange(bool inFound, SInt64 inBegin, SInt64 inEnd, CTextBuffer& outText) const;
    bool EditSpan(const char* inStart, const char* inEnd, bool inIgnoreCase, bool inInnerOnly,
                  const char* inText, CTextBuffer* outText);
    using SpanVisit = bool (*)(void* inContext, std::string_view inInner, std::string_view inFollowing);
    SInt64 CutAllSpansWith(const char* inStart, const char* inEnd, SpanVisit inVisit, void* inContext);

    // Storage primitives (CTextBuffer.cpp).
    static SInt64 FittingCapacity(SInt64 inLength, SInt64 inStep);
    void Adopt(char* inStorage, SInt64 inLength, SInt64 inCapacity);
    void ReplaceStorageWith(const char* inBytes, SInt64 inCount);
    bool MakeRoom(SInt64 inCount);
    // Replaces inDeleteCount chars at inIndex by inCount bytes, in one move of the tail.
    void ReplaceBytes(SInt64 inIndex, SInt64 inDeleteCount, const char* inBytes, SInt64 inCount);
    void InsertBytes(SInt64 inIndex, const char* inBytes, SInt64 inCount)
    {
        ReplaceBytes(inIndex, 0, inBytes, inCount);
    }
    void RemoveBytes(SInt64 inIndex, SInt64 inCount);
    SInt64 ReplaceEvery(const char* inPattern, std::size_t inPatternLength, const char* inText,
                        std::size_t inTextLength, bool inIgnoreCase);
    bool ReplaceFirstBytes(SInt64 inFrom, const char* inPattern, SInt64 inPatternLength, const char* inText,
                           SInt64 inTextLength, bool inIgnoreCase);
    SInt64 ReplaceWholeWordsWith(const CCharSet& inSeparators, const char* inPattern, const char* inText,
                                 bool inIgnoreCase);
    SInt64 FindWholeWordFrom(const CCharSet& inSeparators, SInt64 inFrom, const char* inPattern,
                             bool inIgnoreCase) const;
    void ReplaceCharsIn(const bool (&inSet)[256], char inTo);
    // Each byte of the text to its replacement in the table (CTextBufferEncoding.cpp);
    // the result replaces this text or is appended to it.
    void RewriteEach(const EscapeTable& inTable, const char* inText, SInt64 inLength, bool inAppend);
    template <typename F> void DecodeEachPiece(F&& inDecode);

    CFixedString256 mName;
    char* mText = nullptr;
    SInt64 mLength = 0;
    SInt64 mCapacity = 0;
    SInt64 mGrowthStep = kDefaultGrowthStep;
};
