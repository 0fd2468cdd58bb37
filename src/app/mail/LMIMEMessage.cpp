/*
 * Builds a tree of mail entities and turns it into text. The setters only store values; checks on
 * header values wait until RenderHeaderBlock runs. Whether an entity has sub-parts, not what its
 * type says, decides how it renders: AppendPieces walks the tree depth first and Render joins the
 * pieces it collects. Nest the parts before rendering, because GetBoundary keeps the first
 * boundary it makes even when SetLevel later changes the level.
 */
#include "LMIMEMessage.h"

#include "AsciiText.h"
#include "LException.h"
#include "MIMEText.h"

#include <cctype>
#include <cstring>

void LMIMEMessage::SetContentType(std::string_view inType)
{
    mContentType.assign(inType);
    if (FindNoCaseIn(mContentType, "multipart") != std::string::npos)
    {
        const std::size_t parameter = FindNoCaseIn(mContentType, "boundary=\"");
        if (parameter != std::string::npos)
        {
            const std::size_t valueStart = parameter + 10;
            const std::size_t valueEnd = mContentType.find('"', valueStart);
            if (valueEnd != std::string::npos)
            {
                // The boundary is kept apart because RenderHeaderBlock adds the parameter back
                // itself; left in the type, it would appear twice. Without a closing quote the
                // type stays as given.
                mBoundary = mContentType.substr(valueStart, valueEnd - valueStart);
                // The parameter goes with the separator and white space before it.
                std::size_t eraseFrom = parameter;
                while (eraseFrom > 0 &&
                       (mContentType[eraseFrom - 1] == ' ' || mContentType[eraseFrom - 1] == '\t'))
                    --eraseFrom;
                if (eraseFrom > 0 && mContentType[eraseFrom - 1] == ';')
                    --eraseFrom;
                // With multipart/mixed; boundary="abc" the parameter starts at 17 and the closing
                // quote is at 30. Stepping back over the space and the semicolon gives 15, so 16
                // characters go and multipart/mixed is left.
                mContentType.erase(eraseFrom, valueEnd + 1 - eraseFrom);
            }
        }
    }
    if (mMIMEVersion.empty())
        mMIMEVersion = "1.0";
}

void LMIMEMessage::SetContentTransferEncoding(std::string_view inEncoding)
{
    mTransferEncoding.assign(inEncoding);
}

void LMIMEMessage::SetMessageBody(const char* inBytes, std::size_t inLength)
{
    if (!inBytes)
        SetMessageBody(std::string_view());
    else
        SetMessageBody(std::string_view(inBytes, inLength == 0 ? std::strlen(inBytes) : inLength));
}

void LMIMEMessage::SetMessageBody(std::string_view inBytes)
{
    // Leftover sub-parts would keep IsMultipart true, and the new body would then not be rendered.
    mParts.clear();
    mBody.assign(inBytes);
}

void LMIMEMessage::SetHeader(const char* inText, std::size_t inLength)
{
    std::string_view text = inText ? std::string_view(inText, inLength) : std::string_view();
    // A line break left at the end would make a blank line and so end the header block too early.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    mRawHeader = true;
    mHeaderText.assign(text).append("\r\n");
}

void LMIMEMessage::AddMessageBodySegment(std::unique_ptr<LMIMEMessage> inPart)
{
    if (!inPart)
        throw LException(paramErr, __func__, __FILE__, __LINE__, "!(inPart != nil)");
    if (inPart.get() == this)
    {
        (void)inPart.release(); // the caller still owns this entity: never delete it here
        throw LException(paramErr, __func__, __FILE__, __LINE__, "!(inPart != this)");
    }
    inPart->SetLevel(mLevel + 1);
    mParts.push_back(std::move(inPart));
    mMIMEVersion = "1.0";
    if (mContentType.empty())
        mContentType = "multipart/mixed";
}

void LMIMEMessage::SetLevel(int inLevel)
{
    mLevel = inLevel;
    // A part that already has sub-parts takes them along: joining a container at level 1 puts it
    // at level 2 and them at level 3.
    for (auto& part : mParts)
        part->SetLevel(inLevel + 1);
}

const std::string& LMIMEMessage::GetBoundary() const
{
    if (mBoundary.empty())
        mBoundary = "==_Boundary-" + std::to_string(mLevel) + "_==";
    return mBoundary;
}

std::string LMIMEMessage::RenderHeaderBlock() const
{
    std::string text;
    if (mRawHeader)
    {
        text = mHeaderText;
    }
    else
    {
        if (!mMIMEVersion.empty())
        {
            CheckHeaderValue("MIME-Version", mMIMEVersion);
            AppendHeaderLine(text, "MIME-Version", mMIMEVersion);
        }
        if (!mContentType.empty())
        {
            CheckHeaderValue("Content-Type", mContentType);
            if (IsMultipart())
                AppendHeaderLine(text, "Content-Type", mContentType + "; boundary=\"" + GetBoundary() + "\"");
            else
                AppendHeaderLine(text, "Content-Type", mContentType);
        }
        if (!IsMultipart() && !mTransferEncoding.empty())
        {
            CheckHeaderValue("Content-Transfer-Encoding", mTransferEncoding);
            AppendHeaderLine(text, "Content-Transfer-Encoding", mTransferEncoding);
        }
        AppendOwnHeaderLines(text);
    }
    text.append("\r\n");
    return text;
}

void LMIMEMessage::AppendOwnHeaderLines(std::string&) const {}

void LMIMEMessage::AppendPieces(std::vector<std::string>& ioPieces) const
{
    ioPieces.push_back(RenderHeaderBlock());
    if (!IsMultipart())
    {
        // Pushed even when the body is empty, so an entity gives at least two pieces and a sender
        // can mark the last one.
        ioPieces.push_back(mBody);
        return;
    }
    const std::string& boundary = GetBoundary();
    for (const auto& part : mParts)
    {
        // The leading CR LF belongs to the separator, so the text before it need not end with a
        // line break.
        ioPieces.push_back("\r\n--" + boundary + "\r\n");
        part->AppendPieces(ioPieces);
    }
    ioPieces.push_back("\r\n--" + boundary + "--\r\n");
}

std::string LMIMEMessage::Render() const
{
    std::vector<std::string> pieces;
    AppendPieces(pieces);
    std::string text;
    for (const std::string& piece : pieces)
        text += piece;
    return text;
}
