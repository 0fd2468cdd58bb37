/*
 * Parses menu descriptions into LMenu objects. A reader keeps the position and line in the text
 * and hands out one token at a time; the menu grammar is built on top of it by plain calls in the
 * order the tokens must appear. The first mistake throws, and the outermost function turns that
 * into a message, so a caller gets all the menus or none.
 */
#include "MenuDescriptions.h"

#include "Bundle.h"
#include "TextEncoding.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <stdexcept>

namespace
{
// Counted in UTF-8 bytes after the escapes are resolved, so \" counts as one.
constexpr std::size_t kMaxTextBytes = 255;

// A type of its own, so that the catch below takes only mistakes in the description and lets other
// exceptions, such as a failed allocation, pass.
struct DescriptionError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Words, numbers, texts in double quotes, four-character codes in single quotes
// and braces, with the line each is on.
class Reader
{
public:
    // Keeps a view, not a copy: the text must outlive the reader.
    explicit Reader(std::string_view inText) : mText(inText) {}

    bool AtEnd()
    {
        // Trailing blanks and comments are skipped first, so a file that ends in a comment is at
        // its end.
        SkipSpace();
        return mAt >= mText.size();
    }
    int Line() const { return mLine; }

    [[noreturn]] void Fail(const std::string& inWhat) const
    {
        throw DescriptionError("line " + std::to_string(mLine) + ": " + inWhat);
    }

    // The next word (letters, digits, '-'), or a brace.
    std::string Word()
    {
        SkipSpace();
        // A brace is a token by itself, so "{item" reads as "{" and then "item" without a space
        // between them.
        if (mAt < mText.size() && (mText[mAt] == '{' || mText[mAt] == '}'))
            return std::string(1, mText[mAt++]);
        const std::size_t start = mAt;
        // The cast matters: isalnum is undefined for negative values, which bytes of non-ASCII
        // UTF-8 are where char is signed.
        while (mAt < mText.size() &&
               (std::isalnum(static_cast<unsigned char>(mText[mAt])) || mText[mAt] == '-'))
            ++mAt;
        if (start == mAt)
            Fail(mAt < mText.size() ? "unexpected '" + std::string(1, mText[mAt]) + "'" : "unexpected end");
        return std::string(mText.substr(start, mAt - start));
    }

    // Takes the next word when it is inWord.
    bool TryWord(std::string_view inWord)
    {
        // Position and line are saved together, because SkipSpace moves both; restoring only the
        // position would count the skipped line ends twice.
        const std::size_t at = mAt;
        const int line = mLine;
        SkipSpace();
        // The character after the word must not be a letter or digit, so "keys" is not taken as
        // "key".
        if (mText.substr(mAt, inWord.size()) == inWord &&
            (mAt + inWord.size() == mText.size() ||
             !std::isalnum(static_cast<unsigned char>(mText[mAt + inWord.size()]))))
        {
            mAt += inWord.size();
            return true;
        }
        mAt = at;
        mLine = line;
        return false;
    }

    bool Peek(char inCharacter)
    {
        SkipSpace();
        return mAt < mText.size() && mText[mAt] == inCharacter;
    }

    void Expect(std::string_view inWord)
    {
        const std::string word = Word();
        if (word != inWord)
            Fail("expected " + std::string(inWord) + ", got " + word);
    }

    std::string Text()
    {
        if (!Peek('"'))
            Fail("expected a text in double quotes");
        ++mAt;
        std::string text;
        for (;;)
        {
            // A text may not run over a line end, so a forgotten quote is reported on its own line
            // instead of swallowing the following items.
            if (mAt >= mText.size() || mText[mAt] == '\n')
                Fail("a text without its closing quote");
            const char c = mText[mAt++];
            if (c == '"')
                break;
            if (c == '\\')
            {
                if (mAt >= mText.size() || (mText[mAt] != '"' && mText[mAt] != '\\'))
                    Fail("only \\\" and \\\\ are escapes");
                text += mText[mAt++];
                continue;
            }
            text += c;
        }
        if (text.size() > kMaxTextBytes)
            Fail("a text of " + std::to_string(text.size()) + " bytes is longer than 255");
        return text;
    }

