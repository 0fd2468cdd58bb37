/*
 * Turns fetch errors into sentences for the user and into failed statuses. FetchErrorText gives
 * the bare sentence, and FetchFailure adds the detail and the final period, so a detail should
 * bring no period of its own.
 */
#include "FetchError.h"

std::string FetchErrorText(EFetchError inError, std::int64_t inLimit)
{
    switch (inError)
    {
    case EFetchError::kNone:
        return {};
    case EFetchError::kBadRequest:
        return "The request cannot be made";
    case EFetchError::kRefusedScheme:
        return "Only http and https URLs are fetched";
    case EFetchError::kConnect:
        return "Could not connect to the server";
    case EFetchError::kTLS:
        return "The secure connection could not be verified";
    case EFetchError::kTimeout:
        return "The server did not answer in time";
    case EFetchError::kTooLarge:
        // The number is printed as given: a limit of 1024 reads "larger than 1024 bytes", and a
        // caller that leaves inLimit out gets 0 in the sentence.
        return "The response is larger than " + std::to_string(inLimit) + " bytes";
    case EFetchError::kHeaderTooLarge:
        return "The server sent a response header too large to read";
    case EFetchError::kTooManyRedirects:
        return "Stopped after " + std::to_string(inLimit) + " redirects";
    case EFetchError::kCancelled:
        return "The fetch was cancelled";
    case EFetchError::kTransfer:
        return "The transfer failed";
    case EFetchError::kWrite:
        return "The received data could not be kept";
    case EFetchError::kDiskFull:
        return "The disk is full";
    case EFetchError::kSetUp:
        return "The network library could not set the transfer up";
    }
    // The switch has no default, so a compiler can warn about an enumerator without a sentence;
    // this line serves values outside the enumeration.
    return "The fetch failed";
}

FetchStatus FetchFailure(EFetchError inError, std::string_view inDetail, std::int64_t inLimit)
{
    FetchStatus status;
    status.mError = inError;
    status.mText = FetchErrorText(inError, inLimit);
    // kBadRequest with the detail "unsupported request method" becomes "The request cannot be made
    // (unsupported request method)."
    if (!inDetail.empty())
    {
        status.mText.append(" (");
        status.mText.append(inDetail);
        status.mText.push_back(')');
    }
    status.mText.push_back('.');
    return status;
}

bool IsNetworkFailure(EFetchError inError)
{
    // kWrite, kDiskFull and kSetUp count as local trouble and give false as well.
    return inError == EFetchError::kConnect || inError == EFetchError::kTLS ||
           inError == EFetchError::kTransfer;
}
