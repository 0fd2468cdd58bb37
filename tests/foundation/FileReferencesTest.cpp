/*
 * Runs the file reference functions and CFile against real files and checks both the returned
 * error and what is left on disk. Each test gets a fresh fixture with its own folder below a
 * sandbox root, and an FSRef to that folder is the starting point for most calls. Results come
 * back through out parameters, so the tests often preload these to show whether a failed call
 * changed them. Text crosses two encodings: C string names are mostly MacRoman, while paths on
 * disk are UTF-8. Several tests reuse a reference from an earlier step, so the order of statements
 * within a test matters.
 */
#include "FileReferences.h"
#include "CFile.h"
#include "CoreFoundation.h"
#include "ExtendedAttributes.h"
#include "LException.h"
#include "TestSupport.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// True for prefix + a version 4 UUID in upper case + suffix.
bool IsUniqueName(const std::string& inName, const std::string& inPrefix, const std::string& inSuffix)
{
    // The exact length is checked first, so substr below stays in range and nothing extra can sit
    // between the UUID and the suffix. With "index - " and ".html" the name must have 8 + 36 + 5 =
    // 49 characters.
    if (inName.size() != inPrefix.size() + 36 + inSuffix.size() || !inName.starts_with(inPrefix) ||
        !inName.ends_with(inSuffix))
        return false;
    const std::string uuid = inName.substr(inPrefix.size(), 36);
    for (std::size_t i = 0; i < uuid.size(); ++i)
    {
        // Dashes at these offsets split the 36 characters into groups of 8, 4, 4, 4 and 12.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // isxdigit also accepts a to f, so islower is needed to insist on upper case. It runs only
        // after isxdigit has passed, when the character is known to be plain ASCII; the cast
        // guards isxdigit itself against negative char values.
        if (dash ? uuid[i] != '-'
                 : !std::isxdigit(static_cast<unsigned char>(uuid[i])) || std::islower(uuid[i]))
            return false;
    }
    // Offset 14 is the first digit of the third group, which holds the UUID version.
    return uuid[14] == '4';
}

void WriteText(const fs::path& inPath, const std::string& inText)
{
    // The stream is a temporary that is destroyed at the end of this statement, so the text is
    // flushed and the file closed before the caller looks at it. An existing file is truncated
    // first.
    std::ofstream(inPath, std::ios::binary) << inText;
}

std::string ReadText(const fs::path& inPath)
{
    // A file that cannot be opened reads as an empty string, so a comparison with non-empty text
    // also proves that the file exists.
    std::ifstream file(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string CFText(CFStringRef inText)
{
    // A null string becomes visible text, so a failed copy shows up as a failed comparison instead
    // of a crash.
    return inText ? inText->UTF8() : "(null)";
}

class FileReferences : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use mFolder
    // without checking it again.
    void SetUp() override
    {
        mFolderPath = mSandbox.Root() / "folder";
        fs::create_directories(mFolderPath);
        ASSERT_EQ(FSPathMakeRef(mFolderPath.string(), mFolder), noErr);
    }

    // Makes a reference to an item that must already exist. The check is EXPECT because ASSERT
    // returns without a value and cannot be used in a function that returns one; after a failure
    // the test carries on with the reference as it is.
    FSRef Ref(const fs::path& inPath)
    {
        FSRef ref;
        EXPECT_EQ(FSPathMakeRef(inPath.string(), ref), noErr) << inPath;
        return ref;
    }

    // Declared first, so it is built before the members that depend on its root and destroyed
    // after them.
    testing_support::Sandbox mSandbox;
    fs::path mFolderPath;
    FSRef mFolder;
};
} // namespace

