#include "LaunchServices.h"

#include "CInternetConfig.h"
#include "ExtendedAttributes.h"
#include "MimeTypes.h"
#include "ScopedAppGlobals.h"
#include "TestSupport.h"
#include "XdgOpenStandIn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
// Byte 0 holds the length and the text follows without a terminator, so the length has to be
// passed to the string explicitly.
std::string PText(const unsigned char* inText)
{
    return std::string(reinterpret_cast<const char*>(inText + 1), inText[0]);
}

// Text beyond 255 characters is cut, since the length must fit in one byte; 300 characters are
// stored as 255. Copying by the stored length keeps the write inside the 256 bytes of a Str255.
void SetPText(Str255 outText, const std::string& inText)
{
    outText[0] = static_cast<unsigned char>(std::min<std::size_t>(inText.size(), 255));
    std::memcpy(outText + 1, inText.data(), outText[0]);
}

// The desktop's default applications and application folders all inside the
// sandbox, so the machine's own settings do not leak in.
class DesktopFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"XDG_CONFIG_DIRS", "XDG_DATA_DIRS"})
        {
            const char* value = std::getenv(name);
            mSaved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::setenv(name, (mSandbox.Root() / "system").c_str(), 1);
        }
    }
    void TearDown() override
    {
        // A variable that was not set before is removed again rather than left behind as an empty
        // one.
        for (const auto& [name, value] : mSaved)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }
    // Appends a section header with every entry, so two calls leave two sections of the same name
    // and both have to be honoured by the reader. The .config folder must already exist: the
    // stream does not create folders, and a failed open goes unnoticed here.
    void SetDefault(const std::string& inKey, const std::string& inEntry)
    {
        std::ofstream(mSandbox.Home() / ".config/mimeapps.list", std::ios::app)
            << "[Default Applications]\n"
            << inKey << "=" << inEntry << ";\n";
    }

    // Constructed before SetUp and destroyed after TearDown, so the folder is there for as long as
    // the variables point into it.
    testing_support::Sandbox mSandbox;
    // An empty optional marks a variable that was not set.
    std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

using InternetConfigTest = DesktopFixture;
using HelperTest = DesktopFixture;

ICMapEntry Entry(const char* inExtension, const char* inMIME, OSType inType, OSType inCreator)
{
    ICMapEntry entry;
    entry.fileType = inType;
    entry.fileCreator = inCreator;
    SetPText(entry.extension, inExtension);
    SetPText(entry.MIMEType, inMIME);
    return entry;
}
} // namespace

TEST_F(InternetConfigTest, NothingWorksBeforeStart)
{
    CInternetConfig connection;
    // In place before the first call, so that a URL launched too early would be recorded and
    // caught by the WasRun check.
    testing_support::XdgOpenStandIn xdgOpen(mSandbox.Root());
    Str255 text;
    SetPText(text, "http://127.0.0.1/");
    ICMapEntry entry;
    char buffer[260];
    FSSpec application;
    EXPECT_EQ(connection.LaunchURL(text), -1);
    EXPECT_EQ(connection.MapFilenameCString("a.html", entry), -1);
    EXPECT_EQ(connection.BeginMappings(), -1);
    EXPECT_FALSE(connection.NextMapping(entry));
    EXPECT_EQ(connection.EndMappings(), -1);
    EXPECT_EQ(connection.GetPreferenceData(text, buffer), -1);
    EXPECT_EQ(connection.EditPreferences(text), -1);
    EXPECT_EQ(connection.FindPreferredApplication(text, application), -1);
    EXPECT_FALSE(xdgOpen.WasRun());

    ASSERT_EQ(connection.Start(), noErr);
    EXPECT_EQ(connection.EndMappings(), -1); // no BeginMappings yet
    EXPECT_EQ(connection.LaunchURL(text), noErr);
    EXPECT_EQ(xdgOpen.WaitForArguments(), (std::vector<std::string>{"1", "http://127.0.0.1/"}));
}