    // A decimal number or four characters in single quotes.
    SInt32 Number(SInt64 inLow, SInt64 inHigh)
    {
        if (Peek('\''))
        {
            ++mAt;
            // Five bytes must remain: the four of the code and the closing quote.
            if (mAt + 5 > mText.size() || mText[mAt + 4] != '\'')
                Fail("a code is four characters in single quotes");
            UInt32 code = 0;
            // The first character ends up in the highest byte: 'Grab' becomes 0x47726162.
            for (std::size_t i = 0; i < 4; ++i)
                code = (code << 8) | static_cast<unsigned char>(mText[mAt + i]);
            mAt += 5;
            return SInt32(code);
        }
        const std::string word = Word();
        SInt64 value = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        // The whole word must be used up: for "12a" from_chars stops at the 'a', and the word is
        // refused.
        if (error != std::errc() || end != word.data() + word.size())
            Fail("expected a number, got " + word);
        if (value < inLow || value > inHigh)
            Fail(word + " is out of range");
        return SInt32(value);
    }

private:
    void SkipSpace()
    {
        while (mAt < mText.size())
        {
            const char c = mText[mAt];
            if (c == '#')
            {
                // Stops at the line end without taking it, so the next round of the outer loop
                // counts the line.
                while (mAt < mText.size() && mText[mAt] != '\n')
                    ++mAt;
            }
            else if (std::isspace(static_cast<unsigned char>(c)))
            {
                if (c == '\n')
                    ++mLine;
                ++mAt;
            }
            else
                break;
        }
    }

    std::string_view mText;
    std::size_t mAt = 0;
    int mLine = 1;
};

std::unique_ptr<LMenu> ReadMenu(Reader& ioReader)
{
    // Menu IDs are held to the positive range of a signed 16-bit number.
    const ResIDT id = ResIDT(ioReader.Number(1, 32767));
    auto menu = std::make_unique<LMenu>(id, UTF8ToProgramText(ioReader.Text()));
    ioReader.Expect("{");
    for (;;)
    {
        const std::string word = ioReader.Word();
        if (word == "}")
            break;
        if (word == "-")
        {
            menu->AppendItem("-");
            continue;
        }
        if (word != "item")
            ioReader.Fail("expected item, - or }, got " + word);
        const std::string text = ioReader.Text();
        // "-" is refused as a text because the separator above is appended under exactly that
        // text.
        if (text.empty() || text == "-")
            ioReader.Fail("an item needs a text");
        const CommandT command = ioReader.Number(INT32_MIN, INT32_MAX);
        char key = 0;
        // The key is optional: when another word follows, TryWord leaves the position alone and
        // the loop reads that word as the next entry.
        if (ioReader.TryWord("key"))
        {
            const std::string letter = ioReader.Text();
            // The size is in bytes, so a letter outside ASCII, which takes two or more in UTF-8,
            // is refused here too.
            if (letter.size() != 1 || !std::isgraph(static_cast<unsigned char>(letter[0])))
                ioReader.Fail("a key is one visible character");
            key = letter[0];
        }
        menu->AppendItem(UTF8ToProgramText(text), command, key);
    }
    return menu;
}
} // namespace

std::vector<std::unique_ptr<LMenu>> ReadMenuDescriptions(std::string_view inText, std::string& outError)
{
    outError.clear();
    std::vector<std::unique_ptr<LMenu>> menus;
    Reader reader(inText);
    try
    {
        // A text of only blanks and comments gives no menus and no error, so callers must look at
        // outError to tell that from a failure.
        while (!reader.AtEnd())
        {
            reader.Expect("menu");
            auto menu = ReadMenu(reader);
            // The menu has been read to its closing brace by now, so the line reported for a
            // duplicate is that brace's, not the line of the ID.
            for (const auto& earlier : menus)
                if (earlier->GetMenuID() == menu->GetMenuID())
                    reader.Fail("menu " + std::to_string(menu->GetMenuID()) + " is described twice");
            menus.push_back(std::move(menu));
        }
    }
    catch (const DescriptionError& error)
    {
        outError = error.what();
        // Menus read before the mistake are dropped too, so a half-built menu bar cannot result.
        menus.clear();
    }
    return menus;
}

std::string FindMenuBarDescription()
{
    const std::string folder = BundleResourceFolder();
    if (folder.empty())
        return {};
    const std::string path = folder + "/menus/MenuBar.txt";
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) ? path : std::string();
}
