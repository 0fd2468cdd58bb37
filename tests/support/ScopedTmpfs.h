#pragma once
// A small file system of a test's own: a tmpfs of a given size mounted on a new
// folder, unmounted (lazily, so a file still open cannot keep it) and removed
// when the object goes. Mounting needs the superuser (the tests run as root in
// CI); without it, or where the system refuses the mount, Reason() says why and
// the test skips with it.
//
//   testing_support::ScopedTmpfs disk(mSandbox.Root() / "small", 32 * 1024 * 1024);
//   if (!disk.Mounted())
//       GTEST_SKIP() << disk.Reason();

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace testing_support
{
class ScopedTmpfs
{
public:
    ScopedTmpfs(const std::filesystem::path& inFolder, std::int64_t inBytes) : mFolder(inFolder)
    {
        std::error_code error;
        std::filesystem::create_directories(mFolder, error);
        if (error)
        {
            mReason = "cannot make " + mFolder.string() + ": " + error.message();
            return;
        }
        if (::geteuid() != 0)
        {
            mReason = "mounting a small tmpfs needs the superuser; the test runs as uid " +
                      std::to_string(::geteuid());
            return;
        }
        const std::string options = "size=" + std::to_string(inBytes) + ",mode=0700";
        if (::mount("tmpfs", mFolder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        {
            mReason = std::string("the system refused to mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mMounted = true;
    }
    ~ScopedTmpfs()
    {
        if (mMounted)
            ::umount2(mFolder.c_str(), MNT_DETACH);
        std::error_code ignored;
        std::filesystem::remove(mFolder, ignored);
    }
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

    // Makes the file system read-only (a remount); false, with the reason, when refused.
    bool MakeReadOnly()
    {
        if (mMounted && ::mount(nullptr, mFolder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0)
            return true;
        mReason = std::string("the system refused to make the tmpfs read-only: ") + std::strerror(errno);
        return false;
    }

    bool Mounted() const { return mMounted; }
    const std::string& Reason() const { return mReason; }
    const std::filesystem::path& Folder() const { return mFolder; }

    // Bytes an unprivileged writer may still use, and the file system's size.
    std::int64_t FreeBytes() const
    {
        struct statvfs room = {};
        ::statvfs(mFolder.c_str(), &room);
        return std::int64_t(room.f_bavail) * std::int64_t(room.f_frsize);
    }
    std::int64_t TotalBytes() const
    {
        struct statvfs room = {};
        ::statvfs(mFolder.c_str(), &room);
        return std::int64_t(room.f_blocks) * std::int64_t(room.f_frsize);
    }

private:
    std::filesystem::path mFolder;
    bool mMounted = false;
    std::string mReason;
};
} // namespace testing_support
