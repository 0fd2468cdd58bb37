#pragma once
// The application's side of the crawl's notice mails: the progress picture as
// JPEG bytes and the sending of a notice as a mail job. CQuillfinApp answers the
// crawl's services with these.

#include "CCrawlServices.h"
#include "MacTypes.h"

#include <vector>

// The progress picture (level, URLs done, URLs on the level) as JPEG bytes; empty
// when it cannot be drawn.
std::vector<unsigned char> RenderCrawlProgressJPEG(SInt32 inLevel, SInt64 inDone, SInt64 inTotal);
// Sends the notice as a "text/html" mail with its picture as "Progress.jpg" (when
// it has one) and returns at once; a failure goes to the program log. False when
// the job could not be started.
bool SendCrawlNotice(const CCrawlNotice& inNotice);