TEST_F(FileReferences, CreateFileNamedMakesUniqueNamesThatKeepExtensionAndUUID)
{
    WriteText(mFolderPath / "index.html", "old");
    FSRef made;
    // The name is both input and output: CreateFileNamed writes the name it really used back into
    // it. With false as last argument an existing file of that name is accepted, with true a taken
    // name is replaced by a unique one.
    CFixedString256 name("index.html");
    ASSERT_EQ(CreateFileNamed(mFolder, name, made, false), noErr);
    EXPECT_EQ(made.mPath, (mFolderPath / "index.html").string()); // the existing file, untouched
    EXPECT_EQ(ReadText(mFolderPath / "index.html"), "old");
    EXPECT_STREQ(name, "index.html");

    // Long stems are cut so that the whole name fits in 255 bytes on disk. For 240 letters and
    // ".html" that leaves 211 + 3 + 36 + 5 = 255. For the 0x8E name the count is made in UTF-8,
    // giving 106 * 2 + 3 + 36 + 4 = 255, although the MacRoman name has only 149 characters. A
    // name that starts with its only dot counts as all extension, so its stem is empty.
    struct Case
    {
        std::string taken;
        std::string prefix, suffix; // of the unique name, around the UUID
    } cases[] = {
        {"index.html", "index - ", ".html"},
        {"README", "README - ", ""},
        {".profile", " - ", ".profile"},
        {std::string(240, 'b') + ".html", std::string(211, 'b') + " - ", ".html"},
        // Each 0x8E takes two bytes on disk.
        {std::string(120, '\x8E') + ".txt", std::string(106, '\x8E') + " - ", ".txt"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.taken.substr(0, 20));
        CFixedString256 taken(c.taken.c_str());
        FSRef existing;
        // Makes sure the name is taken before a unique one is requested; for "index.html" this
        // finds the file written above.
        ASSERT_EQ(CreateFileNamed(mFolder, taken, existing, false), noErr);
        ASSERT_EQ(CreateFileNamed(mFolder, taken, made, true), noErr);
        EXPECT_TRUE(IsUniqueName(taken.c_str(), c.prefix, c.suffix)) << taken.c_str();
        EXPECT_NE(made, existing);
        // The limit applies to the UTF-8 name in the path, not to the shorter MacRoman text in
        // taken, so the size is measured here.
        const std::string onDisk(LastPathComponent(made.mPath));
        EXPECT_LE(onDisk.size(), 255u);
        EXPECT_TRUE(fs::is_regular_file(made.mPath));
        EXPECT_EQ(fs::file_size(made.mPath), 0u);
    }
}

