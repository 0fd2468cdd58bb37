#include "PublicSuffix.h"

#include "AsciiText.h"

#include <libpsl.h>

#include <string>

namespace
{
// The newest of the list built into libpsl and the system's copy (package
// publicsuffix), read once and kept for the run: lookups only read it.
const psl_ctx_t* List()
{
    static const psl_ctx_t* const sList = []() -> const psl_ctx_t*
    {
        if (const psl_ctx_t* latest = psl_latest(nullptr))
            return latest;
        return psl_builtin();
    }();
    return sList;
}
} // namespace

bool IsPublicSuffix(std::string_view inDomain)
{
    std::string domain;
    domain.reserve(inDomain.size());
    for (const char c : inDomain)
        domain.push_back(AsciiToLower(c));
    if (domain.empty())
        return false;
    if (const psl_ctx_t* list = List())
        return psl_is_public_suffix2(list, domain.c_str(), PSL_TYPE_ANY) != 0;
    return domain.find('.') == std::string::npos;
}
