/*
 * Checks that TFileDescriptor passes ownership of a descriptor from owner to owner so that it is
 * closed once, by whichever owner holds it last, and that WriteAllBytes reports a write to a full
 * device as a failure with errno set.
 */
#include "platform/FileDescriptor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

using namespace qorv;

namespace {

bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

} // namespace

// Exactly one owner closes a descriptor, exactly once: moved, released or closed early.
TEST(FileDescriptor, OneOwnerClosesOnce) {
    int raw = -1;
    {
        TFileDescriptor first(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(first.Valid());
        raw = first.Get();
        TFileDescriptor second(std::move(first));
        EXPECT_FALSE(first.Valid());
        EXPECT_EQ(second.Get(), raw);
        TFileDescriptor third;
        third = std::move(second);
        EXPECT_TRUE(IsOpen(raw));
    }
    // Leaving the block destroyed third, which closed the descriptor; first and second had been
    // moved from and closed nothing.
    EXPECT_FALSE(IsOpen(raw));

    TFileDescriptor released(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    raw = released.Release();
    EXPECT_FALSE(released.Valid());
    EXPECT_TRUE(IsOpen(raw));
    ::close(raw);

    TFileDescriptor closed(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    raw = closed.Get();
    EXPECT_TRUE(closed.Close());
    EXPECT_FALSE(closed.Valid());
    EXPECT_FALSE(IsOpen(raw));
    // Closing an owner that is already closed still reports success.
    EXPECT_TRUE(closed.Close());
}

TEST(FileDescriptor, AWriteToAFullDeviceFails) {
    TFileDescriptor full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    if (!full.Valid()) GTEST_SKIP() << "no /dev/full";
    errno = 0;
    EXPECT_FALSE(WriteAllBytes(full.Get(), "bytes"));
    EXPECT_EQ(errno, ENOSPC);
}
