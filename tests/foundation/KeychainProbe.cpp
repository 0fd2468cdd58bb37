// A second process for the keychain tests: finds, stores or deletes one password
// through the program's own functions, in the environment it was started with.
//   keychain_probe find <server> <user>    prints the password
//   keychain_probe store <server> <user>   reads the password from standard input
//   keychain_probe delete <server> <user>
// Exits 0 on success, otherwise 1 after printing the status and its reason.

#include "Keychain.h"

#include "SystemLibraryLeaks.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const std::string command = argv[1];
    OSStatus status = errSecParam;
    std::string message;
    if (command == "find")
    {
        CFixedString256 password;
        status = FindKeychainPassword(argv[2], argv[3], password, &message);
        if (status == errSecSuccess)
            std::fwrite(password.c_str(), 1, std::strlen(password), stdout);
    }
    else if (command == "store")
    {
        const std::string password((std::istreambuf_iterator<char>(std::cin)),
                                   std::istreambuf_iterator<char>());
        status = StoreKeychainPassword(argv[2], argv[3], password.c_str(), &message);
    }
    else if (command == "delete")
        status = DeleteKeychainPassword(argv[2], argv[3], &message);
    if (status != errSecSuccess)
        std::printf("status %d: %s\n", int(status), message.c_str());
    return status == errSecSuccess ? 0 : 1;
}
