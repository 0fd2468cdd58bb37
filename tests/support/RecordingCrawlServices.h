#pragma once
// The application's services to the crawl, for tests: installed for the life of
// the object, answering alerts as the test scripts them and keeping what the
// crawl asked for (questions, previews, notices). Timers and pictures are the
// defaults' (none).

#include "CCrawlServices.h"

#include <deque>
#include <string>
#include <vector>

namespace testing_support
{
class RecordingCrawlServices : public CCrawlServices
{
public:
    RecordingCrawlServices() : mPrevious(SetCrawlServices(this)) {}
    ~RecordingCrawlServices() override { SetCrawlServices(mPrevious); }
    RecordingCrawlServices(const RecordingCrawlServices&) = delete;
    RecordingCrawlServices& operator=(const RecordingCrawlServices&) = delete;

    // The answers to the next questions, in order (true: OK); OK when none is left.
    std::deque<bool> mAnswers;
    // "message / explanation" of every question asked.
    std::vector<std::string> mQuestions;
    std::vector<std::string> mPreviewURLs;
    std::vector<CCrawlNotice> mNotices;

    bool QueuePreviewURL(const char* inURL) override
    {
        mPreviewURLs.emplace_back(inURL);
        return true;
    }
    bool AskOKCancel(const char* inMessage, const char* inExplanation) override
    {
        mQuestions.push_back(std::string(inMessage) + " / " + inExplanation);
        if (mAnswers.empty())
            return true;
        const bool answer = mAnswers.front();
        mAnswers.pop_front();
        return answer;
    }
    void SendNotice(const CCrawlNotice& inNotice) override { mNotices.push_back(inNotice); }

private:
    CCrawlServices* mPrevious;
};
} // namespace testing_support
