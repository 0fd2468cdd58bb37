/*
 * Answers a stream of file paths with their term counts, in the order they arrive. RunBatch
 * collects input until a path is complete, counts that file's terms and queues the text from
 * FormatBatchAnswer. Queued answers are written before each read and whenever enough have
 * gathered.
 */
#include "BatchAnswers.h"

#include "DocumentText.h"
#include "PosixIO.h"

#include <cerrno>
#include <unistd.h>

#include <string>

std::string FormatBatchAnswer(const CTermCounter* inTerms)
{
    // Distinct from a readable file without terms, which gives "ok 0".
    if (!inTerms)
        return "fail\n";
    std::string answer = "ok " + std::to_string(inTerms->Count()) + "\n";
    inTerms->ForEachTerm(
        [&](const std::string& inTerm, SInt64 inCount)
        {
            answer += std::to_string(inCount);
            answer += ' ';
            answer += inTerm;
            answer += '\n';
        });
    return answer;
}

int RunBatch(int inInput, int inOutput)
{
    constexpr std::size_t kHeldBytes = 64 * 1024;
    std::string input;   // read, not yet answered
    std::string answers; // not yet written
    const auto flush = [&]
    {
        const bool written = answers.empty() || WriteAll(inOutput, answers.data(), answers.size()) == noErr;
        answers.clear();
        return written;
    };
    for (;;)
    {
        // Each path ends with a zero byte, the one byte a path cannot contain; spaces and line
        // breaks in names pass through.
        const std::size_t end = input.find('\0');
        if (end == std::string::npos)
        {
            // Nothing more to answer until more comes: what is held goes now.
            if (!flush())
                return 1;
            char chunk[16 * 1024];
            ssize_t got = 0;
            do
                got = ::read(inInput, chunk, sizeof chunk);
            while (got < 0 && errno == EINTR);
            // At the end of input the answers are already written; a last path without its zero
            // byte gets none.
            if (got <= 0)
                return 0;
            input.append(chunk, std::size_t(got));
            continue;
        }
        const std::string path = input.substr(0, end);
        input.erase(0, end + 1);
        std::string text;
        if (ReadDocumentText(path, text))
        {
            // A new counter for each file, so counts do not carry over.
            CTermCounter terms;
            terms.AddText(text);
            answers += FormatBatchAnswer(&terms);
        }
        else
            answers += FormatBatchAnswer(nullptr);
        if (answers.size() >= kHeldBytes && !flush())
            return 1;
    }
}
