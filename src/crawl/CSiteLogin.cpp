/*
 * Compares, searches, loads and saves a site's login settings. Read and WriteEntries share three
 * entry names and one item layout: realm, user and password, parted by TABs. Both kinds of
 * password are left blank on writing, while Read takes whatever the text holds.
 */
#include "CSiteLogin.h"

#include "ConfigurationEntries.h"

#include <cstring>
#include <string>

bool CSiteLogin::Equals(const CSiteLogin& inOther) const
{
    return realmList.Equals(inOther.realmList) && siteUsername == inOther.siteUsername &&
           sitePassword == inOther.sitePassword;
}

bool CSiteLogin::FindRealm(const char* inRealm, CFixedString256& outUser, CFixedString256& outPassword) const
{
    if (!inRealm)
        return false;
    for (const CRealm& entry : realmList)
    {
        if (std::strcmp(entry.realm.c_str(), inRealm) == 0)
        {
            outUser = entry.user;
            outPassword = entry.password;
            return true;
        }
    }
    return false;
}

void CSiteLogin::Read(CTextBuffer& ioText)
{
    using namespace config_entries;
    ReadString(ioText, "siteUsername", siteUsername);
    ReadString(ioText, "sitePassword", sitePassword);
    // Cleared before the items are read, so when ReadItems returns false the list is empty and
    // holds no realm of an earlier Read.
    realmList.Clear();
    CTextBuffer scratch;
    std::vector<Fields> items;
    if (!ReadItems(ioText, "realmList", scratch, items))
        return;
    for (const Fields& fields : items)
    {
        realmList.Append(CRealm{Field(fields, 0), Field(fields, 1), Field(fields, 2)});
    }
}

void CSiteLogin::WriteEntries(CEntrySink& ioSink) const
{
    ioSink.Entry("siteUsername", siteUsername.c_str());
    ioSink.Entry("sitePassword", "");
    // Each realm as realm TAB user TAB, its password left out.
    std::string items;
    for (const CRealm& entry : realmList)
    {
        // Every item holds at least its two TABs, so this test is false only before the first one,
        // even if that realm's name is empty.
        if (!items.empty())
            items += ',';
        // The last TAB keeps the third field, the password, in place but empty.
        items.append(entry.realm.c_str()).append(1, '\t').append(entry.user.c_str()).append(1, '\t');
    }
    ioSink.Entry("realmList", items.c_str());
}
