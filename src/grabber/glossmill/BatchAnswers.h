#pragma once
// The term extractor's batch form: one process answers for many files, so a
// search pays for starting it once instead of once per file. The program that
// starts it writes the files' paths to its standard input, each ended by a NUL;
// for each path, in the same order, the extractor writes one answer to its
// standard output and flushes it:
//
//     ok N\n            then N lines "COUNT TERM\n" (terms never hold a space or
//                       a line end: they are letters, digits, marks and inner
//                       apostrophes)
//     fail\n            the file could not be read
//
// The terms of a file are the same as the one-file form leaves in its
// dictionary: the same reading and counting run for both.

#include "CTermCounter.h"

#include <string>

// The answer for one file's terms (as counted) or for a file that failed.
std::string FormatBatchAnswer(const CTermCounter* inTerms);

// Reads NUL-ended paths from the descriptor inInput until it ends and answers
// each on inOutput. Answers are written when no further path has come yet (so
// the sender has each as soon as it waits for it), or once 64 KB are held: a
// sender that sent several paths gets several answers in one write. Returns 0,
// or 1 when the output could not be written.
int RunBatch(int inInput, int inOutput);
