#include "engine/platform/DeviceClock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace eng {
namespace {

TEST(DeviceClockTime, SystemClockReadsLocalCalendarAndBootTime) {
    const SystemDeviceClock clock;
    // The local reading is the wall clock's fields counted as if they were UTC.
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    const double expected = static_cast<double>(timegm(&local));
    EXPECT_NEAR(static_cast<double>(clock.LocalNowMicroseconds()) / 1e6, expected, 2.0);

#ifdef __linux__
    const double first = clock.UptimeSeconds();
    EXPECT_GT(first, 0.0);
    EXPECT_GE(clock.UptimeSeconds(), first);
#endif
}

TEST(DeviceClockTime, FakeReplacesTheSystemClockUntilRemoved) {
    auto fake = std::make_shared<FakeDeviceClock>();
    fake->localNowMicroseconds = 1'000'000;
    fake->uptimeSeconds = 10.0;
    DeviceClock::SetCurrent(fake);
    fake->Advance(2.5);
    EXPECT_EQ(DeviceClock::Current().LocalNowMicroseconds(), 3'500'000);
    EXPECT_DOUBLE_EQ(DeviceClock::Current().UptimeSeconds(), 12.5);

    // A device without an uptime clock keeps reporting none as time passes.
    fake->uptimeSeconds = -1.0;
    fake->Advance(5.0);
    EXPECT_DOUBLE_EQ(DeviceClock::Current().UptimeSeconds(), -1.0);

    DeviceClock::SetCurrent(nullptr);
    EXPECT_NE(&DeviceClock::Current(), fake.get());
}

}  // namespace
}  // namespace eng
