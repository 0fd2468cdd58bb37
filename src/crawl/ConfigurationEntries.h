#pragma once
// The entry form of configuration files and of their printable report, shared by
// every section of a configuration.
//
// A file is a run of entries "key value" 0xA5 0x0D (MacRoman, no line structure).
// A report line is two TABs, the key, " : ", the value and two CRs. A section
// walks its keys once through a CEntrySink, so the file and the report always
// hold the same keys in the same order.
//
// Reading takes each key's first remaining entry and deletes it from the text, so
// a key that occurs several times is read in file order (the grab, crawl and save
// filter sets each take their own). A key matches only at the start of an entry,
// exactly.

#include "CFixedString.h"
#include "CFixedStringList.h"
#include "CTextBuffer.h"
#include "MacTypes.h"

#include <string>
#include <string_view>
#include <vector>

class CEntrySink
{
public:
    virtual ~CEntrySink() = default;
    virtual void Entry(const char* inKey, const char* inValue) = 0;
    virtual void Entry(const char* inKey, const CTextBuffer& inValue) = 0;

    void Number(const char* inKey, SInt64 inValue);
    void Switch(const char* inKey, bool inValue) { Number(inKey, inValue ? 1 : 0); }
    // The items joined by "," (no blanks, no trailing ",").
    template <std::size_t N> void List(const char* inKey, const CFixedStringListOf<N>& inList)
    {
        std::string joined;
        bool first = true;
        inList.ForEach(
            [&](const CFixedString<N>& inItem)
            {
                if (!first)
                    joined += ',';
                first = false;
                joined += inItem.c_str();
            });
        Entry(inKey, joined.c_str());
    }
};

// Appends entries in the file form.
class CFileEntrySink final : public CEntrySink
{
public:
    explicit CFileEntrySink(CTextBuffer& ioText) : mText(ioText) {}
    void Entry(const char* inKey, const char* inValue) override { mText.WriteEntry(inKey, inValue); }
    void Entry(const char* inKey, const CTextBuffer& inValue) override { mText.WriteEntry(inKey, inValue); }

private:
    CTextBuffer& mText;
};

// Appends report lines.
class CReportEntrySink final : public CEntrySink
{
public:
    explicit CReportEntrySink(CTextBuffer& ioText) : mText(ioText) {}
    void Entry(const char* inKey, const char* inValue) override { mText.PrintEntry(inKey, inValue); }
    void Entry(const char* inKey, const CTextBuffer& inValue) override { mText.PrintEntry(inKey, inValue); }

private:
    CTextBuffer& mText;
};

// A section's entries appended to a text in the file form or as report lines.
template <typename Section> void WriteSectionEntries(const Section& inSection, CTextBuffer& ioText)
{
    CFileEntrySink sink(ioText);
    inSection.WriteEntries(sink);
}
template <typename Section> void ReportSectionEntries(const Section& inSection, CTextBuffer& ioText)
{
    CReportEntrySink sink(ioText);
    inSection.WriteEntries(sink);
}

namespace config_entries
{
// The decimal number at the start of a value: leading white space skipped, an
// optional sign, digits up to the first other character; 0 when there are none.
// Saturates at the limits of 64 bits.
SInt64 ParseNumber(std::string_view inValue);
SInt32 ClampToSInt32(SInt64 inValue);

// Each reader returns whether the key's entry was found (and then removed).
bool ReadText(CTextBuffer& ioText, const char* inKey, CTextBuffer& outValue);
// An absent entry gives 0; a switch is on when the low 8 bits of the number are not 0.
bool ReadNumber(CTextBuffer& ioText, const char* inKey, SInt64& outValue);
bool ReadSwitch(CTextBuffer& ioText, const char* inKey, bool& outValue);
// An absent entry gives the empty text. A value longer than the string can hold is
// cut for ordinary names and labels.
bool ReadString(CTextBuffer& ioText, const char* inKey, CFixedString256& outValue);
// For a path or URL, which is never cut: a value that does not fit is refused
// (outValue is emptied and outTooLong set).
bool ReadLongString(CTextBuffer& ioText, const char* inKey, CURLString& outValue, bool& outTooLong);

// The value's items between "," (empty items skipped), each split into its
// fields at every TAB (fields keep their places, so an empty one stays empty).
// Absent: outItems is left as it was and false returned.
using Fields = std::vector<std::string_view>;
bool ReadItems(CTextBuffer& ioText, const char* inKey, CTextBuffer& ioScratch, std::vector<Fields>& outItems);
// Field inIndex of an item (cut at 255 characters); empty when the item has fewer.
inline CFixedString256 Field(const Fields& inFields, std::size_t inIndex)
{
    return inIndex < inFields.size() ? CFixedString256(inFields[inIndex]) : CFixedString256();
}
// A plain list: each item cut at 255 characters. Absent: the list is left as it was.
bool ReadList(CTextBuffer& ioText, const char* inKey, CFixedStringList& ioList);
} // namespace config_entries
