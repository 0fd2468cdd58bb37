/*
 * Checks the path of an HTML form from page text to saved answer: parsing its named elements and
 * action, loading them from a served page, encoding them as a query, submitting that by POST or
 * GET, and writing the answer to a chosen file. The network cases run against the fixture's local
 * site and compare both the data returned and the requests the server saw. The log-in case also
 * ties a submission to a running crawl through the cookies they share. The save case answers the
 * file dialog from a scripted chooser, so no user is needed.
 */
#include "HTMLForms.h"

#include "CInputItemList.h"
#include "CTextBuffer.h"
#include "CURL.h"

#include "CrawlOutputFixture.h"
#include "FileText.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

using testing_support::SitePage;

namespace
{
// Joins each item as "name=value" so that a whole list compares in one step, order included; an
// item without a value shows as "a=".
std::vector<std::string> Items(const CInputItemList& inItems)
{
    std::vector<std::string> items;
    for (const CInputItem& item : inItems)
        items.push_back(std::string(item.name.c_str()) + "=" + item.value.c_str());
    return items;
}

// A failed copy is reported by the EXPECT but does not end the test, so the caller still compares
// whatever text was copied.
std::string Body(const CURL& inURL)
{
    CTextBuffer body;
    EXPECT_EQ(inURL.mData.CopyToText(body), noErr);
    return std::string(body.View());
}

// Stands in for the save dialog while it is in scope: the constructor installs it and keeps the
// chooser it displaced, which the destructor puts back. Nested instances must therefore end in
// reverse order of their creation.
class ScriptedChooser : public CSaveChooser
{
public:
    ScriptedChooser() : mPrevious(SetSaveChooser(this)) {}
    ~ScriptedChooser() override { SetSaveChooser(mPrevious); }
    bool ChooseSaveFile(const char* inDefaultName, Choice& outChoice) override
    {
        // Recorded before the cancel check, so a cancelled save still shows which name was
        // offered.
        mOffered = inDefaultName;
        if (mCancel)
            return false;
        outChoice = mChoice;
        return true;
    }
    bool mCancel = false;
    Choice mChoice;
    std::string mOffered;

private:
    CSaveChooser* mPrevious;
};

// Mixes upper and lower case tags, quoted and bare values. The select carries its own value "en"
// while its only option is "fr", and the expected "lang=en" shows that the select's attribute
// counts. The text area's content "typed" is not taken, hence "notes=".
const char kTwoForms[] = "<html><body>"
                         "<FORM action=\"first.cgi\"><input name=\"skip\" value=\"1\"></FORM>"
                         "<form method=post action=\"search.cgi\">"
                         "<textarea name=\"notes\">typed</textarea>"
                         "<select name=lang value=en >"
                         "<option value=\"fr\">fr</option></select>"
                         "<INPUT type=\"hidden\" name=\"q\" value=\"a b\">"
                         "<input type=submit value=\"Go\">"
                         "<input name=last>"
                         "</form></body></html>";

class HTMLFormsTest : public testing_support::CrawlOutputFixture
{
};
} // namespace

TEST_F(HTMLFormsTest, ParsesTheLastFormsNamedElementsAndItsAction)
{
    struct Case
    {
        const char* name;
        const char* page;
        // Counts every form of the page, 2 for kTwoForms, although the items and the action come
        // from the last one alone.
        SInt32 forms;
        const char* action;
        std::vector<std::string> items;
    };
    const Case kCases[] = {
        // Inputs in page order, then selects, then text areas; an element
        // without a name (the submit button) is skipped.
        {"two forms", kTwoForms, 2, "search.cgi", {"q=a b", "last=", "lang=en", "notes="}},
        {"unquoted action up to a blank",
         "<form action=/s method=get><input name=a value=x ></form>",
         1,
         "/s",
         {"a=x"}},
        {"unquoted values up to the tag's end",
         "<form action=/s><input name=\"a\"><input name=b value=x></form>",
         1,
         "/s",
         {"a=", "b=x"}},
        {"no action", "<form><input name=\"a\" value=\"\"></form>", 1, "", {"a="}},
        {"no form", "<input name=\"a\">", 0, "old", {}},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        CInputItemList items;
        // The preset value separates two outcomes: a form without an action empties it, while a
        // page without any form leaves "old" in place.
        CURLString action("old");
        EXPECT_EQ(ParseForms(CTextBuffer(test.page), items, action), test.forms);
        EXPECT_STREQ(action.c_str(), test.action);
        EXPECT_EQ(Items(items), test.items);
    }
}

