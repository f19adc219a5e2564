#include "ui/backup_tick.h"

#include "core/backup_rule.h"
#include "core/backup_writer.h"
#include "core/settings_file.h"
#include "ui/backup_timer.h"
#include "ui/document_box.h"

#include <QString>

// Each step stands on its own: one that fails is left out and the next one runs. Nothing is shown.
void ArmBackupTimer(BackupTimer& timer, const QString& settingsFile) {
    const std::u16string check = GetIni(u"Data", u"Check", settingsFile.toStdU16String());
    const std::u16string time = GetIni(u"Data", u"Time", settingsFile.toStdU16String());
    const BackupTimerSettings settings = backupTimerSettings(check, time);
    timer.setEnabled(settings.enabled);
    if (settings.interval) timer.setInterval(*settings.interval);
}

void runBackupTick(BackupTimer& timer, const QString& settingsFile, const BackupPlace& backupFile,
                   DocumentBox& box, BackupWriter& writer) {
    ArmBackupTimer(timer, settingsFile);
    writer.write(backupFile, box.fileForm());
}
