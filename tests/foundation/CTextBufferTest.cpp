/*
 * Exercises a growable byte buffer through its public calls: storage growth, edits, range copies,
 * conversions, and loading and saving files. Each test builds its own buffers, and those that
 * touch the disk work inside a Sandbox folder. Three rules run through the expectations: capacity
 * has room for the text plus a closing NUL, index and pointer ranges include both ends, and a
 * buffer without storage is a different state from one holding the empty text. Process-wide
 * settings, the umask and the file-size limit, are put back before the results of the saves made
 * under them are checked.
 */
#include "CTextBuffer.h"

#include "CoreFoundation.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
// Goes through View() so that bytes after an embedded NUL are compared too; a C string comparison
// would stop at the first one.
std::string Bytes(const CTextBuffer& inText)
{
    return std::string(inText.View());
}

std::string ReadFile(const std::filesystem::path& inPath)
{
    // Binary mode hands the bytes over untranslated, which the exact comparisons with saved
    // contents rely on.
    std::ifstream in(inPath, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::filesystem::path& inPath, const std::string& inBytes)
{
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the caller goes on to use it. Old contents are truncated.
    std::ofstream(inPath, std::ios::binary) << inBytes;
}
} // namespace

TEST(CTextBuffer, StorageGrowsInWholeSteps)
{
    CTextBuffer empty;
    EXPECT_EQ(empty.Length(), 0);
    EXPECT_EQ(empty.Capacity(), 32000);
    EXPECT_STREQ(empty.Text(), "");

    // Capacity is the smallest multiple of 32000 that holds the length plus the closing NUL.
    // Length 31999 needs exactly 32000 bytes and fits one step; 32000 needs 32001 and takes two;
    // 64001 needs 64002 and takes three.
    struct Case
    {
        SInt64 length;
        SInt64 capacity;
    } assigned[] = {{0, 32000}, {31999, 32000}, {32000, 64000}, {64001, 96000}};
    for (const auto& c : assigned)
    {
        SCOPED_TRACE(c.length);
        CTextBuffer text(std::string(std::size_t(c.length), 'x').c_str());
        EXPECT_EQ(text.Length(), c.length);
        EXPECT_EQ(text.Capacity(), c.capacity);
    }

    // One step is completely used here, 31999 characters and the NUL, so a single further
    // character has to trigger growth.
    CTextBuffer full(std::string(31999, 'x').c_str());
    full.AppendChar('y');
    EXPECT_EQ(full.Capacity(), 64000);
    EXPECT_EQ(full.Length(), 32000);
    EXPECT_EQ(full.Text()[31999], 'y');

    // Free room 31999, need 38001: 32000 + 32000 x (38001 / 32000 + 1).
    CTextBuffer big;
    big.Append(std::string(70000, 'z').c_str());
    EXPECT_EQ(big.Capacity(), 96000);
    EXPECT_EQ(big.Length(), 70000);

    // The second argument sets the growth step. "abc" and its NUL fill 4 bytes, leaving no free
    // room; appending 2 gives 4 + 4 x (2 / 4 + 1) = 8, enough for "abcde" and its NUL.
    CTextBuffer smallStep("abc", 4);
    EXPECT_EQ(smallStep.Capacity(), 4);
    smallStep.Append("de");
    EXPECT_EQ(smallStep.Capacity(), 8);
    EXPECT_STREQ(smallStep.Text(), "abcde");
}