TEST_F(InternetConfigTest, ReadsEveryMappingAndRestarts)
{
    CInternetConfig connection;
    ASSERT_EQ(connection.Start(), noErr);
    ASSERT_EQ(connection.BeginMappings(), noErr);
    ICMapEntry entry, first;
    std::size_t count = 0;
    bool sawHTML = false;
    while (connection.NextMapping(entry))
    {
        // Keeps the first mapping, to compare with the one returned after the restart.
        if (count++ == 0)
            first = entry;
        if (PText(entry.extension) == ".html")
            sawHTML = PText(entry.MIMEType) == "text/html" && entry.fileType == FOUR_CHAR_CODE("TEXT");
    }
    EXPECT_EQ(count, CMimeTypes::Shared().Mappings().size());
    EXPECT_TRUE(sawHTML);
    EXPECT_EQ(connection.EndMappings(), noErr);
    ASSERT_EQ(connection.BeginMappings(), noErr);
    ASSERT_TRUE(connection.NextMapping(entry));
    // After EndMappings a new BeginMappings goes back to the first mapping and does not continue
    // from the end.
    EXPECT_EQ(PText(entry.extension), PText(first.extension));
}

TEST_F(InternetConfigTest, MapsNamesBothWays)
{
    CFixedString256 mime("unchanged");
    // The extension is matched without regard to case here, unlike the keys of CExtensionMap
    // further down.
    EXPECT_EQ(GetMIMETypeForFileName("photo.JPG", mime), noErr);
    EXPECT_STREQ(mime.c_str(), "image/jpeg");
    // A name without an extension is an error and leaves the output alone, so the type from the
    // previous call is still there.
    EXPECT_EQ(GetMIMETypeForFileName("README", mime), icPrefNotFoundErr);
    EXPECT_STREQ(mime.c_str(), "image/jpeg");
    OSType type = 0, creator = 0;
    EXPECT_EQ(GetTypeCreatorForFileName("logo.gif", type, creator), noErr);
    EXPECT_EQ(type, FOUR_CHAR_CODE("GIFf"));
    EXPECT_EQ(creator, FOUR_CHAR_CODE("prvw"));

    CFixedStringList extensions;
    // The MIME type is also matched without regard to case, and the collected extensions include
    // their dot.
    CollectExtensionsForMIMEType("IMAGE/JPEG", extensions);
    EXPECT_TRUE(extensions.Contains(".jpg"));
    EXPECT_TRUE(extensions.Contains(".jpeg"));
    EXPECT_FALSE(extensions.Contains(".png"));

    // Only the first 255 characters of a long name are mapped.
    CInternetConfig connection;
    ASSERT_EQ(connection.Start(), noErr);
    ICMapEntry entry;
    // 251 letters and ".png" make exactly 255 characters, so the cut removes only the 45 trailing
    // letters and the extension survives. In the second name 296 letters come first, so the cut
    // leaves letters alone and no mapping is found.
    const std::string cutToPNG = std::string(251, 'a') + ".png" + std::string(45, 'x');
    EXPECT_EQ(connection.MapFilenameCString(cutToPNG.c_str(), entry), noErr);
    EXPECT_EQ(PText(entry.MIMEType), "image/png");
    EXPECT_EQ(connection.MapFilenameCString((std::string(296, 'a') + ".png").c_str(), entry),
              icPrefNotFoundErr);
}

