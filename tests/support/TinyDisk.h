#pragma once
// A real full disk for fault tests: a tiny tmpfs mounted in a mount namespace of this
// test process alone, so nothing outside sees it. Needs root (CI has it); Ok() says
// whether it could be made.

#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

class TinyDisk {
public:
    explicit TinyDisk(std::string folder) : folder_(std::move(folder))
    {
        mounted_ = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~TinyDisk()
    {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    TinyDisk(const TinyDisk&) = delete;
    TinyDisk& operator=(const TinyDisk&) = delete;

    bool Ok() const { return mounted_; }

    // Takes every free block but for the few a small file already holds.
    void Fill() const
    {
        const int filler = ::open((folder_ + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
        const std::string block(4096, 'x');
        while (::write(filler, block.data(), block.size()) > 0) {
        }
        ::close(filler);
    }

private:
    std::string folder_;
    bool mounted_ = false;
};

} // namespace testsupport
