/*
 * Holds the program's one set of links, which SetGrabberLinks replaces as a whole.
 */
#include "GrabberLinks.h"

#include <utility>

namespace
{
SGrabberLinks& Links()
{
    static SGrabberLinks links;
    return links;
}
} // namespace

const SGrabberLinks& GetGrabberLinks()
{
    return Links();
}

void SetGrabberLinks(SGrabberLinks inLinks)
{
    Links() = std::move(inLinks);
}
