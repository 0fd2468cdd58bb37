/*
 * Runs short shell scripts through RunAppleScript and checks the status together with the text
 * left in the result buffer, which holds either the script's output or an error message. The cases
 * cover output, syntax errors, failing exits, signals, the time and size limits, and the values
 * handed in by environment and standard input. The last one follows the text conversion in both
 * directions.
 */
#include "AppleScriptRunner.h"

#include "CTextBuffer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
OSStatus RunText(const char* inScript, CTextBuffer& outResult, const ScriptRunOptions& inOptions = {})
{
    CTextBuffer source(inScript);
    return RunAppleScript(source, outResult, inOptions);
}
} // namespace

TEST(AppleScriptRunner, ResultsAndErrorTexts)
{
    const struct
    {
        const char* mScript;
        OSStatus mStatus;
        const char* mResult;
    } cases[] = {
        {"echo abc", noErr, "abc"},
        {"printf 'two\\nlines\\n\\n\\n'", noErr, "two\nlines"}, // final line ends dropped, as "$(...)" does
        {"true", noErr, ""},
        {"echo '\"quoted\"'", noErr, "\"quoted\""},
        {"if then fi", errOSAScriptError, "Script error: the script contains an error."},
        {"echo 'no such file' >&2; exit 2", errOSAScriptError, "Script error: no such file"},
        {"exit 7", errOSAScriptError, "Script error: the script ended with status 7."},
        {"kill -TERM $$", errOSAScriptError, "Script error: the script was ended by signal 15."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mScript);
        // The buffer starts filled, so the case with no output shows that old content is replaced
        // and not just left alone.
        CTextBuffer result("earlier content");
        EXPECT_EQ(RunText(c.mScript, result), c.mStatus);
        EXPECT_EQ(std::string(result.View()), c.mResult);
    }
}

TEST(AppleScriptRunner, ASyntaxErrorRunsNothing)
{
    testing_support::Sandbox sandbox;
    // The touch stands before the syntax error, so a missing marker file proves that the whole
    // text is checked before its first command runs.
    const std::string marker = (sandbox.Root() / "ran").string();
    CTextBuffer result;
    const std::string script = "touch '" + marker + "'; if then";
    EXPECT_EQ(RunText(script.c_str(), result), errOSAScriptError);
    EXPECT_FALSE(std::filesystem::exists(marker));
    // A NUL cannot reach the shell: the text is refused, not cut there.
    CTextBuffer withNul;
    // The length is given because a C string would end at the NUL: 6 bytes before it, the NUL
    // itself and 9 after it make 16.
    withNul.AssignBytes("echo a\0; touch x", 16);
    EXPECT_EQ(RunAppleScript(withNul, result), errOSAScriptError);
    EXPECT_STREQ(result.c_str(), kScriptCompileErrorText);
}

TEST(AppleScriptRunner, TimeLimitAndOversizeResults)
{
    ScriptRunOptions options;
    options.mTimeLimitMs = 2000;
    CTextBuffer result;
    EXPECT_EQ(RunText("sleep 30", result, options), errOSAScriptError);
    EXPECT_STREQ(result.c_str(), "Script error: the script did not end within 2 seconds.");

    options = {};
    options.mMaxResultBytes = 1000;
    // This script never ends by itself, so passing the size limit must also stop it. The status
    // differs from that of a failed script.
    EXPECT_EQ(RunText("yes", result, options), errOSACantCoerce);
    EXPECT_STREQ(result.c_str(), kScriptResultErrorText);
}

TEST(AppleScriptRunner, FilterScriptsGetValuesThroughTheEnvironmentAndInput)
{
    ScriptRunOptions options;
    // The quote, the semicolon and the $(x) come back unchanged, since the shell does not parse
    // the value of a quoted variable again.
    options.mEnvironment = {{"__theURL", "http://h/a'b;$(x)"}};
    options.mInput = "page data";
    CTextBuffer result;
    ASSERT_EQ(RunText("printf '%s|' \"$__theURL\"; cat", result, options), noErr) << result.c_str();
    EXPECT_STREQ(result.c_str(), "http://h/a'b;$(x)|page data");
}

TEST(AppleScriptRunner, TextsCrossToTheShellInUTF8)
{
    // A MacRoman program text reaches the shell as UTF-8 and comes back as MacRoman.
    CTextBuffer source("printf '%s' 'caf\x8E' | od -An -tx1 | tr -d ' \\n'; printf ' x\x8E'");
    CTextBuffer result;
    ASSERT_EQ(RunAppleScript(source, result), noErr);
    // The dump shows what the shell received: 63 61 66 for "caf", then c3 a9, the UTF-8 form of
    // the one byte 8E. The second printf returns that character, and it arrives as 8E again.
    EXPECT_STREQ(result.c_str(), "636166c3a9 x\x8E");
}
