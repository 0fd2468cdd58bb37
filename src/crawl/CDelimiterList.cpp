/*
 * Fills, copies, compares and serialises the delimiter pairs. The text form carries only start and
 * end, so a list that is written and read back has each pair switched on, even the option value
 * pairs that MakeDefault leaves off.
 */
#include "CDelimiterList.h"

#include "ConfigurationEntries.h"
#include "ListEquality.h"

#include <string>

namespace
{
constexpr const char* kKey = "delimiterList";

struct BuiltInPair
{
    const char* start;
    const char* end;
    bool use;
};
// The option values are off: they name choices, not links. "SRC=" with a blank
// comes twice, as every earlier configuration carried it.
constexpr BuiltInPair kBuiltInPairs[] = {
    {"HREF=\"", "\"", true},
    {"SRC=\"", "\"", true},
    {"HREF='", "'", true},
    {"SRC='", "'", true},
    {"SRC=", " ", true},
    {"background=\"", "\"", true},
    {"background='", "'", true},
    {"option value=\"", "\"", false},
    {"option value='", "'", false},
    {"HREF=", ">", true},
    {"SRC=", ">", true},
    {"background=", ">", true},
    {"HREF=", " ", true},
    {"SRC=", " ", true},
    {"background=", " ", true},
};
} // namespace

void CDelimiterList::MakeDefault()
{
    // Clearing first keeps a second call from doubling the pairs.
    Clear();
    for (const BuiltInPair& pair : kBuiltInPairs)
        Append(CDelimiterPair(pair.start, pair.end, pair.use));
}

void CDelimiterList::Assign(const CDelimiterList& inOther)
{
    CPooledList<CDelimiterPair>::operator=(inOther);
}

bool CDelimiterList::Equals(const CDelimiterList& inOther) const
{
    return PooledListsEqual(*this, inOther);
}

void CDelimiterList::WriteEntries(CEntrySink& ioSink) const
{
    std::string items;
    for (const CDelimiterPair& pair : *this)
    {
        // The tab makes the text non-empty after the first pair, even if both of its strings are
        // empty, so this test puts a comma between all pairs and none in front.
        if (!items.empty())
            items += ',';
        items.append(pair.start.c_str()).append(1, '\t').append(pair.end.c_str());
    }
    ioSink.Entry(kKey, items.c_str());
}

void CDelimiterList::Write(CTextBuffer& ioText) const
{
    WriteSectionEntries(*this, ioText);
}

void CDelimiterList::Report(CTextBuffer& ioText) const
{
    ReportSectionEntries(*this, ioText);
}

void CDelimiterList::Read(CTextBuffer& ioText)
{
    CTextBuffer scratch;
    std::vector<config_entries::Fields> items;
    // The old pairs go before the read, so when ReadItems returns false the list is left empty,
    // not unchanged.
    Clear();
    if (!config_entries::ReadItems(ioText, kKey, scratch, items))
        return;
    for (const config_entries::Fields& fields : items)
        Append(CDelimiterPair(config_entries::Field(fields, 0), config_entries::Field(fields, 1), true));
}