TEST_F(HelperTest, SchemeHelpersComeFromTheDesktopDefaults)
{
    CFixedString256 name;
    EXPECT_EQ(GetHTTPHelperCreator(name), 0u);
    EXPECT_STREQ(name.c_str(), ""); // unchanged
    EXPECT_EQ(GetHTTPHelperCreatorOnly(), 0u);
    EXPECT_FALSE(HasApplicationForURL("magnet:?xt=urn:x"));

    SetDefault("x-scheme-handler/http", "firefox-esr.desktop");
    SetDefault("x-scheme-handler/magnet", "torrent.desktop");
    EXPECT_EQ(GetHTTPHelperCreator(name), FOUR_CHAR_CODE("MOZB"));
    EXPECT_STREQ(name.c_str(), "firefox-esr");
    EXPECT_EQ(GetSchemeHelperCreator("magnet", name), FOUR_CHAR_CODE("????"));
    EXPECT_STREQ(name.c_str(), "torrent");
    EXPECT_TRUE(HasApplicationForURL("MAGNET:?xt=urn:x"));
    EXPECT_FALSE(HasApplicationForURL("nosuchscheme:x"));
    // Text without a colon has no scheme to look up.
    EXPECT_FALSE(HasApplicationForURL("no scheme"));

    CInternetConfig connection;
    ASSERT_EQ(connection.Start(), noErr);
    Str255 key;
    MakeHelperKey("http", key);
    // The byte 0xA5 separates the prefix from the scheme. The literal works because "h" is not a
    // hexadecimal digit; a scheme beginning with a to f would be read as part of the escape.
    EXPECT_EQ(PText(key), "Helper\xA5http");
    FSSpec application{"kept", "kept"};
    // Being named as the default is not enough: the desktop entry itself must exist in an
    // applications folder. Once the file is there, its bare header line is enough.
    EXPECT_EQ(connection.FindPreferredApplication(key, application), -1); // no desktop entry yet
    fs::create_directories(mSandbox.Home() / ".local/share/applications");
    std::ofstream(mSandbox.Home() / ".local/share/applications/firefox-esr.desktop") << "[Desktop Entry]\n";
    EXPECT_EQ(connection.FindPreferredApplication(key, application), noErr);
    EXPECT_EQ(application.mName, "firefox-esr.desktop");

    Str255 folderKey;
    SetPText(folderKey, "DownloadFolder");
    unsigned char folder[256];
    EXPECT_EQ(connection.GetPreferenceText(folderKey, folder), noErr);
    EXPECT_EQ(PText(folder), (mSandbox.Home() / "Downloads").string());
    FSRef downloads;
    EXPECT_EQ(GetICDownloadFolder(downloads), noErr);
    EXPECT_TRUE(fs::is_directory(downloads.mPath));
}

