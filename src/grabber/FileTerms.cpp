#include "FileTerms.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CTermCache.h"
#include "FileSystem.h"
#include "FileTermsDetail.h"
#include "Folders.h"
#include "Frameworks.h"
#include "LThreadEvent.h"
#include "PropertyList.h"

extern char** environ;

namespace
{
constexpr char kExtractorName[] = "glossmill";
constexpr char kTermsFileName[] = "index-1965.dat";

// The program's environment with TMPDIR pointing at the extraction's own folder.
std::vector<std::string> ExtractorEnvironment(const std::string& inFolder)
{
    std::vector<std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry)
        if (std::strncmp(*entry, "TMPDIR=", 7) != 0)
            environment.emplace_back(*entry);
    environment.push_back("TMPDIR=" + inFolder);
    return environment;
}

void ReportStartFailure(const std::string& inProgram, int inError)
{
    // Once a run: a search starts the extractor for every file it walks.
    static std::atomic<bool> sReported{false};
    if (!sReported.exchange(true))
        std::fprintf(stderr, "Quillfin: cannot start the term extractor %s (%s)\n", inProgram.c_str(),
                     std::strerror(inError));
}

// Runs the extractor on one file; true when it exited by itself, in time, with 0.
bool RunExtractor(const std::string& inProgram, const std::string& inPath, const std::string& inFolder,
                  std::chrono::milliseconds inTimeLimit)
{
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The extractor gets none of the program's other files and sockets.
    ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    // Its own process group, so that the time limit ends whatever it started too;
    // default signal handling and no blocked signals, whatever ours are.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, sig);
    ::posix_spawnattr_setflags(&attributes,
                               POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawnattr_setsigmask(&attributes, &noSignals);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);

    std::vector<std::string> environment = ExtractorEnvironment(inFolder);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = inProgram;
    std::string path = inPath;
    char* argv[] = {program.data(), path.data(), nullptr};

    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
    {
        ReportStartFailure(inProgram, spawned);
        return false;
    }

    // A helper waits for the end without reaping it, so the process id stays the
    // extractor's until we reap it here; meanwhile the caller waits without the
    // run token, and other cooperative threads go on.
    LThreadEvent ended;
    std::thread waiter(
        [pid, &ended]
        {
            siginfo_t info;
            while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR)
            {
            }
            ended.Signal();
        });
    const bool inTime = ended.Wait(inTimeLimit);
    if (!inTime)
    {
        ::kill(-pid, SIGKILL);
        ended.Wait();
    }
    waiter.join();
    int status = 0;
    pid_t reaped = -1;
    while ((reaped = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR)
    {
    }
    if (!inTime)
        std::fprintf(stderr, "Quillfin: the term extractor took too long over %s and was stopped\n",
                     inPath.c_str());
    return inTime && reaped == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The string-to-number entries of the extractor's dictionary, added to ioTerms.
void ReadTermsFile(const std::string& inPath, CFMutableDictionaryRef ioTerms)
{
    std::unique_ptr<char[]> bytes;
    SInt64 count = 0;
    if (ReadWholeFile(inPath, bytes, count) != noErr)
        return;
    CFRef<CFPropertyListRef> value(
        CreatePropertyListFromBytes(bytes.get(), std::size_t(count), kCFPropertyListImmutable));
    if (!value || CFGetTypeID(value) != kCFDictionaryTypeID)
        return;
    for (const auto& [key, number] : static_cast<CFDictionaryRef>(value.Get())->Entries())
        if (CFGetTypeID(key) == kCFStringTypeID && CFGetTypeID(number) == kCFNumberTypeID)
            CFDictionarySetValue(ioTerms, key, number);
}

CFDictionaryRef DictionaryOfTerms(const SFileTerms& inTerms)
{
    CFMutableDictionaryRef terms =
        CFDictionaryCreateMutable(kCFAllocatorDefault, CFIndex(inTerms.Count()),
                                  &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    inTerms.ForEach(
        [&](std::string_view inTerm, SInt64 inCount)
        {
            CFRef<CFStringRef> key(
                CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(inTerm.data()),
                                        CFIndex(inTerm.size()), kCFStringEncodingUTF8, false));
            CFRef<CFNumberRef> count(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &inCount));
            if (key && count)
                CFDictionarySetValue(terms, key, count);
        });
    return terms;
}

// The terms of a dictionary as the cache keeps them; none when the cache could
// not keep them all (a term holding a space, which parts the term list text).
std::optional<SFileTerms> TermsOfDictionary(CFDictionaryRef inTerms)
{
    SFileTerms terms;
    for (const auto& [key, value] : inTerms->Entries())
        if (CFGetTypeID(key) == kCFStringTypeID && CFGetTypeID(value) == kCFNumberTypeID)
        {
            const std::string term = static_cast<CFStringRef>(key)->UTF8();
            if (term.empty() || term.find(' ') != std::string::npos)
                return std::nullopt;
            terms.Add(term, static_cast<CFNumberRef>(value)->IntegerValue());
        }
    return terms;
}

