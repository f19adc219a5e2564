#pragma once

// Answers the modal message boxes that a statement opens, for the widget suites and the benchmarks.
// Arm it before the trigger, since the trigger blocks inside the box's exec(); it lives for the
// statement's scope, so what it saw is known as soon as the trigger returns and nothing of it polls
// into the next test.

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <vector>

// What the answerer saw of one message box.
struct BoxSeen {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    // The busy pointer, and the title of the watched window, while the box was open.
    bool overrideCursorBusy = false;
    QString mainTitle;
};

class BoxAnswer : public QObject {
  public:
    // Answers the boxes in the order they open, the first with the first role and so on; a box
    // beyond the roles is recorded and rejected, so a test that gets one box too many still ends.
    // watched is the window whose title each record keeps.
    explicit BoxAnswer(std::initializer_list<QMessageBox::ButtonRole> roles, QWidget* watched = nullptr)
        : roles_(roles), watched_(watched) {
        connect(&poll_, &QTimer::timeout, this, [this] { look(); });
        poll_.start(0);
    }
    explicit BoxAnswer(QMessageBox::ButtonRole role, QWidget* watched = nullptr)
        : BoxAnswer({role}, watched) {}

    // Runs while each box is open, after it is recorded and before it is answered.
    void whileOpen(std::function<void()> during) { during_ = std::move(during); }

    // The first box, or one that was not shown when none came.
    const BoxSeen& seen() const { return seen(0); }
    const BoxSeen& seen(int i) const {
        static const BoxSeen none;
        return i < count() ? seen_[std::size_t(i)] : none;
    }
    int count() const { return int(seen_.size()); }

  private:
    void look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A box that was answered may still be the modal widget until its loop has ended.
        if (!box || box == answered_) return;
        answered_ = box;
        BoxSeen record;
        record.shown = true;
        record.title = box->windowTitle();
        record.text = box->text();
        record.icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            record.buttons << b->text();
        if (box->defaultButton()) record.defaultButton = box->defaultButton()->text();
        const QCursor* cursor = QGuiApplication::overrideCursor();
        record.overrideCursorBusy = cursor && cursor->shape() == Qt::WaitCursor;
        if (watched_) record.mainTitle = watched_->windowTitle();
        const std::size_t index = seen_.size();
        seen_.push_back(record);
        if (during_) during_();
        if (index < roles_.size()) {
            for (QAbstractButton* b : box->buttons()) {
                if (box->buttonRole(b) == roles_[index]) {
                    b->click();
                    return;
                }
            }
        }
        box->reject();
    }

    std::vector<QMessageBox::ButtonRole> roles_;
    QPointer<QWidget> watched_;
    std::function<void()> during_;
    std::vector<BoxSeen> seen_;
    QPointer<QMessageBox> answered_;
    QTimer poll_;
};