TEST_F(FileReferences, UniqueNamesOfCoreFoundationNames)
{
    // Only the last dot starts the extension, so "archive.tar.gz" keeps "archive.tar" in front of
    // the UUID. For ".profile" the Core Foundation functions put the UUID first without the " - "
    // that CreateFileNamed adds.
    struct Case
    {
        const char* name;
        std::string prefix, suffix;
    } cases[] = {
        {"archive.tar.gz", "archive.tar - ", ".gz"},
        {"photo.jpg", "photo - ", ".jpg"},
        {".profile", "", ".profile"},
        {"notes", "notes - ", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFRef<CFStringRef> name(
            CFStringCreateWithCString(kCFAllocatorDefault, c.name, kCFStringEncodingUTF8));
        // UniqueNameInFolder only proposes a name and creates nothing, so the same call gives the
        // plain name here and a UUID name once the file has been made. CFRef holds each returned
        // string.
        CFRef<CFMutableStringRef> free(UniqueNameInFolder(mFolder, name));
        EXPECT_EQ(CFText(free), c.name); // nothing of that name yet
        FSRef made;
        ASSERT_EQ(CreateFileNamedCF(mFolder, name, made, false), noErr);
        CFRef<CFMutableStringRef> unique(UniqueNameInFolder(mFolder, name));
        EXPECT_TRUE(IsUniqueName(CFText(unique), c.prefix, c.suffix)) << CFText(unique);
        FSRef second;
        // The name passed in is not changed by this variant, so the unique name has to be read
        // from the path of the new reference.
        ASSERT_EQ(CreateFileNamedCF(mFolder, name, second, true), noErr);
        EXPECT_NE(second, made);
        EXPECT_TRUE(IsUniqueName(std::string(LastPathComponent(second.mPath)), c.prefix, c.suffix));
    }
    FSRef none;
    EXPECT_EQ(CreateFileNamedCF(mFolder, nullptr, none, false), fnfErr);
    // The C string is read as MacRoman, where 0x8E is an e with acute accent, and comes back as
    // the UTF-8 bytes C3 A9. No such file exists, so no UUID is added.
    CFRef<CFMutableStringRef> fromText(MakeUniqueNameCF(mFolder, "caf\x8E.txt"));
    EXPECT_EQ(CFText(fromText), "caf\xC3\xA9.txt");
}

TEST_F(FileReferences, RefusesChildNamesThatLeaveTheFolder)
{
    // This folder really exists, so "../outside" would lead to a valid item if the lookup followed
    // it instead of refusing the name.
    fs::create_directories(mSandbox.Root() / "outside");
    // One byte more than the 255 that a name may have.
    const std::string longName(256, 'n');
    // The name with the zero byte is built with an explicit length of 3, since the literal alone
    // would end after "a".
    struct Case
    {
        std::string name;
        OSErr expected;
    } cases[] = {
        {"", bdNamErr},
        {".", bdNamErr},
        {"..", bdNamErr},
        {"a/b", bdNamErr},
        {"../outside", bdNamErr},
        {std::string("a\0b", 3), bdNamErr},
        {longName, errFSNameTooLong},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FSRef ref;
        EXPECT_EQ(LookupChildRef(mFolder, c.name, ref), c.expected);
        EXPECT_FALSE(ref.IsValid());
        // Copying each byte into one UTF-16 unit is correct only because the names here are ASCII.
        // Passing the length along with the characters keeps the embedded zero in the CFString.
        std::u16string chars(c.name.begin(), c.name.end());
        CFRef<CFStringRef> name(
            CFStringCreateWithCharacters(kCFAllocatorDefault, chars.data(), CFIndex(chars.size())));
        EXPECT_EQ(LookupChildRefCF(mFolder, name, ref), c.expected);
        EXPECT_EQ(CreateSubfolderCF(mFolder, name, ref), c.expected);
        EXPECT_EQ(CreateFileCF(mFolder, name, ref), c.expected);
        // A C string would end at the zero byte and arrive as the valid name "a", so that case is
        // left to the calls that carry a length.
        if (c.name.find('\0') == std::string::npos)
        {
            EXPECT_FALSE(GetChildRef(mFolder, c.name.c_str(), ref));
            EXPECT_EQ(CreateSubfolder(mFolder, c.name.c_str(), ref), c.expected);
        }
    }
    FSRef victim;
    CFixedString256 victimName("victim");
    ASSERT_EQ(CreateFileNamed(mFolder, victimName, victim, false), noErr);
    // Renaming applies the same name rules, so a rename cannot be used to move an item out of its
    // folder.
    EXPECT_EQ(RenameItem(victim, "../escaped"), bdNamErr);
    EXPECT_EQ(RenameItem(victim, ".."), bdNamErr);
    EXPECT_TRUE(fs::exists(mFolderPath / "victim"));
    // Counts the entries left in the neighbouring folder; zero shows that none of the refused
    // calls created anything there.
    EXPECT_EQ(std::distance(fs::directory_iterator(mSandbox.Root() / "outside"), fs::directory_iterator()),
              0);
}

TEST_F(FileReferences, LookupsTellFoundMissingAndErrorApart)
{
    WriteText(mFolderPath / "present", "x");
    FSRef ref;
    EXPECT_EQ(LookupChildRef(mFolder, "present", ref), noErr);
    EXPECT_EQ(ref.mPath, (mFolderPath / "present").string());
    // Starts out invalid and stays so, which shows that a lookup that finds nothing does not fill
    // in its result.
    FSRef untouched;
    // fnfErr means that the folder is there but the child is not. dirNFErr, expected below, means
    // that the folder itself is missing or is a file.
    EXPECT_EQ(LookupChildRef(mFolder, "absent", untouched), fnfErr);
    EXPECT_FALSE(untouched.IsValid());
    EXPECT_EQ(LookupChildRef(ref, "child", untouched), dirNFErr); // "present" is a file
    FSRef gone = Ref(mFolderPath / "present");
    fs::remove(mFolderPath / "present");
    // An FSRef can be built straight from a path without any check that the item exists, which is
    // how these tests make references to missing items.
    EXPECT_EQ(LookupChildRef(FSRef{(mFolderPath / "nowhere").string()}, "child", untouched), dirNFErr);

    FSRef made;
    EXPECT_EQ(CreateSubfolder(mFolder, "sub", made), noErr);
    EXPECT_TRUE(fs::is_directory(mFolderPath / "sub"));
    // Asking for a folder that already exists succeeds; only an item of another kind under that
    // name is an error.
    EXPECT_EQ(CreateSubfolder(mFolder, "sub", made), noErr); // found
    WriteText(mFolderPath / "file", "");
    EXPECT_EQ(CreateSubfolder(mFolder, "file", made), errFSNotAFolder);
    EXPECT_EQ(CreateFileNamedCF(FSRef{(mFolderPath / "nowhere").string()}, CFSTR("x"), made, false),
              dirNFErr);
}

TEST_F(FileReferences, NamesParentsAndDescriptors)
{
    WriteText(mFolderPath / "caf\xC3\xA9.txt", "");
    WriteText(mFolderPath / "\xE4\xB8\xAD.txt", "");
    // Receives the name of each lookup in turn. The failed lookup further down must leave the last
    // good name in place.
    CFixedString256 name("unchanged");
    ASSERT_EQ(GetItemName(Ref(mFolderPath / "caf\xC3\xA9.txt"), name), noErr);
    EXPECT_STREQ(name, "caf\x8E.txt");
    ASSERT_EQ(GetItemName(Ref(mFolderPath / "\xE4\xB8\xAD.txt"), name), noErr);
    EXPECT_STREQ(name, "\xE4\xB8\xAD.txt"); // MacRoman has no such letter: UTF-8 kept
    FSRef found;
    // The name now holds UTF-8 bytes, yet the lookup accepts it just as it accepts the MacRoman
    // name on the next line. That next call also leaves found at the accented file, which the rest
    // of the test relies on.
    EXPECT_TRUE(GetChildRef(mFolder, name, found)); // and it finds the file again
    EXPECT_TRUE(GetChildRef(mFolder, "caf\x8E.txt", found));
    EXPECT_EQ(GetItemName(FSRef{(mFolderPath / "missing").string()}, name), fnfErr);
    EXPECT_STREQ(name, "\xE4\xB8\xAD.txt");

    CFRef<CFStringRef> cfName(CopyItemNameCF(found));
    EXPECT_EQ(CFText(cfName), "caf\xC3\xA9.txt");
    EXPECT_EQ(CopyItemNameCF(FSRef{(mFolderPath / "missing").string()}), nullptr);

    FSRef parent;
    ASSERT_TRUE(GetParentRef(found, parent));
    EXPECT_EQ(parent, mFolder);
    // The root has no parent: the call still succeeds and reports this by clearing the reference,
    // which held the folder until now.
    ASSERT_TRUE(GetParentRef(FSRef{"/"}, parent));
    EXPECT_FALSE(parent.IsValid());
    FSSpec fileSpec;
    ASSERT_EQ(GetFSSpec(found, fileSpec), noErr);
    EXPECT_EQ(fileSpec.mParent, mFolderPath.string());
    EXPECT_EQ(fileSpec.mName, "caf\xC3\xA9.txt");

    // A Pascal string keeps its length in byte 0 and its text from byte 1, without a terminator,
    // so the std::string is built from pointer and length.
    Str255 path;
    ASSERT_EQ(GetPathAsPString(found, path), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(path + 1), path[0]), found.mPath);

    FSRef fromDesc;
    // The same file is named in two ways: a file URL carries percent-encoded UTF-8, while typeChar
    // text is a MacRoman path. Both must resolve to the reference found above.
    ASSERT_EQ(GetFSRefFromDesc(fromDesc, {typeFileURL, "file://" + mFolderPath.string() + "/caf%C3%A9.txt"}),
              noErr);
    EXPECT_EQ(fromDesc, found);
    ASSERT_EQ(GetFSRefFromDesc(fromDesc, {typeChar, mFolderPath.string() + "/caf\x8E.txt"}), noErr);
    EXPECT_EQ(fromDesc, found);
    // A descriptor type that cannot stand for a file is a coercion failure, kept apart from a
    // usable type whose path is missing.
    EXPECT_EQ(GetFSRefFromDesc(fromDesc, {FOUR_CHAR_CODE("long"), "1"}), errAECoercionFail);
    EXPECT_EQ(GetFSRefFromDesc(fromDesc, {typeFSRef, mFolderPath.string() + "/none"}), fnfErr);
}

