#pragma once
// What went wrong with a fetch, for every fetch of the program (the synchronous
// fetch and the crawl's fetcher alike), and the one table of sentences that say
// so. A sentence never repeats the URL, which may hold a password.

#include <cstdint>
#include <string>
#include <string_view>

enum class EFetchError
{
    kNone,
    kBadRequest,       // a malformed or over-long URL, an unknown method, a header field holding a line break
    kRefusedScheme,    // a URL or a redirect to a scheme other than http and https (ftp where allowed)
    kConnect,          // host not found, connection refused
    kTLS,              // certificate not verified, handshake failed
    kTimeout,          // the connect, total or idle time-out passed
    kTooLarge,         // the body is larger than the transfer's cap
    kHeaderTooLarge,   // a response header larger than the network library reads
    kTooManyRedirects, // more redirects than the transfer follows
    kCancelled,        // the cancel flag was set
    kTransfer,         // the connection broke or the response was malformed
    kWrite,            // the receiver could not keep the bytes
    kDiskFull,         // the receiver's disk is full, or would fall below the room kept free
    kSetUp,            // the network library could not be initialised or refused a setting
};

// The outcome of a fetch: kNone and no text, or the error and a sentence for the user.
struct FetchStatus
{
    EFetchError mError = EFetchError::kNone;
    std::string mText;

    bool Ok() const { return mError == EFetchError::kNone; }
};

// The sentence for inError, without the final period. inLimit is the number the
// sentence names: the byte cap of kTooLarge, the redirect count of kTooManyRedirects.
std::string FetchErrorText(EFetchError inError, std::int64_t inLimit = 0);

// A failed status: the sentence for inError, then inDetail (what the network
// library or the caller adds, never the URL) in parentheses.
FetchStatus FetchFailure(EFetchError inError, std::string_view inDetail = {}, std::int64_t inLimit = 0);

// The fetch errors that mean the network failed (no connection, a secure
// connection that could not be verified, a broken transfer), as against a
// refused request, a time-out, a cancel or a cap.
bool IsNetworkFailure(EFetchError inError);
