#pragma once
// The form a configuration submits before its crawl (a log-in form, say).

#include "CFixedString.h"
#include "CInputItemList.h"
#include "MacTypes.h"

class CTextBuffer;
class CEntrySink;

class CFormSettings
{
public:
    static constexpr SInt32 kMethodPOST = 1;
    static constexpr SInt32 kMethodGET = 2;

    CFormSettings& Assign(const CFormSettings& inOther) { return *this = inOther; }
    // The input items (in order), then the two URLs and the method.
    bool Equals(const CFormSettings& inOther) const;

    // The file form: "formURL", "formActionURL", "method" ("GET" for 2, "POST"
    // otherwise; only exactly "GET" reads as 2) and "inputItemList" (items of name
    // TAB value). A URL too long to hold is refused (left empty) and sets ioRefused.
    void Read(CTextBuffer& ioText, bool& ioRefused);
    void WriteEntries(CEntrySink& ioSink) const;

    CURLString formURL;
    CURLString formActionURL;
    CInputItemList inputItemList;
    SInt32 method = kMethodPOST;
};