TEST_F(FileReferences, CommentsLiveInExtendedAttributes)
{
    FSRef file;
    CFixedString256 name("page.html");
    ASSERT_EQ(CreateFileNamed(mFolder, name, file, false), noErr);

    CFixedString256 comment("as it was");
    EXPECT_EQ(GetFinderComment(file, comment), noErr);
    EXPECT_STREQ(comment, "as it was"); // no comment: unchanged

    ASSERT_EQ(SetFinderComment(file, "http://example.com/caf\x8E"), noErr);
    // getxattr adds no terminator, so the buffer is zeroed and one byte is held back from the
    // reads that are then used as a C string.
    char raw[64] = {};
    ASSERT_GT(::getxattr(file.mPath.c_str(), "user.xdg.comment", raw, sizeof raw - 1), 0);
    // The comment is passed in as MacRoman but stored as UTF-8, so 0x8E becomes C3 A9 in the
    // attribute; reading it back converts it again.
    EXPECT_STREQ(raw, "http://example.com/caf\xC3\xA9");
    ASSERT_EQ(GetFinderComment(file, comment), noErr);
    EXPECT_STREQ(comment, "http://example.com/caf\x8E");

    // 19 + 400 = 419 characters, more than a CFixedString256 can hold. That overload must fail and
    // keep the old text, while the CURLString overload returns the whole comment.
    const std::string longURL = "http://example.com/" + std::string(400, 'p');
    ASSERT_EQ(SetFinderComment(file, longURL.c_str()), noErr);
    EXPECT_EQ(GetFinderComment(file, comment), errAECoercionFail); // never cut
    EXPECT_STREQ(comment, "http://example.com/caf\x8E");
    CURLString url;
    ASSERT_EQ(GetFinderComment(file, url), noErr);
    EXPECT_EQ(url.View(), longURL);

    ASSERT_EQ(SetItemOriginURL(file, "http://example.com/page.html"), noErr);
    ASSERT_GT(::getxattr(file.mPath.c_str(), "user.xdg.origin.url", raw, sizeof raw - 1), 0);

    // Setting an empty comment has the same effect for a reader as having none: the next read
    // succeeds and leaves its argument alone.
    ASSERT_EQ(SetFinderComment(file, ""), noErr);
    comment = "kept";
    EXPECT_EQ(GetFinderComment(file, comment), noErr);
    EXPECT_STREQ(comment, "kept");
    EXPECT_EQ(SetFinderComment(FSRef{(mFolderPath / "missing").string()}, "x"), fnfErr);

    // Type and creator codes beside them.
    OSType code = 1;
    // The code starts at 1, so reading 0 proves that a missing type is reported as zero with noErr
    // and not merely left unset.
    ASSERT_EQ(GetFileType(file, code), noErr);
    EXPECT_EQ(code, 0u);
    ASSERT_EQ(SetFileType(file, FOUR_CHAR_CODE("TEXT")), noErr);
    ASSERT_EQ(SetFileCreator(file, FOUR_CHAR_CODE("Vqfn")), noErr);
    ASSERT_EQ(GetFileType(file, code), noErr);
    EXPECT_EQ(code, FOUR_CHAR_CODE("TEXT"));
    ASSERT_EQ(GetFileCreator(file, code), noErr);
    EXPECT_EQ(code, FOUR_CHAR_CODE("Vqfn"));
    // getxattr returns the length of the value, so this checks that a type code is stored as
    // exactly four bytes.
    EXPECT_EQ(::getxattr(file.mPath.c_str(), "user.quillfin.type", raw, sizeof raw), 4);
}