// The settings object's extension map, as the start-up routine fills it.
TEST(ExtensionMap, MIMETypesForFilesAndCodes)
{
    testing_support::ScopedAppGlobals globals;
    CExtensionMap& map = globals->mExtensionMap;
    map.Clear(); // the settings object comes with the system's mappings: these cases use their own
    // Three entries share the type "TEXT" so that a lookup by type alone has several candidates,
    // and the last has an empty MIME type. The temporary list lives until the loop ends, so the
    // references into it stay valid.
    for (const ICMapEntry& entry :
         {Entry(".html", "text/html", FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("sfri")),
          Entry(".txt", "text/plain", FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("ttxt")),
          Entry(".css", "text/css", FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("MOSS")),
          Entry(".gif", "", FOUR_CHAR_CODE("GIFf"), FOUR_CHAR_CODE("prvw"))})
        map.AddIfAbsent(CFixedString256(PText(entry.extension).c_str()), entry);

    CFixedString256 mime("unchanged");
    EXPECT_TRUE(GetMIMETypeForFile(FSRef{"/site/page.html"}, mime));
    EXPECT_STREQ(mime.c_str(), "text/html");
    mime = "unchanged";
    EXPECT_FALSE(GetMIMETypeForFile(FSRef{"/site/page.HTML"}, mime)); // keys are case-sensitive
    EXPECT_FALSE(GetMIMETypeForFile(FSRef{"/site/README"}, mime));
    EXPECT_STREQ(mime.c_str(), "unchanged");

    // The first entry of type and creator wins; without one, the last of the type.
    EXPECT_TRUE(GetMIMETypeForTypeCreator(FOUR_CHAR_CODE("ttxt"), FOUR_CHAR_CODE("TEXT"), mime));
    EXPECT_STREQ(mime.c_str(), "text/plain");
    // No entry has this creator, so the result is false, yet the output is still set from the
    // type. "Last" means the order of adding: sorted by key, ".txt" would come last and give
    // text/plain.
    EXPECT_FALSE(GetMIMETypeForTypeCreator(FOUR_CHAR_CODE("none"), FOUR_CHAR_CODE("TEXT"), mime));
    EXPECT_STREQ(mime.c_str(), "text/css");
    mime = "unchanged";
    EXPECT_FALSE(
        GetMIMETypeForTypeCreator(FOUR_CHAR_CODE("prvw"), FOUR_CHAR_CODE("GIFf"), mime)); // empty MIME
    EXPECT_STREQ(mime.c_str(), "unchanged");

    testing_support::Sandbox sandbox;
    const fs::path file = sandbox.Root() / "saved";
    std::ofstream(file) << "x";
    // Not every file system accepts user attributes; where setting one fails, this part does not
    // run.
    if (SetUserAttribute(file, kFileTypeAttribute, "TEXT") == noErr)
    {
        SetUserAttribute(file, kFileCreatorAttribute, "sfri");
        OSType type = 0, creator = 0;
        // The name has no extension, so the type can come only from the stored codes, which match
        // the ".html" entry. Creator comes before type in this call but after it in
        // GetTypeCreatorForFileName, and since both are OSType a swap would still compile.
        EXPECT_TRUE(GetMIMETypeForFSSpec(FSSpec{sandbox.Root().string(), "saved"}, mime, creator, type));
        EXPECT_EQ(type, FOUR_CHAR_CODE("TEXT"));
        EXPECT_EQ(creator, FOUR_CHAR_CODE("sfri"));
        EXPECT_STREQ(mime.c_str(), "text/html");
    }
}

TEST(LaunchServices, ExtensionsAndOpening)
{
    testing_support::Sandbox sandbox;
    struct Case
    {
        const char* name;
        const char* extension; // null: none
    };
    // Only the text after the last dot counts. A leading dot starts a hidden name and a trailing
    // dot has nothing after it, so neither gives an extension.
    for (const Case& c : {Case{"archive.tar.gz", "gz"}, Case{".profile", nullptr}, Case{"noext", nullptr},
                          Case{"trailing.", nullptr}, Case{"Caf\xC3\xA9.html", "html"}})
    {
        SCOPED_TRACE(c.name);
        const fs::path file = sandbox.Root() / c.name;
        std::ofstream(file) << "x";
        CFRef<CFStringRef> extension(CopyFileExtension(FSRef{file.string()}));
        if (!c.extension)
            EXPECT_FALSE(extension);
        else
            EXPECT_EQ(extension ? static_cast<const CFString*>(extension.Get())->UTF8() : "", c.extension);
    }
    // The name ends in ".txt", but the file must exist for an extension to be returned.
    EXPECT_FALSE(CFRef<CFStringRef>(CopyFileExtension(FSRef{(sandbox.Root() / "missing.txt").string()})));

    testing_support::XdgOpenStandIn xdgOpen(sandbox.Root());
    // A missing file gives noErr as well, so the status does not tell a caller whether the file
    // was there.
    EXPECT_EQ(OpenWithLaunchServices(FSRef{(sandbox.Root() / "missing.html").string()}), noErr);
    EXPECT_EQ(OpenWithLaunchServices(FSRef{(sandbox.Root() / "noext").string()}), noErr);
    EXPECT_EQ(xdgOpen.WaitForArguments().at(1), (sandbox.Root() / "noext").string());
    EXPECT_TRUE(HasApplicationForURL("https://127.0.0.1/"));
}