TEST(CTextBuffer, BufferWithoutStorageIgnoresEditsUntilReassigned)
{
    // A null text leaves the buffer without storage, yet Text() still returns a readable empty
    // string, so callers need HasStorage() to tell the two states apart.
    CTextBuffer none(static_cast<const char*>(nullptr));
    EXPECT_FALSE(none.HasStorage());
    EXPECT_STREQ(none.Text(), "");
    // The cast on 0 picks the index form of InsertAt: a bare 0 also converts to a null pointer,
    // and InsertAt takes pointers as well. Each call in the chain must pass over the missing
    // storage and still return the buffer.
    none.Append("abc").Prepend("x").InsertAt(SInt64(0), "y").DeleteRange(0, 5);
    EXPECT_FALSE(none.HasStorage());
    EXPECT_EQ(none.Find("a"), -1);
    EXPECT_EQ(none.CopyRange(0, 1), nullptr);
    // Unlike Append, Prepend and InsertAt above, AppendChar creates storage when there is none.
    none.AppendChar('x');
    EXPECT_STREQ(none.Text(), "x");

    const char range[] = "abc";
    // The two pointers name the first and the last character, both included. An end before the
    // start gives no storage, while range to range + 1 gives the two characters "ab".
    CTextBuffer inverted(range + 1, range);
    EXPECT_FALSE(inverted.HasStorage());
    EXPECT_STREQ(CTextBuffer(range, range + 1).Text(), "ab");
    CTextBuffer nullAssigned;
    // Assign and SetText differ on null: after Assign the buffer still has storage and reads as
    // empty, whereas SetText gives the storage up.
    nullAssigned.Assign(static_cast<const char*>(nullptr));
    EXPECT_TRUE(nullAssigned.HasStorage());
    EXPECT_STREQ(nullAssigned.Text(), "");
    nullAssigned.SetText(nullptr);
    EXPECT_FALSE(nullAssigned.HasStorage());

    // Assigning from or to a buffer without storage changes nothing.
    CTextBuffer text("keep");
    text.Assign(none.SetText(nullptr));
    EXPECT_STREQ(text.Text(), "keep");

    // Copying is a plain value copy, by construction or by "=": from a buffer
    // without storage both give the empty text, so records may copy member-wise.
    CTextBuffer copied("old");
    copied = none;
    EXPECT_TRUE(copied.HasStorage());
    EXPECT_STREQ(copied.Text(), "");
    EXPECT_STREQ(CTextBuffer(none).Text(), "");
    copied.Append("grows");
    EXPECT_STREQ(copied.Text(), "grows");
}

TEST(CTextBuffer, AssignmentCopiesAndNames)
{
    // A step of 100 differs from the default of 32000, so the checks on the copy show that the
    // step travels with the text.
    CTextBuffer source("hello", 100);
    source.Name() = "page";
    CTextBuffer copy(source);
    EXPECT_STREQ(copy.Text(), "hello");
    EXPECT_EQ(copy.Capacity(), 100);
    EXPECT_EQ(copy.GrowthStep(), 100);
    EXPECT_STREQ(copy.Name().c_str(), "page");

    CTextBuffer target("x");
    target = source;
    EXPECT_STREQ(target.Name().c_str(), "page");
    // Assigning a plain text clears the name, whereas "=" from another buffer brings that buffer's
    // name along.
    target.Assign("new");
    EXPECT_STREQ(target.Name().c_str(), "");

    const SInt64 capacity = source.Capacity();
    // Self-assignment must not release the storage it is about to read; text and capacity both
    // stay as they were.
    source.Assign(source);
    EXPECT_STREQ(source.Text(), "hello");
    EXPECT_EQ(source.Capacity(), capacity);

    // A text inside the buffer's own storage is read before the storage goes.
    source.Assign(source.Text() + 2);
    EXPECT_STREQ(source.Text(), "llo");
    // Source and destination are the same storage, so the length to copy has to be fixed before
    // the text starts to grow: "llo" becomes "llollo". The next append starts from a pointer to
    // index 3 and adds another "llo".
    source.Append(source);
    EXPECT_STREQ(source.Text(), "llollo");
    source.Append(source.Text() + 3);
    EXPECT_STREQ(source.Text(), "llollollo");

    CTextBuffer moved(std::move(source));
    EXPECT_STREQ(moved.Text(), "llollollo");
}