TEST_F(FileReferences, AFileSystemWithoutUserAttributesGivesAnError)
{
    // An entry in /proc can be opened like a file but takes no user attributes, which gives this
    // error without mounting another file system.
    FSRef proc;
    ASSERT_EQ(FSPathMakeRef("/proc/self/comm", proc), noErr);
    CFixedString256 comment("kept");
    EXPECT_EQ(SetFinderComment(proc, "x"), errFSOperationNotSupported);
    EXPECT_EQ(GetFinderComment(proc, comment), errFSOperationNotSupported);
    EXPECT_STREQ(comment, "kept");
    OSType type = 1;
    EXPECT_EQ(GetFileType(proc, type), errFSOperationNotSupported);
    // On failure the code is reset to 0, unlike the comment above, which keeps its old text.
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(SetFileCreator(proc, FOUR_CHAR_CODE("Vqfn")), errFSOperationNotSupported);
}

TEST_F(FileReferences, DatesAreSetAndReadInMacSeconds)
{
    WriteText(mFolderPath / "dated", "12345");
    const FSRef file = Ref(mFolderPath / "dated");
    // Mac dates count from 1904 and Unix dates from 1970, so the offset is added to the Unix time.
    const UInt32 macSeconds = UInt32(1262304000 + kMacEpochOffset); // 2010-01-01 UTC
    // The two dates differ by 100 seconds, so mixing up the arguments would show when the
    // modification date is read back.
    ASSERT_EQ(SetItemDates(file, macSeconds, macSeconds - 100), noErr);
    UInt32 read = 0;
    ASSERT_EQ(GetModificationDate(file, read), noErr);
    EXPECT_EQ(read, macSeconds);
    struct stat info;
    ASSERT_EQ(::stat(file.mPath.c_str(), &info), 0);
    // Reads the time from the system directly, so an error made equally in setting and reading
    // cannot cancel itself out.
    EXPECT_EQ(info.st_mtim.tv_sec, 1262304000);

    UInt64 size = 9;
    ASSERT_EQ(GetTotalSize(file, size), noErr);
    EXPECT_EQ(size, 5u);
    // A folder counts as 0 even though this one holds a five-byte file: its contents are not added
    // up.
    ASSERT_EQ(GetTotalSize(mFolder, size), noErr);
    EXPECT_EQ(size, 0u);

    const FSRef missing{(mFolderPath / "missing").string()};
    EXPECT_EQ(SetItemDates(missing, macSeconds, macSeconds), fnfErr); // an error, not success
    EXPECT_EQ(GetTotalSize(missing, size), fnfErr);
    EXPECT_EQ(size, 0u);
}

