#include "BatchAnswers.h"

#include "DocumentText.h"

#include <string>

std::string FormatBatchAnswer(const CTermCounter* inTerms)
{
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

int RunBatch(std::FILE* inInput, std::FILE* inOutput)
{
    std::string path;
    for (int c = std::getc(inInput); c != EOF; c = std::getc(inInput))
    {
        if (c != '\0')
        {
            path += char(c);
            continue;
        }
        std::string text;
        std::string answer;
        if (ReadDocumentText(path, text))
        {
            CTermCounter terms;
            terms.AddText(text);
            answer = FormatBatchAnswer(&terms);
        }
        else
            answer = FormatBatchAnswer(nullptr);
        if (std::fwrite(answer.data(), 1, answer.size(), inOutput) != answer.size() ||
            std::fflush(inOutput) != 0)
            return 1;
        path.clear();
    }
    return 0;
}
