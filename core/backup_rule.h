#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// What the stored texts of Check and Time do to the backup timer.
struct BackupTimerSettings {
    bool enabled;
    // No value: the interval the timer has stays.
    std::optional<std::int32_t> interval;
};

// Check read as a number equal to 1 switches the backup on; a Check that is no number at all cannot
// fail that test, so it switches it on too. Time read as a 32-bit number is the interval; a Time
// that is no such number leaves the interval alone.
BackupTimerSettings backupTimerSettings(std::u16string_view check, std::u16string_view time);

// The intervals the timer takes, in milliseconds; 0 means no ticks. Others are refused.
constexpr bool isTimerInterval(long long milliseconds) {
    return milliseconds >= 0 && milliseconds <= 65535;
}
