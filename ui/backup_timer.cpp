#include "ui/backup_timer.h"

#include "core/backup_rule.h"

BackupTimer::BackupTimer(QObject* parent) : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, &BackupTimer::Timer);
    apply();
}

bool BackupTimer::isEnabled() const {
    return enabled_;
}

void BackupTimer::setEnabled(bool enabled) {
    enabled_ = enabled;
    apply();
}

int BackupTimer::interval() const {
    return interval_;
}

bool BackupTimer::setInterval(long long milliseconds) {
    if (!isTimerInterval(milliseconds)) return false;
    interval_ = static_cast<int>(milliseconds);
    apply();
    return true;
}

void BackupTimer::apply() {
    // QTimer treats 0 as "as fast as possible"; our 0 means no ticks.
    if (!enabled_ || interval_ == 0) {
        timer_.stop();
        return;
    }
    // Setting what is already set keeps the running count, so arming on every tick does not drift.
    if (!timer_.isActive() || timer_.interval() != interval_) timer_.start(interval_);
}
