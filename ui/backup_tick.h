#pragma once

#include <filesystem>

class BackupTimer;
class BackupWriter;
class DocumentBox;
class QString;

// Reads Check and Time from the settings file and sets the timer.
void ArmBackupTimer(BackupTimer& timer, const QString& settingsFile);
// The Timer event: ArmBackupTimer, then the document as it is at this tick to backupFile. The
// writer writes it; the tick itself only takes the document's pieces and hands them over.
void runBackupTick(BackupTimer& timer, const QString& settingsFile, const std::filesystem::path& backupFile,
                   DocumentBox& box, BackupWriter& writer);
