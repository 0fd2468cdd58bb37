/*
 * Sets up one libcurl share handle and lends it to at most one transfer at a time by way of an
 * atomic flag. The handle stays null when any set-up step fails; IsValid and Lend then answer
 * false. Each successful Lend needs one GiveBack, or later calls to Lend keep failing.
 */
#include "CCurlShare.h"

#include "CurlSetup.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>

struct CCurlShare::Impl
{
    CURLSH* mShare = nullptr;
    std::atomic<bool> mLent{false};
    // One lock per kind of shared data, as libcurl asks.
    std::mutex mLocks[CURL_LOCK_DATA_LAST];

    static void Lock(CURL*, curl_lock_data inData, curl_lock_access, void* inImpl)
    {
        // inData indexes mLocks directly, which is why the array has CURL_LOCK_DATA_LAST entries.
        static_cast<Impl*>(inImpl)->mLocks[inData].lock();
    }
    static void Unlock(CURL*, curl_lock_data inData, void* inImpl)
    {
        static_cast<Impl*>(inImpl)->mLocks[inData].unlock();
    }
};

CCurlShare::CCurlShare() : mImpl(std::make_unique<Impl>())
{
    if (!CurlGlobalInit())
        return;
    CURLSH* share = curl_share_init();
    if (!share)
        return;
    const bool ok = curl_share_setopt(share, CURLSHOPT_USERDATA, mImpl.get()) == CURLSHE_OK &&
                    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Impl::Lock) == CURLSHE_OK &&
                    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Impl::Unlock) == CURLSHE_OK &&
                    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) == CURLSHE_OK &&
                    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK &&
                    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK;
    // A non-null mShare therefore means that all six options were accepted.
    if (ok)
        mImpl->mShare = share;
    else
        curl_share_cleanup(share);
}

CCurlShare::~CCurlShare()
{
    // Closes the connections kept in the share.
    if (mImpl->mShare)
        curl_share_cleanup(mImpl->mShare);
}

bool CCurlShare::IsValid() const
{
    return mImpl->mShare != nullptr;
}

bool CCurlShare::Lend(void* inEasyHandle)
{
    // exchange returns the old value, so of two racing threads only one sees false and goes on.
    // The acquire pairs with the release in GiveBack.
    if (!mImpl->mShare || mImpl->mLent.exchange(true, std::memory_order_acquire))
        return false;
    if (curl_easy_setopt(static_cast<CURL*>(inEasyHandle), CURLOPT_SHARE, mImpl->mShare) != CURLE_OK)
    {
        // The flag was already taken above; without this the share would stay lent for good.
        GiveBack();
        return false;
    }
    return true;
}

void CCurlShare::GiveBack()
{
    mImpl->mLent.store(false, std::memory_order_release);
}
