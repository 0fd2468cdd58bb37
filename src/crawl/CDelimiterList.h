#pragma once
// The link delimiter pairs of a configuration: the text that opens a link value
// and the text that closes it. Every configuration carries the built-in pairs;
// they are not stored in configuration files.

#include "CFixedString.h"
#include "CPooledList.h"

class CTextBuffer;
class CEntrySink;

struct CDelimiterPair
{
    CDelimiterPair() = default;
    CDelimiterPair(const char* inStart, const char* inEnd, bool inUse)
        : start(inStart), end(inEnd), use(inUse)
    {
    }
    bool operator==(const CDelimiterPair& other) const = default;

    CFixedString256 start; // opens a link value
    CFixedString256 end;   // closes it
    bool use = true;       // the pair takes part in link extraction
};

class CDelimiterList : public CPooledList<CDelimiterPair>
{
public:
    // Empties the list and appends the 15 built-in pairs in their order.
    void MakeDefault();
    // Becomes a copy of the other list (nothing for itself).
    void Assign(const CDelimiterList& inOther);
    // Same count and pairwise equal start, end and use, in order.
    bool Equals(const CDelimiterList& inOther) const;

    // The entry form "delimiterList": items of start TAB end (no use flag). No
    // configuration file uses it; Read empties the list and gives each pair use 1.
    void Write(CTextBuffer& ioText) const;
    void Read(CTextBuffer& ioText);
    void Report(CTextBuffer& ioText) const;
    void WriteEntries(CEntrySink& ioSink) const;
};
