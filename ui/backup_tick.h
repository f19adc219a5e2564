#pragma once

#include "core/backup_place.h"

#include <QObject>
#include <QString>

#include <memory>

class BackupTimer;
class BackupWriter;
class DocumentBox;

// Reads Check and Time from the settings file and sets the timer.
void ArmBackupTimer(BackupTimer& timer, const QString& settingsFile);
// Whether the settings file has the backup on, read as ArmBackupTimer reads it.
bool backupIsOn(const QString& settingsFile);
// The Timer event: ArmBackupTimer, then the document as it is at this tick to the backup file. The
// writer writes it (or nothing, where the file still holds that text); the tick itself only takes
// the document's pieces and hands them over.
void runBackupTick(BackupTimer& timer, const QString& settingsFile, const BackupPlace& backupFile,
                   DocumentBox& box, BackupWriter& writer);

// The automatic backup of the text box: its ticks, and the last backup when the window closes.
//
// "BackUp.txt" is a safety net across a restart: until the text first changes (typed, pasted,
// dropped, loaded or cleared by New, even where that leaves the same text) a tick only arms the
// timer, so the file an earlier run or another copy in the same folder left stays as it was.
class AutomaticBackup : public QObject {
  public:
    AutomaticBackup(BackupTimer& timer, DocumentBox& box, QString settingsFile, BackupPlace place,
                    QObject* parent = nullptr);
    // The writer ends as BackupWriter::stop(BackupWriter::exitWait) has it.
    ~AutomaticBackup() override;

    // The Timer event.
    void tick();
    // When the settings have the backup on and the text changed since a tick last took it, that text
    // to the backup file, waited for as the writer's end waits: the end of a session, which may not
    // be followed by a close.
    void keepLast();
    // keepLast, then the writer ends: a close of the window. Nothing is written after it.
    void end();

  private:
    // The text to the writer when the settings have the backup on and it changed since a tick last
    // took it; false when there was nothing to hand over.
    bool handOverLast();

    BackupTimer& timer_;
    DocumentBox& box_;
    const QString settingsFile_;
    const BackupPlace place_;
    // Since start-up, and since a tick last handed the text over.
    bool changed_ = false;
    bool changedSinceTaken_ = false;
    std::unique_ptr<BackupWriter> writer_;
};
