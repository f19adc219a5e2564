#pragma once

#include <QObject>
#include <QTimer>

// Timer1: interval 0 to 65535 ms, where 0 means no ticks; other values are refused and the old
// interval stays. Starts enabled at 1000 ms.
class BackupTimer : public QObject {
    Q_OBJECT
  public:
    explicit BackupTimer(QObject* parent = nullptr);

    bool isEnabled() const;
    void setEnabled(bool enabled);
    int interval() const;
    // False when the value is refused.
    bool setInterval(long long milliseconds);

  signals:
    void Timer();

  private:
    void apply();

    QTimer timer_;
    bool enabled_ = true;
    int interval_ = 1000;
};
