// A second process for the preferences tests: "get KEY" prints the stored value
// (or "<absent>"), "set KEY VALUE" stores one.
#include "Preferences.h"

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "get") == 0)
    {
        std::unique_ptr<char[]> value(GetPreference(argv[2]));
        std::fputs(value ? value.get() : "<absent>", stdout);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "set") == 0)
        return SetPreference(argv[3], argv[2]);
    std::fputs("usage: get KEY | set KEY VALUE\n", stderr);
    return 2;
}
