#pragma once

class BackupPlace;
class BackupTimer;
class BackupWriter;
class DocumentBox;
class QString;

// Reads Check and Time from the settings file and sets the timer.
void ArmBackupTimer(BackupTimer& timer, const QString& settingsFile);
// The Timer event: ArmBackupTimer, then the document as it is at this tick to the backup file. The
// writer writes it (or nothing, where the file still holds that text); the tick itself only takes
// the document's pieces and hands them over.
void runBackupTick(BackupTimer& timer, const QString& settingsFile, const BackupPlace& backupFile,
                   DocumentBox& box, BackupWriter& writer);