TEST(CTextBuffer, NumbersAndChars)
{
    // INT32_MIN and INT64_MAX are the edges where a 32-bit path or a careless negation would
    // overflow.
    struct Case
    {
        SInt64 value;
        const char* text;
    } cases[] = {{0, "0"}, {-42, "-42"}, {INT32_MIN, "-2147483648"}, {INT64_MAX, "9223372036854775807"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(CTextBuffer().AssignNumber(c.value).Text(), c.text);
        EXPECT_STREQ(CTextBuffer("n=").AppendNumber(c.value).Text(), (std::string("n=") + c.text).c_str());
    }
    EXPECT_STREQ(CTextBuffer(SInt32(INT32_MIN)).Text(), "-2147483648");
    EXPECT_STREQ(CTextBuffer().AssignChar('q').Text(), "q");
    // Assigning a NUL character empties the text instead of storing a one-byte text.
    EXPECT_EQ(CTextBuffer("x").AssignChar('\0').Length(), 0);
    EXPECT_STREQ(CTextBuffer().SetNotImplemented().Text(), "Not implemented yet!");

    char small[4];
    // Output is cut to the buffer size and still terminated: 4 bytes hold "-12" and the NUL.
    CTextBuffer::FormatInteger(small, sizeof small, -12345);
    EXPECT_STREQ(small, "-12");

    // The value depends on the clock, so only the comma and the colon of the format are checked.
    const std::string now(CTextBuffer().AssignDateTime().Text());
    EXPECT_NE(now.find(','), std::string::npos);
    EXPECT_NE(now.find(':'), std::string::npos);
}

TEST(CTextBuffer, CoreFoundationStringsInMacRoman)
{
    // U+00E9 takes two bytes in UTF-8 but the single byte 8E in MacRoman, which is what the buffer
    // must hold.
    CFStringRef cafe = CFStringCreateWithCString(kCFAllocatorDefault, "caf\xC3\xA9", kCFStringEncodingUTF8);
    CFStringRef chinese =
        CFStringCreateWithCString(kCFAllocatorDefault, "\xE4\xB8\xAD", kCFStringEncodingUTF8);
    CFStringRef empty = CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8);
    CTextBuffer text("old");
    EXPECT_STREQ(text.AssignCFString(cafe).Text(), "caf\x8E");
    EXPECT_STREQ(text.AssignCFString(chinese).Text(), "caf\x8E"); // no MacRoman form
    // An empty or null string leaves the old text in place; assigning one does not clear the
    // buffer.
    EXPECT_STREQ(text.AssignCFString(empty).Text(), "caf\x8E");
    EXPECT_STREQ(text.AssignCFString(nullptr).Text(), "caf\x8E");
    // The expected text is split into two literals because a hex escape takes in every hex digit
    // after it: written as one, the letters "caf" would become part of the \x8E escape.
    EXPECT_STREQ(text.AppendCFString(cafe).AppendCFString(chinese).Text(), "caf\x8E"
                                                                           "caf\x8E");
    // Strings obtained from a Create function belong to the caller, so the test releases them
    // itself.
    CFRelease(cafe);
    CFRelease(chinese);
    CFRelease(empty);
}

