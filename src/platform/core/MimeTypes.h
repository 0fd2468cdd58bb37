#pragma once
// File-name mappings: extension to MIME type and to the Mac type and creator
// codes the program still compares. The MIME types come from the mime.types
// files (the user's ~/.mime.types first, then /etc/mime.types); the codes come
// from a small table of our own for the kinds of file a site holds.

#include "InternetConfig.h"
#include "MacTypes.h"

#include <cstddef> // size_t
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CMimeTypes
{
public:
    struct Mapping
    {
        std::string mExtension; // lower case, without the dot
        std::string mMIMEType;
        OSType mFileType = 0;
        OSType mCreator = 0;
    };

    CMimeTypes() = default;

    // The table built once from the user's and the system's mime.types and our codes.
    static const CMimeTypes& Shared();

    // Adds the mappings of one mime.types file: "type ext ext ..." lines, '#' comments.
    // An extension already mapped keeps its first MIME type. False when it cannot be read.
    bool ReadMimeTypesFile(const char* inPath);
    // Gives every mapped extension the type and creator codes of our table, and adds
    // the table's extensions that no file mapped.
    void AddMacCodes();

    // The mapping of an extension (without the dot; case does not matter), or null.
    const Mapping* FindExtension(std::string_view inExtension) const;
    // The mapping of a file name's extension (the text after its last '.'), or null.
    const Mapping* FindFileName(std::string_view inFileName) const;
    // Every extension mapped to the MIME type (case does not matter), in table order;
    // the first one is the usual extension for the type.
    std::vector<std::string> ExtensionsForMIMEType(std::string_view inMIMEType) const;
    const std::vector<Mapping>& Mappings() const { return mMappings; }

    // The mapping as an Internet Config map entry (extension with its dot).
    static void FillMapEntry(const Mapping& inMapping, ICMapEntry& outEntry);

private:
    void Add(std::string inExtension, std::string inMIMEType);

    std::vector<Mapping> mMappings; // in the order the files list them
    std::unordered_map<std::string, std::size_t> mByExtension;
};
