#include "core/backup_rule.h"

#include "core/number_text.h"

BackupTimerSettings backupTimerSettings(std::u16string_view check, std::u16string_view time) {
    const NumberReading<double> on = readDouble(check);
    BackupTimerSettings settings{!on.ok() || on.value == 1, std::nullopt};
    if (const NumberReading<std::int32_t> interval = readInt32(time); interval.ok())
        settings.interval = interval.value;
    return settings;
}
