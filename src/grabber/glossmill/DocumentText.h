#pragma once
// The text of a document for the term extractor, in UTF-8: a PDF's page texts
// (poppler), an HTML page's readable text (HTMLText.h), or a plain text file.
// Texts that are not UTF-8 are read as Windows-1252, the usual legacy encoding of
// web pages. Other binary files have no text.

#include <string>
#include <string_view>

enum class EDocumentKind
{
    kPlainText,
    kHTML,
    kPDF,
    kBinary,
};

// Sniffs the kind from the first bytes of the file and its name's extension.
EDocumentKind DocumentKindOf(std::string_view inPath, std::string_view inFirstBytes);
// The text as UTF-8: valid UTF-8 stays as it is (a leading byte-order mark is
// dropped), anything else is Windows-1252.
std::string DecodeDocumentBytes(std::string_view inBytes);
// The document's text; false when the file cannot be read (missing, not a
// regular file, a PDF poppler cannot open). A binary file reads as no text.
bool ReadDocumentText(const std::string& inPath, std::string& outText);

enum class ETextReading
{
    kRead,       // outText holds the text (none for a binary file)
    kUnreadable, // as ReadDocumentText's false
    kPDF,        // a PDF: only ReadPDFText gives its text
};
// ReadDocumentText short of poppler: the same reading of every other kind, for a
// reader that leaves PDFs to the extractor program.
ETextReading ReadDocumentTextExceptPDF(const std::string& inPath, std::string& outText);
