// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of UniqueFd: one close wherever ownership ends, errno kept by Reset.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "util/posix/UniqueFd.h"

namespace {

// Follows raw descriptor numbers through moves, release, reset and close of UniqueFd, and asks the
// kernel with F_GETFD whether each number is still open. No descriptor may be opened between a
// close and its check, because the lowest free number is handed out again and the check would see
// the new one.
bool IsOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

int OpenNull()
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

}  // namespace

TEST(UniqueFd, ClosesOnceWhereverOwnershipEnds)
{
    int raw = -1;
    {
        UniqueFd a(OpenNull());
        raw = a.get();
        ASSERT_TRUE(IsOpen(raw));
        UniqueFd b(std::move(a));
        // Reading the moved-from object is intended: it must hold nothing, or its destructor would
        // close the descriptor a second time.
        EXPECT_FALSE(a.valid());
        EXPECT_EQ(b.get(), raw);
        UniqueFd c;
        c = std::move(b);
        EXPECT_TRUE(IsOpen(raw));
    }
    EXPECT_FALSE(IsOpen(raw));

    UniqueFd held(OpenNull());
    const int released = held.release();
    EXPECT_FALSE(held.valid());
    held.reset();
    EXPECT_TRUE(IsOpen(released)) << "a released descriptor is the caller's";
    ::close(released);
}

TEST(UniqueFd, ResetClosesTheOldOneAndKeepsErrno)
{
    UniqueFd fd(OpenNull());
    const int first = fd.get();
    const int second = OpenNull();
    // Set after the last open, which could itself change errno.
    errno = ESRCH;
    fd.reset(second);
    EXPECT_EQ(errno, ESRCH) << "a caller reports the failure that made it give up";
    EXPECT_FALSE(IsOpen(first));
    EXPECT_TRUE(IsOpen(second));
    EXPECT_EQ(fd.close(), 0);
    EXPECT_FALSE(IsOpen(second));
    EXPECT_EQ(fd.close(), 0) << "nothing held, nothing closed";
}
