/*
 * Checks the table that leads from a file name's extension to a MIME type, a Mac file type and a
 * creator. One test looks up names in the shared table and goes back from each MIME type to its
 * extensions. The other reads a small file into an empty table, adds the Mac codes and copies one
 * mapping into a map entry. The order of those steps matters, since the file supplies only MIME
 * types and extensions, and the codes come with AddMacCodes.
 */
#include "MimeTypes.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

namespace
{
// A Pascal string starts with its length and need not end in a zero, so the length is passed on:
// the bytes 4, '.', 'h', 't', 'm' give ".htm".
std::string PString(const unsigned char* inPString)
{
    return std::string(reinterpret_cast<const char*>(inPString + 1), inPString[0]);
}
} // namespace

// The system table: /etc/mime.types (Debian's media-types) plus our Mac codes.
TEST(MimeTypes, SystemTableMapsNamesBothWays)
{
    const CMimeTypes& table = CMimeTypes::Shared();
    struct Case
    {
        const char* fileName;
        const char* mimeType;       // null: not mapped
        const char* usualExtension; // the first extension listed for the MIME type
        OSType fileType;
        OSType creator;
    };
    // The names also cover upper case, a leading folder and two dots: archive.tar.gz goes by its
    // last extension, gz. A name without a dot, or with nothing after it, has no mapping.
    const Case cases[] = {
        {"index.html", "text/html", "html", FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("sfri")},
        {"INDEX.HTM", "text/html", "html", FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("sfri")},
        {"photo.jpg", "image/jpeg", "jpeg", FOUR_CHAR_CODE("JPEG"), FOUR_CHAR_CODE("prvw")},
        {"logo.png", "image/png", "png", FOUR_CHAR_CODE("PNGf"), FOUR_CHAR_CODE("prvw")},
        {"site/style.css", "text/css", "css", FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("sfri")},
        {"paper.pdf", "application/pdf", "pdf", FOUR_CHAR_CODE("PDF "), FOUR_CHAR_CODE("prvw")},
        {"notes.txt", "text/plain", "txt", FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("ttxt")},
        {"clip.mov", "video/quicktime", "qt", FOUR_CHAR_CODE("MooV"), FOUR_CHAR_CODE("TVOD")},
        {"archive.tar.gz", "application/gzip", "gz", FOUR_CHAR_CODE("Gzip"), FOUR_CHAR_CODE("SITx")},
        // Only our own table knows this one.
        {"Home.webloc", "application/x-webloc", "webloc", FOUR_CHAR_CODE("ilht"), FOUR_CHAR_CODE("MACS")},
        {"README", nullptr, nullptr, 0, 0},
        {"trailing.", nullptr, nullptr, 0, 0},
        {"file.nosuchextension", nullptr, nullptr, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fileName);
        const CMimeTypes::Mapping* mapping = table.FindFileName(c.fileName);
        if (!c.mimeType)
        {
            EXPECT_EQ(mapping, nullptr);
            continue;
        }
        ASSERT_NE(mapping, nullptr);
        EXPECT_EQ(mapping->mMIMEType, c.mimeType);
        EXPECT_EQ(mapping->mFileType, c.fileType);
        EXPECT_EQ(mapping->mCreator, c.creator);
        const auto extensions = table.ExtensionsForMIMEType(c.mimeType);
        // Stops the test here, because front() on an empty list is undefined.
        ASSERT_FALSE(extensions.empty());
        EXPECT_EQ(extensions.front(), c.usualExtension);
        // The name's own extension is among those of its type.
        std::string extension = std::string(c.fileName).substr(std::string(c.fileName).rfind('.') + 1);
        // The list is searched for the lower-case form, so INDEX.HTM is sought as htm. The cast
        // keeps negative char values away from tolower, which does not accept them.
        for (char& ch : extension)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_NE(std::find(extensions.begin(), extensions.end(), extension), extensions.end());
    }
    EXPECT_TRUE(table.ExtensionsForMIMEType("application/x-no-such-type").empty());
    EXPECT_EQ(table.ExtensionsForMIMEType("TEXT/HTML").front(), "html");
}

TEST(MimeTypes, ReadsFileFirstMappingWinsAndCommentsAreSkipped)
{
    testing_support::Sandbox sandbox;
    const auto path = sandbox.Root() / "mime.types";
    // The unnamed stream is closed at the end of this statement, so the text is in the file before
    // the table reads it. The lines hold a repeated extension, mixed case, a carriage return, a
    // blank line and a type without extensions.
    std::ofstream(path) << "# comment line\n"
                           "Text/HTML\thtml HTM # trailing comment\r\n"
                           "application/x-other html other\n"
                           "   \n"
                           "image/none\n"
                           "image/jpeg jpg\n";
    CMimeTypes table;
    ASSERT_TRUE(table.ReadMimeTypesFile(path.c_str()));
    EXPECT_FALSE(table.ReadMimeTypesFile((sandbox.Root() / "missing").c_str()));
    // The second listing of html adds nothing, and neither does image/none, which lists no
    // extension.
    ASSERT_EQ(table.Mappings().size(), 4u); // html, htm, other, jpg
    EXPECT_EQ(table.FindExtension("HTML")->mMIMEType, "text/html");
    EXPECT_EQ(table.FindExtension("htm")->mMIMEType, "text/html");
    EXPECT_EQ(table.FindExtension("other")->mMIMEType, "application/x-other");
    EXPECT_EQ(table.FindExtension("comment"), nullptr);
    // The file carries no Mac codes, so the type stays 0 until AddMacCodes fills it in.
    EXPECT_EQ(table.FindExtension("jpg")->mFileType, 0u);

    table.AddMacCodes();
    EXPECT_EQ(table.FindExtension("jpg")->mFileType, FOUR_CHAR_CODE("JPEG"));
    // A code-table extension the file did not list gets the table's MIME type.
    EXPECT_EQ(table.FindExtension("png")->mMIMEType, "image/png");

    ICMapEntry entry;
    CMimeTypes::FillMapEntry(*table.FindExtension("htm"), entry);
    // The entry's extension includes the dot, though the table is searched without it.
    EXPECT_EQ(PString(entry.extension), ".htm");
    EXPECT_EQ(PString(entry.MIMEType), "text/html");
    EXPECT_EQ(entry.fileType, FOUR_CHAR_CODE("TEXT"));
    EXPECT_EQ(entry.fileCreator, FOUR_CHAR_CODE("sfri"));
}
