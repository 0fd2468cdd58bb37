// glossmill: the term extractor the search window and the Quick Look window start
// once per file. Its one argument is the file's path; it counts the terms of the
// file's text (plain text, HTML, PDF) and leaves them as a property-list
// dictionary of term to count in "index-1965.dat" in $TMPDIR (else /tmp). The
// program gives every run a private $TMPDIR of its own.
//
// Exit status: 0 when the dictionary was written (an empty one for a file with no
// text), 1 when the file could not be read or the dictionary not written, 2 for a
// wrong argument list.
//
// `glossmill --batch` answers for many files instead (BatchAnswers.h): paths on
// its standard input, terms on its standard output, until its input ends.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "BatchAnswers.h"
#include "CTermCounter.h"
#include "DocumentText.h"
#include "TermsFile.h"

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--batch")
        return RunBatch(STDIN_FILENO, STDOUT_FILENO);
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: glossmill FILE | glossmill --batch\n");
        return 2;
    }
    const char* base = std::getenv("TMPDIR");
    const std::string folder = base && base[0] == '/' ? base : "/tmp";

    std::string text;
    if (!ReadDocumentText(argv[1], text))
    {
        std::fprintf(stderr, "glossmill: cannot read %s\n", argv[1]);
        return 1;
    }
    CTermCounter terms;
    terms.AddText(text);
    if (!WriteTermsFile(terms, folder))
    {
        std::fprintf(stderr, "glossmill: cannot write the terms into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
