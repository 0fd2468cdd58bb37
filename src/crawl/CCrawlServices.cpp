/*
 * Holds the installed services in an atomic pointer; while that is null, the lookup falls back to
 * the static defaults.
 */
#include "CCrawlServices.h"

#include <atomic>

namespace
{
CCrawlServices sDefaults;
std::atomic<CCrawlServices*> sInstalled{nullptr};
} // namespace

CCrawlServices& GetCrawlServices()
{
    CCrawlServices* installed = sInstalled.load();
    return installed ? *installed : sDefaults;
}

CCrawlServices* SetCrawlServices(CCrawlServices* inServices)
{
    return sInstalled.exchange(inServices);
}