bool CountIsHigher(CFNumberRef inA, CFNumberRef inB)
{
    if (!inA->IsFloat() && !inB->IsFloat())
        return inA->IntegerValue() > inB->IntegerValue();
    return inA->FloatValue() > inB->FloatValue();
}
} // namespace

namespace file_terms_detail
{
std::string TermExtractorPath()
{
    const std::string folder = FrameworksFolder();
    return folder.empty() ? std::string() : JoinPath(folder, kExtractorName);
}

CFDictionaryRef ExtractFileTermsWith(const std::string& inExtractor, const FSRef& inFile,
                                     std::chrono::milliseconds inTimeLimit)
{
    CFMutableDictionaryRef terms = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!inFile.IsValid() || inExtractor.empty())
        return terms;
    std::fprintf(stderr, "Indexing %s\n", inFile.mPath.c_str());

    const std::string temporary = FolderPath(kTemporaryFolderType);
    if (temporary.empty())
        return terms;
    std::string folder = JoinPath(temporary, "terms-XXXXXX");
    if (!::mkdtemp(folder.data()))
        return terms;
    if (RunExtractor(inExtractor, inFile.mPath, folder, inTimeLimit))
        ReadTermsFile(JoinPath(folder, kTermsFileName), terms);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return terms;
}
} // namespace file_terms_detail

CFDictionaryRef ExtractFileTerms(const FSRef& inFile)
{
    return file_terms_detail::ExtractFileTermsWith(file_terms_detail::TermExtractorPath(), inFile,
                                                   file_terms_detail::kExtractionTimeLimit);
}

CFArrayRef SortTerms(CFDictionaryRef inTerms, bool inAlphabetical, CFArrayRef* outCounts)
{
    struct Term
    {
        CFStringRef mKey;
        CFNumberRef mCount;
    };
    std::vector<Term> terms;
    if (inTerms)
        for (const auto& [key, value] : inTerms->Entries())
            if (CFGetTypeID(key) == kCFStringTypeID && CFGetTypeID(value) == kCFNumberTypeID)
                terms.push_back({static_cast<CFStringRef>(key), static_cast<CFNumberRef>(value)});
    const auto alphabetical = [](const Term& a, const Term& b)
    { return a.mKey->Characters() < b.mKey->Characters(); };
    if (inAlphabetical)
        std::sort(terms.begin(), terms.end(), alphabetical);
    else
        std::sort(terms.begin(), terms.end(),
                  [&](const Term& a, const Term& b)
                  {
                      if (CountIsHigher(a.mCount, b.mCount))
                          return true;
                      if (CountIsHigher(b.mCount, a.mCount))
                          return false;
                      return alphabetical(a, b);
                  });
    CFMutableArrayRef keys =
        CFArrayCreateMutable(kCFAllocatorDefault, CFIndex(terms.size()), &kCFTypeArrayCallBacks);
    CFMutableArrayRef counts =
        outCounts ? CFArrayCreateMutable(kCFAllocatorDefault, CFIndex(terms.size()), &kCFTypeArrayCallBacks)
                  : nullptr;
    for (const Term& term : terms)
    {
        CFArrayAppendValue(keys, term.mKey);
        if (counts)
            CFArrayAppendValue(counts, term.mCount);
    }
    if (outCounts)
        *outCounts = counts;
    return keys;
}

CFStringRef GetFileTerms(const FSRef& inFile, CFStringRef inSeparator, bool inAlphabetical)
{
    // Terms a search has just extracted are taken from the cache: the same terms.
    const std::optional<CTermCache::SIdentity> identity =
        inFile.IsValid() ? CTermCache::IdentityOf(inFile.mPath) : std::nullopt;
    CFRef<CFDictionaryRef> terms;
    if (identity)
        if (const std::shared_ptr<const SFileTerms> cached =
                CTermCache::Shared().Find(inFile.mPath, *identity))
            terms.Reset(DictionaryOfTerms(*cached));
    if (!terms)
    {
        terms.Reset(ExtractFileTerms(inFile));
        // An empty dictionary is also what a failed extraction gives: not kept.
        if (identity && CFDictionaryGetCount(terms) > 0)
            if (std::optional<SFileTerms> kept = TermsOfDictionary(terms))
                CTermCache::Shared().Store(inFile.mPath, *identity,
                                           std::make_shared<const SFileTerms>(std::move(*kept)));
    }
    if (CFDictionaryGetCount(terms) == 0)
        return nullptr;
    CFRef<CFArrayRef> sorted(SortTerms(terms, inAlphabetical));
    CFMutableStringRef text = CFStringCreateMutable(kCFAllocatorDefault, 0);
    for (CFTypeRef term : sorted.Get()->Values())
    {
        CFStringAppend(text, static_cast<CFStringRef>(term));
        if (inSeparator)
            CFStringAppend(text, inSeparator);
    }
    return text;
}
