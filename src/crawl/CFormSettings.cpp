/*
 * Holds the settings of a form submission and moves them to and from keyed text entries. Reading
 * replaces the URLs, method and items in turn, while writing emits the same four keys in that
 * order.
 */
#include "CFormSettings.h"

#include "ConfigurationEntries.h"

#include <string>

bool CFormSettings::Equals(const CFormSettings& inOther) const
{
    return inputItemList.Equals(inOther.inputItemList) && formURL == inOther.formURL &&
           formActionURL == inOther.formActionURL && method == inOther.method;
}

void CFormSettings::Read(CTextBuffer& ioText, bool& ioRefused)
{
    using namespace config_entries;
    bool tooLong = false;
    ReadLongString(ioText, "formURL", formURL, tooLong);
    // The flag is only ever raised here, so a refusal reported before this call survives a
    // successful read.
    ioRefused = ioRefused || tooLong;
    ReadLongString(ioText, "formActionURL", formActionURL, tooLong);
    ioRefused = ioRefused || tooLong;
    CFixedString256 methodText;
    ReadString(ioText, "method", methodText);
    method = methodText == "GET" ? kMethodGET : kMethodPOST;
    // Emptied before the lookup, so a failed read of the items leaves none from earlier settings.
    inputItemList.Clear();
    CTextBuffer scratch;
    std::vector<Fields> items;
    if (!ReadItems(ioText, "inputItemList", scratch, items))
        return;
    for (const Fields& fields : items)
        inputItemList.Append(CInputItem{Field(fields, 0), Field(fields, 1)});
}

void CFormSettings::WriteEntries(CEntrySink& ioSink) const
{
    ioSink.Entry("formURL", formURL.c_str());
    ioSink.Entry("formActionURL", formActionURL.c_str());
    ioSink.Entry("method", method == kMethodGET ? "GET" : "POST");
    std::string items;
    for (const CInputItem& item : inputItemList)
    {
        // Two items a=1 and b=2 become a TAB 1,b TAB 2. Even an item with empty texts adds its
        // TAB, so the next one still gets its comma.
        if (!items.empty())
            items += ',';
        items.append(item.name.c_str()).append(1, '\t').append(item.value.c_str());
    }
    ioSink.Entry("inputItemList", items.c_str());
}
