#pragma once
// The form a configuration submits before its crawl: reading a page's form
// fields, building the query, submitting it and keeping a test answer.
//
// LoadForms and SubmitForm wait for their fetch without the run token, so they
// may run on the main thread or on a cooperative thread.

#include "CFixedString.h"
#include "MacTypes.h"

#include <string>

class CFetchObserver;
class CInputItemList;
class CTextBuffer;
class CURL;

// Fetches the page (http:// put in front of a form URL without a scheme, in the
// string passed in) and reads its forms into the list and the action URL,
// resolved against the page. The number of forms; 0 when no page came (the list
// and the action are then left as they were).
SInt32 LoadForms(CURLString& ioFormURL, const char* inUserAgent, CInputItemList& outItems,
                 CURLString& outActionURL);
// Reads the forms of a page: the list gets the last form's named inputs, then
// its selects, then its text areas, each with the value written in the page;
// the action URL that of the last form ("" when it has none). The number of forms.
SInt32 ParseForms(const CTextBuffer& inPage, CInputItemList& ioItems, CURLString& outActionURL);
// Appends name=value for every item, form-encoded, joined by "&".
void BuildFormQuery(const CInputItemList& inItems, CTextBuffer& ioQuery);
// Submits the query to the record's URL: method 2 GETs the URL with "?" and the
// query, method 1 POSTs it. With an observer that lends a crawl, the crawl's
// cookies go with the request, the cookies it sets go into the crawl's jar and a
// redirect is followed to its end, so a log-in form leaves the crawl logged in.
// True when the submission brought data, which is appended to ioAnswer; the record
// holds the response as any fetched record does.
bool SubmitForm(CURL& ioURL, const CTextBuffer& inQuery, const char* inUserAgent, SInt32 inMethod,
                CTextBuffer& ioAnswer, CFetchObserver* inObserver = nullptr);

// Where a test answer is saved: the windows ask the user, tests script it.
class CSaveChooser
{
public:
    struct Choice
    {
        std::string mFolder;
        std::string mName;
        bool mReplace = false;       // the user agreed to replace an existing file
        bool mHideExtension = false; // kept for the windows; nothing hides extensions here
    };
    virtual ~CSaveChooser() = default;
    // False when the user cancelled.
    virtual bool ChooseSaveFile(const char* inDefaultName, Choice& outChoice) = 0;
};
// The chooser SaveTestSubmission asks (null: every save is cancelled); returns the one it replaces.
CSaveChooser* SetSaveChooser(CSaveChooser* inChooser);

// Saves the answer of a test submission where the user chooses ("Test
// Submission.html" offered), opening it afterwards with inOpen. 1 when the user
// cancelled, else 0 (also when the file could not be written).
SInt32 SaveTestSubmission(const CTextBuffer& inAnswer, bool inOpen);
