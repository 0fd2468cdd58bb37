#pragma once
// CGroupPath: the folders from the top level of the bookmark tree down to one
// folder, outermost first, each as its name and its configuration name. The
// root is never a step: the empty path names the root.

#include "CFixedString.h"
#include "CPooledList.h"

struct CGroupPathStep
{
    CGroupPathStep() = default;
    CGroupPathStep(const char* inName, const char* inConfigurationName)
        : mName(inName), mConfigurationName(inConfigurationName)
    {
    }

    CFixedString256 mName;
    CFixedString256 mConfigurationName;
};

class CGroupPath : public CPooledList<CGroupPathStep>
{
public:
    CGroupPath& AppendStep(const char* inName, const char* inConfigurationName = "")
    {
        Append(CGroupPathStep(inName, inConfigurationName));
        return *this;
    }
};
