// The crawl object: its construction with the common set-up, its destruction
// and its stop request, and the offline question asked before each URL.

#include "CSiteIterator.h"

#include "CAppGlobals.h"
#include "CConfiguration.h"
#include "CCrawlServices.h"
#include "CCrawlWindow.h"
#include "CInternetConfig.h"
#include "LaunchServices.h"
#include "NetworkReachability.h"
#include "Preferences.h"
#include "TextConversions.h"

#include <memory>
#include <utility>

namespace
{
// The length-prefixed text as bytes.
std::string_view PascalText(const unsigned char* inText)
{
    return {reinterpret_cast<const char*>(inText + 1), inText[0]};
}

// The four-character code stored under the preference key, when there is one.
bool ReadCodePreference(const char* inKey, OSType& outCode)
{
    std::unique_ptr<char[]> value(GetPreference(inKey));
    if (!value)
        return false;
    TextToOSType(value.get(), outCode);
    return true;
}
} // namespace

CSiteIterator::CSiteIterator(CCrawlWindow& inWindow, CCrawlRequest inRequest)
    : mWindow(&inWindow), mRequest(std::move(inRequest))
{
    if (!IsClassicGrabber())
    {
        mOnePage = mRequest.mMode == ECrawlMode::kOnePage;
        mMedia = mRequest.mMode == ECrawlMode::kMedia;
    }
    mReachability = std::make_unique<CNetworkReachability>(mRequest.mStartURL.mHost.c_str());
    if (gAppGlobals)
        mUserAgent = gAppGlobals->mUserAgent;
    SetUpTypeAndCreator();
    // The window knows its crawl before the start URL's HEAD: the HEAD goes through
    // the crawl's session, and the window's Stop reaches the crawl (and ends the
    // HEAD) from the first moment.
    mSession.SetStartURL(mRequest.mStartURL.mURLText.c_str());
    mSession.TakeSettings(*mConfiguration);
    inWindow.SetCrawl(this);
    SetUpStartURL(mRequest.mStartURL);
    for (const CDelimiterPair& pair : mConfiguration->delimiterList)
        mDelimiterEnds.AddIfAbsent(pair.end.c_str());
    SetUpTypeExtensions();
    mRelinkDelimiters.Append(CDelimiterPair("\"", "\"", true));
    mRelinkDelimiters.Append(CDelimiterPair("'", "'", true));
    mRelinkDelimiters.Append(CDelimiterPair("(", ")", true));

    mSession.SetStartURL(mStartURL.mURLText.c_str());
}

CSiteIterator::~CSiteIterator()
{
    if (mInternetConfig)
        mInternetConfig->Stop();
    mInternetConfig.reset();
    mReachability.reset();
    // No 'SKIP' here: the crawl thread destroys its crawl object, so no fetch of
    // it is running, and mJob.mURL may name a URL record a stop already unwound.
    mStopRequested = true;
    mJob.mURL = nullptr;
    // A timer left by a crawl that never reached its end must not fire for a
    // destroyed crawl object.
    if (mMailTimer != 0)
        GetCrawlServices().RemoveTimer(mMailTimer);
    mMailTimer = 0;
    mSiteTree.Clear();
    mWindow->SetCrawl(nullptr);
}

void CSiteIterator::SetUpTypeAndCreator()
{
    if (!ReadCodePreference(kPrefDefaultCreatorCode, mDefaultCreator))
    {
        CFixedString256 helperName;
        mDefaultCreator = GetHTTPHelperCreator(helperName);
    }
    if (!ReadCodePreference(kPrefDefaultTypeCode, mDefaultType))
        mDefaultType = FOUR_CHAR_CODE("TEXT");
}

void CSiteIterator::SetUpStartURL(const CURL& inStartURL)
{
    CURL startURL(inStartURL);
    // A start host that cannot be reached is not asked for its type: the offline
    // question comes first, before any request leaves the machine.
    CURLString withExtension;
    if (IsNetworkReachable() && !mStopRequested &&
        startURL.HeadWithTypeExtension(mUserAgent.c_str(), mConfiguration->siteLogin.siteUsername.c_str(),
                                       mConfiguration->siteLogin.sitePassword.c_str(),
                                       mConfiguration->timeout, withExtension, mWindow))
    {
        const CCrawlRecord record(startURL);
        mRemapTable.FindOrInsert(record.mURL)
            .Set(std::string_view(withExtension.c_str(), withExtension.Length()), record.mParentURL);
    }
    mStartURL.Assign(startURL);
}

void CSiteIterator::SetUpTypeExtensions()
{
    mInternetConfig = std::make_unique<CInternetConfig>(kQuillfinCreator);
    if (mInternetConfig->Start() != noErr || mInternetConfig->BeginMappings() != noErr)
        return;
    ICMapEntry entry;
    while (mInternetConfig->NextMapping(entry))
    {
        // A mapping without a MIME type would name every response that has none.
        if (entry.MIMEType[0] != 0)
            mTypeExtensions.try_emplace(std::string(PascalText(entry.MIMEType)),
                                        std::string(PascalText(entry.extension)));
    }
    mInternetConfig->EndMappings();
}

const std::string* CSiteIterator::FindTypeExtension(std::string_view inMIMEType) const
{
    const auto found = mTypeExtensions.find(std::string(inMIMEType));
    return found == mTypeExtensions.end() ? nullptr : &found->second;
}

void CSiteIterator::Stop(bool inError)
{
    mStopRequested = true;
    if (inError)
        mStoppedOnError = true;
    mStopEvent.Signal();
    if (mJob.mURL)
        mJob.mURL->BroadcastMessage(msg_SkipURL);
}

bool CSiteIterator::IsNetworkReachable() const
{
    if (!mReachability)
        return true;
    const UInt32 flags = mReachability->GetFlags();
    return (flags & (kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsConnectionRequired)) ==
           kSCNetworkReachabilityFlagsReachable;
}

bool CSiteIterator::ConfirmNetwork()
{
    if (IsNetworkReachable() || GetCrawlServices().AskOKCancel(kOfflineMessage, kOfflineExplanation))
        return true;
    Stop(true);
    return false;
}

void CSiteIterator::ShowStep(const char* inText)
{
    if (IsClassicGrabber())
        mWindow->SetCaption(FOUR_CHAR_CODE("TASK"), (std::string(" ") + inText).c_str());
    else
        mWindow->SetActivity(inText);
}