TEST(CTextBuffer, EditingTable)
{
    using Edit = void (*)(CTextBuffer&);
    // Each row applies one edit to a fresh buffer. Deletion clamps its range to the text, so -5 to
    // 2 on "abcdef" removes indexes 0 to 2 and leaves "def". Inverted ranges, and positions beyond
    // the end, change nothing; inserting exactly at the length appends. ReplaceRange does not
    // clamp a negative start but ignores the call. DeleteThrough does nothing when its index is
    // the last one, so it does not empty the text. ToLower leaves bytes above ASCII, such as C9,
    // alone.
    struct Case
    {
        const char* name;
        const char* before;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        Edit edit;
        const char* after;
    } cases[] = {
        {"delete inverted", "abcdef", [](CTextBuffer& t) { t.DeleteRange(3, 1); }, "abcdef"},
        {"delete clamped first", "abcdef", [](CTextBuffer& t) { t.DeleteRange(-5, 2); }, "def"},
        {"delete clamped last", "abcdef", [](CTextBuffer& t) { t.DeleteRange(2, 1000); }, "ab"},
        {"delete past end", "abc", [](CTextBuffer& t) { t.DeleteRange(5, 9); }, "abc"},
        {"delete pointers", "abcdef", [](CTextBuffer& t) { t.DeleteRange(t.PointerAt(1), t.PointerAt(2)); },
         "adef"},
        {"insert middle", "ad", [](CTextBuffer& t) { t.InsertAt(1, "bc"); }, "abcd"},
        {"insert at end", "ab", [](CTextBuffer& t) { t.InsertAt(2, "c"); }, "abc"},
        {"insert past end", "ab", [](CTextBuffer& t) { t.InsertAt(3, "c"); }, "ab"},
        {"insert pointer", "ac", [](CTextBuffer& t) { t.InsertAt(t.PointerAt(1), "b"); }, "abc"},
        {"prepend", "b", [](CTextBuffer& t) { t.Prepend("a"); }, "ab"},
        {"replace range", "abcdef", [](CTextBuffer& t) { t.ReplaceRange(1, 3, "X"); }, "aXef"},
        {"replace range null", "abc", [](CTextBuffer& t) { t.ReplaceRange(0, 1, nullptr); }, "abc"},
        {"replace range negative", "abc", [](CTextBuffer& t) { t.ReplaceRange(-1, 1, "X"); }, "abc"},
        {"delete through last", "abc", [](CTextBuffer& t) { t.DeleteThrough(2); }, "abc"},
        {"delete through -1", "abc", [](CTextBuffer& t) { t.DeleteThrough(-1); }, "abc"},
        {"delete through", "abcdef", [](CTextBuffer& t) { t.DeleteThrough(2); }, "def"},
        {"reverse", "abc", [](CTextBuffer& t) { t.Reverse(); }, "cba"},
        {"to lower", "AbC\xC9", [](CTextBuffer& t) { t.ToLower(); }, "abc\xC9"},
        {"append null", "a", [](CTextBuffer& t) { t.Append(static_cast<const char*>(nullptr)); }, "a"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTextBuffer text(c.before);
        c.edit(text);
        EXPECT_EQ(Bytes(text), c.after);
        // An edit that moves bytes must also move the closing NUL, or Text() would run on into
        // stale bytes.
        EXPECT_EQ(text.Text()[text.Length()], '\0');
    }
}

TEST(CTextBuffer, CopiesOfRanges)
{
    const CTextBuffer text("abcdef");
    // An inverted range yields an empty copy with storage, but a range wholly past the end yields
    // a copy without storage. CopyRangeTo depends on that difference: in the second case it leaves
    // its target untouched.
    EXPECT_EQ(text.CopyRange(4, 2)->Length(), 0);
    EXPECT_TRUE(text.CopyRange(4, 2)->HasStorage());
    EXPECT_STREQ(text.CopyRange(0, 0)->Text(), "a");
    EXPECT_STREQ(text.CopyRange(-3, 99)->Text(), "abcdef");
    EXPECT_FALSE(text.CopyRange(10, 12)->HasStorage());
    // Both calls leave out the character at the given index: index 2 is 'c', which appears in
    // neither "def" nor "ab".
    EXPECT_STREQ(text.CopyAfter(2)->Text(), "def");
    EXPECT_STREQ(text.CopyBefore(2)->Text(), "ab");
    CTextBuffer out("old");
    text.CopyRangeTo(1, 2, out);
    EXPECT_STREQ(out.Text(), "bc");
    text.CopyRangeTo(10, 12, out); // a copy without storage assigns nothing
    EXPECT_STREQ(out.Text(), "bc");
}

TEST(CTextBuffer, NulBytesCutNothing)
{
    // The explicit count of 15 keeps both embedded NULs; building from the literal alone would
    // stop after "<p>a". The second NUL sits at index 10, so "tail" begins at 11.
    const std::string page("<p>a\0b</p>\0tail", 15);
    CTextBuffer text;
    text.AppendBytes(page.data(), SInt64(page.size()));
    EXPECT_EQ(text.Length(), 15);
    EXPECT_EQ(text.Find("tail"), 11);
    EXPECT_EQ(text.FindNoCase("TAIL"), 11);
    EXPECT_EQ(text.ReplaceAll("b", "BB"), 1);
    EXPECT_EQ(Bytes(text), std::string("<p>a\0BB</p>\0tail", 16));
    // Removing the 4 bytes of "</p>" takes the length from 16 to 12, and the bytes after the
    // second NUL must move down with the rest.
    text.ReplaceAllNoCase("</P>", "");
    EXPECT_EQ(Bytes(text), std::string("<p>a\0BB\0tail", 12));

    CTextBuffer copy(text);
    EXPECT_EQ(Bytes(copy), Bytes(text));
    CTextBuffer appended("x");
    appended.Append(text);
    EXPECT_EQ(appended.Length(), 13);
    EXPECT_EQ(text.CopyRange(0, 99)->Length(), 12);

    Handle handle = NewHandleFromData(page.data(), SInt64(page.size()));
    CTextBuffer fromHandle;
    fromHandle.AssignHandle(handle);
    // The handle is disposed of before the comparison, so the check passes only if the buffer took
    // its own copy of the bytes.
    DisposeHandle(handle);
    EXPECT_EQ(Bytes(fromHandle), page);

    testing_support::Sandbox sandbox;
    const auto path = sandbox.Root() / "page.html";
    ASSERT_EQ(fromHandle.SavePath(path.c_str()), noErr);
    EXPECT_EQ(ReadFile(path), page);
    CTextBuffer loaded;
    ASSERT_EQ(loaded.LoadFile(FSRef{path}), noErr);
    EXPECT_EQ(Bytes(loaded), page);
}

TEST(CTextBuffer, AppendBytesKeepsAByteInHand)
{
    CTextBuffer text;
    const char five[] = {'a', '\0', 'b', 'c', 'd'};
    text.AppendBytes(five, 5);
    EXPECT_EQ(text.Length(), 5);
    EXPECT_EQ(text.Capacity(), 32000);

    // Free room is 32000 - 31990 - 1 = 9. Nine more bytes and the NUL would just fit, but
    // AppendBytes grows unless at least one byte stays spare.
    CTextBuffer nearlyFull(std::string(31990, 'x').c_str());
    nearlyFull.AppendBytes(std::string(9, 'y').data(), 9); // count == free room grows
    EXPECT_EQ(nearlyFull.Capacity(), 64000);
    EXPECT_EQ(nearlyFull.Length(), 31999);
}

TEST(CTextBuffer, LoadsAndSavesFiles)
{
    testing_support::Sandbox sandbox;
    const auto path = sandbox.Root() / "file.txt";
    WriteFile(path, "0123456789");

    CTextBuffer text("abc");
    text.Name() = "kept";
    ASSERT_EQ(text.SaveFile(FSRef{path}), noErr);
    EXPECT_EQ(ReadFile(path), "abc"); // a shorter text leaves nothing of the old bytes

    ASSERT_EQ(text.LoadFile(FSRef{path}), noErr);
    EXPECT_STREQ(text.Text(), "abc");
    EXPECT_STREQ(text.Name().c_str(), "kept");
    EXPECT_EQ(text.Capacity(), 32000);

    // SaveFile only overwrites an existing file: a missing one is reported and not created.
    // SavePath is the call that creates files.
    const auto missing = sandbox.Root() / "missing.txt";
    EXPECT_EQ(text.SaveFile(FSRef{missing}), fnfErr);
    EXPECT_FALSE(std::filesystem::exists(missing));

    // A missing file loads as the empty text; a path that does not resolve leaves it.
    CTextBuffer loaded("before");
    EXPECT_EQ(loaded.LoadPath(missing.c_str()), fnfErr);
    EXPECT_STREQ(loaded.Text(), "before");
    EXPECT_EQ(loaded.LoadFile(FSRef{missing}), fnfErr);
    EXPECT_STREQ(loaded.Text(), "");
    EXPECT_TRUE(loaded.HasStorage());
    EXPECT_EQ(loaded.LoadPath(path.c_str()), noErr);
    EXPECT_STREQ(loaded.Text(), "abc");
    EXPECT_NE(loaded.LoadPath(sandbox.Root().c_str()), noErr); // a folder is no text file

    CTextBuffer both("x");
    EXPECT_EQ(both.AppendFile(FSRef{path}), noErr);
    EXPECT_STREQ(both.Text(), "xabc");

    CTextBuffer fromFile(FSRef{path});
    EXPECT_STREQ(fromFile.Text(), "abc");
}

TEST(CTextBuffer, SaveKeepsModeAndAttributesAndCreatesFromUmask)
{
    testing_support::Sandbox sandbox;
    const auto path = sandbox.Root() / "kept.txt";
    WriteFile(path, "old");
    std::filesystem::permissions(path, std::filesystem::perms(0640), std::filesystem::perm_options::replace);
    // Some file systems refuse user attributes, so the attribute checks below run only if this
    // call succeeded.
    const bool hasAttributes = ::setxattr(path.c_str(), "user.xdg.comment", "note", 4, 0) == 0;

    ASSERT_EQ(CTextBuffer("new").SaveFile(FSRef{path}), noErr);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (hasAttributes)
    {
        // The stored value is 4 bytes with no NUL; the zeroed array supplies the terminator that
        // the string comparison needs.
        char value[16] = {};
        EXPECT_EQ(::getxattr(path.c_str(), "user.xdg.comment", value, sizeof value), 4);
        EXPECT_STREQ(value, "note");
    }

    // With umask 027, a new file's usual 0666 becomes 0666 & ~027 = 0640. The umask is
    // process-wide, so it is restored before the first assertion that could leave the test early.
    const mode_t old = ::umask(027);
    const auto created = sandbox.Root() / "created.txt";
    const OSErr error = CTextBuffer("made").SavePath(created.c_str());
    ::umask(old);
    ASSERT_EQ(error, noErr);
    ASSERT_EQ(::stat(created.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFile(created), "made");
    // No temporary file is left beside the saved ones.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(sandbox.Root()))
        entries += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 2);
}

TEST(CTextBuffer, FailedSavesReportErrorsAndKeepTheOldFile)
{
    testing_support::Sandbox sandbox;
    const auto plainFile = sandbox.Root() / "plain";
    WriteFile(plainFile, "x");

    // A path whose parent is a regular file.
    EXPECT_NE(CTextBuffer("text").SavePath((plainFile / "child.txt").c_str()), noErr);
    EXPECT_EQ(ReadFile(plainFile), "x");
    EXPECT_NE(CTextBuffer("text").SavePath(""), noErr);
    // Never cut: a name longer than the file system allows fails whole.
    const auto longName = sandbox.Root() / std::string(300, 'n');
    // 300 characters exceed the 255-byte limit for a name on common file systems.
    EXPECT_EQ(CTextBuffer("text").SavePath(longName.c_str()), errFSNameTooLong);

    // A write that fails part way (the file-size limit) leaves the old contents.
    const auto page = sandbox.Root() / "page.html";
    WriteFile(page, "old page");
    struct rlimit saved
    {
    };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the oversized write return an error
    // that the save can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Only the soft limit is lowered, because an unprivileged process may raise that again up to
    // the hard limit. At 4096 bytes, a text of 100000 is bound to fail part way.
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const OSErr sizeError = CTextBuffer(std::string(100000, 'p').c_str()).SaveFile(FSRef{page});
    const OSErr pathError = CTextBuffer(std::string(100000, 'p').c_str()).SavePath(page.c_str());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_NE(sizeError, noErr);
    EXPECT_NE(pathError, noErr);
    EXPECT_EQ(ReadFile(page), "old page");

    // A read-only folder stops everyone but root.
    if (::geteuid() != 0)
    {
        const auto locked = sandbox.Root() / "locked";
        std::filesystem::create_directory(locked);
        WriteFile(locked / "file.txt", "old");
        // Mode 0555 allows reading and entering the folder but not adding or replacing entries.
        // The mode of file.txt itself is not changed, so it is the folder that makes the save
        // fail.
        std::filesystem::permissions(locked, std::filesystem::perms(0555),
                                     std::filesystem::perm_options::replace);
        EXPECT_EQ(CTextBuffer("new").SaveFile(FSRef{locked / "file.txt"}), afpAccessDenied);
        EXPECT_EQ(ReadFile(locked / "file.txt"), "old");
    }
}

TEST(CTextBuffer, RefusesFilesOfTwoGigabytes)
{
    testing_support::Sandbox sandbox;
    const auto path = sandbox.Root() / "huge.bin";
    {
        std::ofstream(path, std::ios::binary) << "x";
    }
    // A sparse file: no disk space is used.
    std::filesystem::resize_file(path, std::uintmax_t(CTextBuffer::kMaxFileSize));
    CTextBuffer text("before");
    EXPECT_EQ(text.LoadFile(FSRef{path}), CTextBuffer::kFileTooLargeErr);
    // A refused load leaves the empty text, while a refused append keeps what the buffer held.
    EXPECT_STREQ(text.Text(), "");
    CTextBuffer appended("x");
    EXPECT_EQ(appended.AppendFile(FSRef{path}), CTextBuffer::kFileTooLargeErr);
    EXPECT_STREQ(appended.Text(), "x");
}

TEST(CTextBuffer, WritesLengthHeaderToOpenFile)
{
    testing_support::Sandbox sandbox;
    const auto path = sandbox.Root() / "fork";
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    std::string bytes("ab\0c", 4);
    CTextBuffer text;
    text.AppendBytes(bytes.data(), 4);
    // The output is the length in decimal, a newline, then the raw bytes: 4 bytes including a NUL
    // become the 6 bytes "4\nab\0c". The count lets a reader take the NUL as data. The descriptor
    // stays open, and the test closes it.
    EXPECT_EQ(text.WriteToFork(file), noErr);
    ::close(file);
    EXPECT_EQ(ReadFile(path), std::string("4\nab\0c", 6));
    EXPECT_NE(text.WriteToFork(-1), noErr);
}

TEST(CTextBuffer, ListHoldsCopies)
{
    CTextBufferList list;
    CTextBuffer text("one");
    list.Append(text);
    // Changing the buffer after it was appended must not reach the first list entry, which still
    // reads "one".
    text.Assign("changed");
    list.Append(text);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_STREQ(list.Head()->mValue.Text(), "one");
    EXPECT_STREQ(list.Tail()->mValue.Text(), "changed");
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
}
