#pragma once

// The base of the suites that drive the main window: a folder of the test's own as the program
// folder, the window over it and its settings file, its controls and menu items by object name (the
// one way every suite reaches a window), and the check that a test left no window open.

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

    // The main window over the test's places, shown and active unless told otherwise. The program
    // folder is the test's folder dir_ unless given: the one the test made, or a fresh one.
    Form1& open(TestPlaces places = {}) {
        if (places.programFolder.isEmpty()) {
            if (!dir_) dir_ = std::make_unique<QTemporaryDir>();
            places.programFolder = dir_->path();
        }
        const bool shown = places.shown;
        window_ = makeMainWindow(std::move(places));
        if (shown) [&] { QVERIFY(QApplication::activeWindow() == window_.get()); }();
        return *window_;
    }
    // Writes the test folder's "option.ini".
    void writeSettings(const QByteArray& bytes) const {
        QVERIFY(dir_);
        QVERIFY(::writeSettings(dir_->path(), bytes));
    }

    // The main window's control or menu item of that type and name, or another window's.
    template <class T> T* control(QAnyStringView name) const {
        if (!window_) qFatal("no main window to find \"%s\" in", qPrintable(name.toString()));
        return ::control<T>(*window_, name);
    }
    template <class T> static T* control(const QObject& window, QAnyStringView name) {
        return ::control<T>(window, name);
    }
    // A menu item of the main window by its object name.
    QAction* action(QAnyStringView name) const { return control<QAction>(name); }
    // Runs a menu item of the main window, or of another window; blocks while a message box it opens
    // is open.
    void trigger(QAnyStringView name) const { action(name)->trigger(); }
    static void trigger(const QObject& window, QAnyStringView name) { ::trigger(window, name); }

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
