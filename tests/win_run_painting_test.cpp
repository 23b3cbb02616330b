// The frame pacer's wake as the program's own message loop waits for it.
#include "loop_wake_timer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

// While the program's loop waits, the wake is only a deadline for that wait's timeout.
TEST(LoopWakeTimer, IsTheTimeoutOfTheLoopsWait)
{
    std::int64_t now = 1'000'000'000;
    const HWND none = nullptr;
    LoopWakeTimer wake(none, 7, [&now] { return now; });
    wake.setLoopWaits(true);
    EXPECT_EQ(wake.timeout(), INFINITE);
    EXPECT_FALSE(wake.due());

    wake.start(17);
    EXPECT_EQ(wake.timeout(), 17u);
    now += 16'500'000;
    // Rounded up: the wait never ends before the deadline.
    EXPECT_EQ(wake.timeout(), 1u);
    EXPECT_FALSE(wake.due());
    now += 500'000;
    EXPECT_EQ(wake.timeout(), 0u);
    EXPECT_TRUE(wake.due());

    wake.stop();
    EXPECT_EQ(wake.timeout(), INFINITE);
    EXPECT_FALSE(wake.due());
    // Started again, it counts from then.
    wake.start(5);
    EXPECT_EQ(wake.timeout(), 5u);
}

} // namespace
