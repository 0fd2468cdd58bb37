#pragma once
// LMIMEMessage: one MIME entity of a mail message, either a body of its own or
// a multipart container of sub-parts (which it owns and destroys with itself).
//
// Rendering: the header block, CR LF, then the body part. The header block is
// the raw header text when one was set (the attachments), else the lines
// MIME-Version, Content-Type (with the boundary for a multipart entity) and, for
// an entity without sub-parts, Content-Transfer-Encoding, each only when it has
// a value. A multipart body is every sub-part after the separator
// "\r\n--BOUNDARY\r\n", then "\r\n--BOUNDARY--\r\n"; the boundary is
// "==_Boundary-N_==" with N the entity's nesting level (1 on its own, one more
// for each container around it), so nested boundaries never meet.
//
// Header values holding a CR, an LF or a NUL are refused when rendered
// (LException paramErr): no value can start a header line of its own.

#include "MacTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class LMIMEMessage
{
public:
    LMIMEMessage() = default;
    virtual ~LMIMEMessage() = default;
    LMIMEMessage(const LMIMEMessage&) = delete;
    LMIMEMessage& operator=(const LMIMEMessage&) = delete;

    // Stores the type. A multipart type with a boundary="..." parameter gives its
    // boundary and loses the parameter. Sets the MIME version "1.0" when none is set.
    void SetContentType(std::string_view inType);
    void SetContentTransferEncoding(std::string_view inEncoding);
    // Removes any sub-parts and stores the bytes as the body; a length of 0 takes
    // the bytes up to the first NUL.
    void SetMessageBody(const char* inBytes, std::size_t inLength = 0);
    void SetMessageBody(std::string_view inBytes);
    // Raw-header mode: the entity's header block is exactly this text, without
    // its trailing CRs and LFs, plus one CR LF.
    void SetHeader(const char* inText, std::size_t inLength);
    // Adds an owned sub-part: its level (and its own parts') becomes this entity's
    // plus one; this entity gets MIME version 1.0 and, without a type yet,
    // "multipart/mixed". A null part is refused with LException paramErr.
    void AddMessageBodySegment(std::unique_ptr<LMIMEMessage> inPart);

    const std::string& GetContentType() const { return mContentType; }
    const std::string& GetContentTransferEncoding() const { return mTransferEncoding; }
    const std::string& GetMIMEVersion() const { return mMIMEVersion; }
    const std::string& GetBody() const { return mBody; }
    int GetLevel() const { return mLevel; }
    bool IsMultipart() const { return !mParts.empty(); }
    const std::vector<std::unique_ptr<LMIMEMessage>>& GetParts() const { return mParts; }
    // The boundary, made from the level when first needed.
    const std::string& GetBoundary() const;

    // The whole entity as text.
    std::string Render() const;
    // The same text in the pieces the SMTP connection sends one by one: the header
    // block with its closing CR LF; then the body, or for a multipart entity each
    // separator, each part's pieces and the closing line.
    void AppendPieces(std::vector<std::string>& ioPieces) const;
    // The header block with its closing CR LF.
    std::string RenderHeaderBlock() const;

protected:
    // Header lines after the MIME ones (the mail message's own).
    virtual void AppendOwnHeaderLines(std::string& ioText) const;
    void SetLevel(int inLevel);

private:
    bool mRawHeader = false;
    std::string mHeaderText;
    std::string mBody;
    std::string mMIMEVersion;
    std::string mContentType;
    std::string mTransferEncoding;
    mutable std::string mBoundary;
    int mLevel = 1;
    std::vector<std::unique_ptr<LMIMEMessage>> mParts;
};
