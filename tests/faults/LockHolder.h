#pragma once
// Another program that holds the data file's lock: a child process takes it and keeps
// it until Release() or the end of the holder's life.

#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace faults {

class LockHolder {
public:
    // Returns once the child holds the lock.
    explicit LockHolder(const std::string& path)
    {
        int ready[2], hold[2];
        if (::pipe(ready) != 0 || ::pipe(hold) != 0)
            throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            const int fd = ::open(path.c_str(), O_RDWR);
            char c = 0;
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(ready[1], &c, 1) != 1)
                ::_exit(1);
            ::_exit(::read(hold[0], &c, 1) == 0 ? 0 : 1);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        release_ = hold[1];
        char c;
        const bool holds = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        if (!holds)
            throw std::runtime_error("the holder did not take the lock");
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    ~LockHolder()
    {
        Release();
        ::waitpid(pid_, nullptr, 0);
    }

    // Lets go of the lock; the child ends.
    void Release()
    {
        if (release_ >= 0)
            ::close(release_);
        release_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
};

} // namespace faults
