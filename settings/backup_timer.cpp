#include "settings/backup_timer.h"
BackupTimer::BackupTimer(QObject* parent) : QObject(parent) {}
bool BackupTimer::isEnabled() const { return enabled_; }
void BackupTimer::setEnabled(bool enabled) { enabled_ = enabled; }
int BackupTimer::interval() const { return interval_; }
bool BackupTimer::setInterval(long long) { return false; }
void BackupTimer::apply() {}