TEST_F(HTMLFormsTest, LoadsTheFormsOfAServedPage)
{
    Serve({{"/dir/form.html", kTwoForms}});
    CInputItemList items;
    CURLString action;
    // Without a scheme the URL is taken for http.
    const std::string withoutScheme = URL("/dir/form.html").substr(std::string("http://").size());
    // Passed in without its scheme and changed by the call, which leaves the completed URL in it.
    CURLString formURL(withoutScheme.c_str());
    EXPECT_EQ(LoadForms(formURL, kUserAgent, items, action), 2);
    EXPECT_EQ(formURL.View(), URL("/dir/form.html"));
    EXPECT_EQ(action.View(), URL("/dir/search.cgi")); // resolved against the page
    EXPECT_EQ(Items(items), (std::vector<std::string>{"q=a b", "last=", "lang=en", "notes="}));

    // No page: the list and the action stay as they were.
    CURLString closed("http://127.0.0.1:1/form.html");
    EXPECT_EQ(LoadForms(closed, kUserAgent, items, action), 0);
    EXPECT_EQ(Items(items).size(), 4u);
    EXPECT_EQ(action.View(), URL("/dir/search.cgi"));
}

TEST_F(HTMLFormsTest, SubmitsTheQueryByPostAndByGet)
{
    CInputItemList items;
    for (const auto& [name, value] : {std::pair{"q", "a b"}, std::pair{"lang", "en"}})
    {
        CInputItem item;
        item.name.Assign(name);
        item.value.Assign(value);
        items.Append(item);
    }
    CTextBuffer query;
    BuildFormQuery(items, query);
    // Pairs keep the list's order, and the blank in "a b" is sent as a plus sign.
    EXPECT_EQ(query.View(), "q=a+b&lang=en");
    CTextBuffer none;
    BuildFormQuery(CInputItemList(), none);
    EXPECT_EQ(none.View(), "");

    CURL post(URL("/echo").c_str());
    // Text already in the buffer shows that the answer is appended; its 7 characters are what
    // substr(7) cuts off below.
    CTextBuffer answer("before:");
    EXPECT_TRUE(SubmitForm(post, query, kUserAgent, 1, answer));
    EXPECT_EQ(answer.View().rfind("before:POST /echo HTTP/1.1\r\n", 0), 0u) << answer.View();
    EXPECT_NE(answer.View().find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
    EXPECT_TRUE(answer.View().ends_with("\r\n\r\nq=a+b&lang=en")) << answer.View();
    EXPECT_EQ(Body(post), std::string(answer.View().substr(7))); // the record holds the response

    CURL get(URL("/echo").c_str());
    CTextBuffer got;
    EXPECT_TRUE(SubmitForm(get, query, kUserAgent, 2, got));
    // GET carries the query in the URL, and the record's own URL text is updated to match; POST
    // sends it as the body instead.
    EXPECT_EQ(get.mURLText.View(), URL("/echo?q=a+b&lang=en"));
    EXPECT_EQ(got.View().rfind("GET /echo?q=a+b&lang=en HTTP/1.1\r\n", 0), 0u) << got.View();

    CURL other(URL("/echo").c_str());
    // Method 1 is POST and 2 is GET; 3 is refused. Neither refused call changes the record's URL
    // or reaches the server, as the two checks at the end confirm.
    EXPECT_FALSE(SubmitForm(other, query, kUserAgent, 3, got));
    // A query that would pass the URL limit is refused, not sent cut.
    CTextBuffer huge(std::string(3000, 'x').c_str());
    EXPECT_FALSE(SubmitForm(other, huge, kUserAgent, 2, got));
    EXPECT_EQ(other.mURLText.View(), URL("/echo"));
    EXPECT_EQ(Site().Requests(), (std::vector<std::string>{"POST /echo", "GET /echo?q=a+b&lang=en"}));
}

TEST_F(HTMLFormsTest, ALogInFormLeavesTheCrawlLoggedIn)
{
    Serve({{"/", "home"}});
    mConfiguration.useCookies = true;
    CSiteIterator& crawl = Crawl();
    // The log-in answers with its cookie and a redirect to the page behind it.
    CURL first(URL("/cookies/set?c=sid%3Dabc%3B%20Path%3D%2F&status=302&location=/cookies/show").c_str());
    CTextBuffer query("user=ann&password=pw");
    CTextBuffer answer;
    // Passing the window is what puts the log-in's cookie into the crawl's session; the last
    // submission below does without it.
    ASSERT_TRUE(SubmitForm(first, query, kUserAgent, 1, answer, &mWindow));
    EXPECT_EQ(first.mURLText.View(), URL("/cookies/show"));
    EXPECT_EQ(answer.View(), "sid=abc");
    EXPECT_EQ(crawl.mSession.mCookies.Count(), 1);

    // The first crawled page carries it too.
    CURL page(URL("/cookies/show").c_str());
    ASSERT_TRUE(page.GetObserved(&mWindow, kUserAgent, "", "", 10, nullptr));
    EXPECT_EQ(Body(page), "sid=abc");

    // Outside a crawl the redirect still gets the log-in's cookie.
    CURL editor(URL("/cookies/set?c=sid%3Dxyz&status=303&location=/cookies/show").c_str());
    CTextBuffer tried;
    ASSERT_TRUE(SubmitForm(editor, query, kUserAgent, 1, tried));
    EXPECT_EQ(tried.View(), "sid=xyz");
}

TEST_F(HTMLFormsTest, ATestAnswerIsSavedWhereTheUserChooses)
{
    ScriptedChooser chooser;
    CTextBuffer answer("<p>answer</p>");
    chooser.mCancel = true;
    // 1 means the user cancelled.
    EXPECT_EQ(SaveTestSubmission(answer, false), 1);
    EXPECT_EQ(chooser.mOffered, "Test Submission.html");

    chooser.mCancel = false;
    const std::filesystem::path folder = mSandbox.Root() / "saved";
    std::filesystem::create_directories(folder);
    chooser.mChoice.mFolder = folder.string();
    chooser.mChoice.mName = "Test Submission.html";
    // With this mask a file created as 0666 ends up 0644. The mask belongs to the whole process,
    // so the previous one is put back right after the save.
    const mode_t previous = ::umask(022);
    EXPECT_EQ(SaveTestSubmission(answer, false), 0);
    ::umask(previous);
    const std::filesystem::path file = folder / "Test Submission.html";
    EXPECT_EQ(testing_support::FileText(file), "<p>answer</p>");
    struct stat info = {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u); // the umask's, never open to everyone

    // An existing file is replaced only when the user agreed.
    CTextBuffer second("second");
    // Declining to replace also returns 0, so only the file's text tells it from a real save.
    EXPECT_EQ(SaveTestSubmission(second, false), 0);
    EXPECT_EQ(testing_support::FileText(file), "<p>answer</p>");
    chooser.mChoice.mReplace = true;
    EXPECT_EQ(SaveTestSubmission(second, false), 0);
    EXPECT_EQ(testing_support::FileText(file), "second");
}
