#pragma once

// The base of the suites that drive the main window: a folder of the test's own as the program
// folder, the window over it, its controls and menu items by object name, and the check that a test
// left no window open.

#include "control.h"
#include "suite_support.h"
#include "ui/form1.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class MainWindowSuite : public QObject {
  protected:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Form1> window_;

    // A fresh folder, and the main window over it, shown and active.
    Form1& open() {
        dir_ = std::make_unique<QTemporaryDir>();
        window_ = makeMainWindow({dir_->path()});
        return *window_;
    }

    // The main window's control of that type and name.
    template <class T> T* control(const char* name) const {
        if (!window_) qFatal("no main window to find \"%s\" in", name);
        return ::control<T>(*window_, name);
    }
    // A menu item by its object name, spelled either way.
    QAction* action(const char* name) const { return control<QAction>(name); }
    QAction* action(const char16_t* name) const {
        return action(QString::fromUtf16(name).toLatin1().constData());
    }
    // Runs a menu item; blocks while a message box it opens is open.
    void trigger(const char* name) const { action(name)->trigger(); }
    void trigger(const char16_t* name) const { action(name)->trigger(); }

    // How many windows of that class (or derived from it) are open on screen.
    static int visibleWindowsOf(const QMetaObject& kind) {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() && kind.cast(w) ? 1 : 0;
        return n;
    }
    template <class T> static int visibleWindowsOf() { return visibleWindowsOf(T::staticMetaObject); }

    // For cleanup(): closes the main window, which takes its dialogs, lets what was closed go, and
    // checks that no top-level window stays open.
    void closeAndCheckNoneLeftOpen() {
        if (window_) window_->close();
        window_.reset();
        dir_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName() + QStringLiteral(" left open")));
    }
};