TEST_F(FileReferences, RenamesMovesAndDeletesWithoutReplacing)
{
    WriteText(mFolderPath / "a", "A");
    WriteText(mFolderPath / "b", "B");
    FSRef a = Ref(mFolderPath / "a");
    // The target name is taken, so the rename must fail and leave the text of both files where it
    // was.
    EXPECT_EQ(RenameItem(a, "b"), dupFNErr);
    EXPECT_EQ(ReadText(mFolderPath / "b"), "B");
    // A successful rename updates the reference to the new path, as MoveItem does below; later
    // steps depend on this. A colon is an ordinary character in a name on disk.
    ASSERT_EQ(RenameItem(a, "c:d"), noErr);
    EXPECT_EQ(a.mPath, (mFolderPath / "c:d").string());
    EXPECT_EQ(ReadText(a.mPath), "A");

    FSRef sub;
    ASSERT_EQ(CreateSubfolder(mFolder, "sub", sub), noErr);
    ASSERT_EQ(MoveItem(a, sub), noErr);
    EXPECT_EQ(a.mPath, (mFolderPath / "sub" / "c:d").string());
    WriteText(mFolderPath / "c:d", "other");
    FSRef other = Ref(mFolderPath / "c:d");
    EXPECT_EQ(MoveItem(other, sub), dupFNErr);

    // Deleting is not recursive, so the file inside has to go before the folder can.
    EXPECT_EQ(DeleteItem(sub), fBsyErr); // not empty
    ASSERT_EQ(DeleteItem(a), noErr);
    ASSERT_EQ(DeleteItem(sub), noErr);
    EXPECT_FALSE(fs::exists(mFolderPath / "sub"));
    EXPECT_EQ(DeleteItem(a), fnfErr);

    fs::create_directories(mFolderPath / "target");
    fs::create_directory_symlink(mFolderPath / "target", mFolderPath / "link");
    // The reference stands for the link and is not resolved to its target, so deleting it below
    // removes the link and leaves the target folder alone.
    const FSRef link = Ref(mFolderPath / "link");
    EXPECT_TRUE(IsAliasFolder(link));
    EXPECT_TRUE(IsFile(link)); // the link is an item of its own
    EXPECT_FALSE(IsFile(Ref(mFolderPath / "target")));
    ASSERT_EQ(DeleteItem(link), noErr);
    EXPECT_TRUE(fs::is_directory(mFolderPath / "target"));
}

