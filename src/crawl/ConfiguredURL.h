#pragma once
// ConfiguredURL: the bookmark record, a URL record plus the name of the
// configuration to grab it with.

#include "CFixedString.h"
#include "CURL.h"

class ConfiguredURL : public CURL
{
public:
    ConfiguredURL() = default;
    explicit ConfiguredURL(const char* inURLText, const char* inConfigurationName = "")
        : CURL(inURLText), mConfigurationName(inConfigurationName)
    {
    }
    ConfiguredURL(const ConfiguredURL&) = default;
    ConfiguredURL& operator=(const ConfiguredURL& inOther)
    {
        CURL::Assign(inOther);
        mConfigurationName = inOther.mConfigurationName;
        return *this;
    }
    ~ConfiguredURL() override = default;

    CFixedString256 mConfigurationName; // at most 255 characters
};
