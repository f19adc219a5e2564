#include "ui/backup_tick.h"

#include "core/backup_rule.h"
#include "core/backup_writer.h"
#include "core/settings_file.h"
#include "ui/backup_timer.h"
#include "ui/document_box.h"

#include <QString>
#include <QTextDocument>

namespace {

BackupTimerSettings readSettings(const QString& settingsFile) {
    const std::u16string check = GetIni(u"Data", u"Check", settingsFile.toStdU16String());
    const std::u16string time = GetIni(u"Data", u"Time", settingsFile.toStdU16String());
    return backupTimerSettings(check, time);
}

} // namespace

// Each step stands on its own: one that fails is left out and the next one runs. Nothing is shown.
void ArmBackupTimer(BackupTimer& timer, const QString& settingsFile) {
    const BackupTimerSettings settings = readSettings(settingsFile);
    timer.setEnabled(settings.enabled);
    if (settings.interval) timer.setInterval(*settings.interval);
}

bool backupIsOn(const QString& settingsFile) {
    return readSettings(settingsFile).enabled;
}

void runBackupTick(BackupTimer& timer, const QString& settingsFile, const BackupPlace& backupFile,
                   DocumentBox& box, BackupWriter& writer) {
    ArmBackupTimer(timer, settingsFile);
    writer.write(backupFile, box.fileForm());
}

AutomaticBackup::AutomaticBackup(BackupTimer& timer, DocumentBox& box, QString settingsFile,
                                 BackupPlace place, QObject* parent)
    : QObject(parent), timer_(timer), box_(box), settingsFile_(std::move(settingsFile)),
      place_(std::move(place)), writer_(std::make_unique<BackupWriter>()) {
    // Every change of the text comes through here, a fill by a load or by New too, also one that
    // leaves the box as it was: the document is emptied first.
    connect(box.document(), &QTextDocument::contentsChange, this, [this] {
        changed_ = true;
        changedSinceTaken_ = true;
    });
}

AutomaticBackup::~AutomaticBackup() = default;

void AutomaticBackup::tick() {
    if (!changed_) {
        ArmBackupTimer(timer_, settingsFile_);
        return;
    }
    changedSinceTaken_ = false;
    runBackupTick(timer_, settingsFile_, place_, box_, *writer_);
}

bool AutomaticBackup::handOverLast() {
    if (!changedSinceTaken_ || !backupIsOn(settingsFile_)) return false;
    changedSinceTaken_ = false;
    writer_->write(place_, box_.fileForm());
    return true;
}

void AutomaticBackup::keepLast() {
    if (handOverLast()) writer_->waitUntilIdle(BackupWriter::exitWait);
}

void AutomaticBackup::end() {
    handOverLast();
    writer_->stop(BackupWriter::exitWait);
}