TEST_F(FileReferences, WholeFilesAreReadAndReplaced)
{
    WriteText(mFolderPath / "ten", "0123456789");
    const FSRef ten = Ref(mFolderPath / "ten");
    ::chmod(ten.mPath.c_str(), 0640);
    ASSERT_EQ(SetFinderComment(ten, "source"), noErr);
    // Replaces the whole content, so the ten bytes shrink to three. The mode and the comment set
    // above must survive, which the next checks confirm.
    ASSERT_EQ(OverwriteDataFork(ten, "abc", 3), noErr);
    EXPECT_EQ(ReadText(ten.mPath), "abc");
    struct stat info;
    ASSERT_EQ(::stat(ten.mPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    CFixedString256 comment;
    ASSERT_EQ(GetFinderComment(ten, comment), noErr);
    EXPECT_STREQ(comment, "source");

    SInt64 count = 0;
    // The caller owns the returned array, so it goes straight into a unique_ptr; each later reset
    // frees the previous one.
    std::unique_ptr<char[]> bytes(ReadWholeDataFork(ten, &count));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(count, 3);
    // Comparing as a C string requires a zero byte after the three bytes counted.
    EXPECT_STREQ(bytes.get(), "abc");
    EXPECT_EQ(ReadWholeDataFork(FSRef{(mFolderPath / "missing").string()}), nullptr);
    EXPECT_EQ(ReadWholeDataFork(mFolder), nullptr);
    bytes.reset(ReadWholeFileByName(FSSpec{mFolderPath.string(), "ten"}, &count));
    EXPECT_TRUE(bytes);

    const std::string newPath = (mFolderPath / "new.txt").string();
    ASSERT_EQ(WriteFileAtPath(newPath.c_str(), "hello", 5), noErr);
    EXPECT_EQ(ReadText(newPath), "hello");
    bytes.reset(ReadWholeFileAtPath(newPath.c_str(), &count));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(count, 5);
    const std::string deep = (mFolderPath / "none" / "x.txt").string();
    FSRef ref;
    // The parent folder is missing, and neither making a reference nor writing may create it on
    // the way.
    EXPECT_EQ(MakeFileRefFromPath(deep.c_str(), ref), fnfErr);
    EXPECT_EQ(WriteFileAtPath(deep.c_str(), "x", 1), fnfErr);
    EXPECT_FALSE(fs::exists(mFolderPath / "none"));
    // The creator comes before the type in this call; reading the type back would reveal a swap.
    ASSERT_EQ(CreateFileAtPathWithTypeCreator((mFolderPath / "typed").c_str(), FOUR_CHAR_CODE("Vqfn"),
                                              FOUR_CHAR_CODE("DATA"), ref),
              noErr);
    OSType type = 0;
    GetFileType(ref, type);
    EXPECT_EQ(type, FOUR_CHAR_CODE("DATA"));

    // A read-only file is refused and kept. The superuser may write anything, so
    // the check runs as an unprivileged user in a folder of its own.
    testing_support::UnprivilegedFolder shared;
    ASSERT_FALSE(shared.Path().empty());
    EXPECT_EQ(testing_support::RunUnprivileged(
                  [&]() -> std::string
                  {
                      const FSRef locked{(shared.Path() / "locked").string()};
                      WriteText(locked.mPath, "abc");
                      ::chmod(locked.mPath.c_str(), 0440);
                      // The lambda answers with text: an empty string means success, anything else
                      // becomes the failure message.
                      if (const OSErr err = OverwriteDataFork(locked, "zzz", 3); err != afpAccessDenied)
                          return "overwriting gave " + std::to_string(err);
                      return ReadText(locked.mPath) == "abc" ? "" : "the file changed";
                  }),
              "");
}

TEST_F(FileReferences, CFileOpensTheItemItNames)
{
    WriteText(mFolderPath / "data", "content");
    CFile file(Ref(mFolderPath / "data"));
    FSSpec fileSpec;
    file.GetSpecifier(fileSpec);
    EXPECT_EQ(fileSpec.mName, "data");
    EXPECT_EQ(file.GetDataForkRefNum(), kNotOpen);
    file.OpenDataFork(fsRdPerm);
    // The caller owns the handle and must dispose of it. Its data has no terminator, so the length
    // comes from GetHandleSize.
    Handle h = file.ReadDataFork();
    EXPECT_EQ(std::string(*h, std::size_t(GetHandleSize(h))), "content");
    DisposeHandle(h);

    // A CFile may name an item that does not exist yet. Opening does not create it, so the open
    // below throws until the file has been written.
    CFile byPath((mFolderPath / "later").c_str());
    byPath.GetSpecifier(fileSpec);
    EXPECT_EQ(fileSpec.mParent, mFolderPath.string());
    EXPECT_EQ(fileSpec.mName, "later");
    EXPECT_THROW(byPath.OpenDataFork(fsRdWrPerm), LException);
    WriteText(mFolderPath / "later", "");
    byPath.OpenDataFork(fsRdWrPerm);
    EXPECT_EQ(byPath.WriteDataFork("xy", 2), 2);
    // Pointing the object at another file closes the fork that was open, after which the two bytes
    // can be read from the first file.
    byPath.SetFileRef(Ref(mFolderPath / "data"));
    EXPECT_EQ(byPath.GetDataForkRefNum(), kNotOpen);
    EXPECT_EQ(ReadText(mFolderPath / "later"), "xy");
    EXPECT_EQ(CFile::StatusStub(), 0);
}
