#pragma once

// Shared by the widget suites: the main window over a folder of the test's own, files as bytes, and
// answering the modal message boxes that a trigger opens.

#include "app/form1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

// The root of the system's drive as the only drive: "/", or "C:\" on Windows.
inline std::vector<Volume> rootDriveOnly() {
    return {{QDir::toNativeSeparators(QDir::rootPath()).toStdString(), ""}};
}

// The main window, shown and active, with folder as its program folder and current directory and
// the root as its only drive. Exit ends nothing.
inline std::unique_ptr<Form1> showMainWindowIn(const QString& folder) {
    auto window = std::make_unique<Form1>(Form1::Places{folder, folder, rootDriveOnly()});
    window->setEndProcess([] {});
    window->show();
    window->activateWindow();
    [[maybe_unused]] bool active = QTest::qWaitForWindowActive(window.get());
    return window;
}

// The bytes of a file, or "<none>" where there is none to read. On Windows the file is opened as a
// reader that lets others replace or delete it meanwhile, so that a test looking at a file again and
// again never makes a writer's replace of it fail.
inline QByteArray readFileBytes(const QString& path) {
#ifdef _WIN32
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                                    GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return QByteArray("<none>");
    QByteArray bytes;
    char block[65536];
    DWORD got = 0;
    bool read = true;
    while ((read = ReadFile(file, block, sizeof block, &got, nullptr)) && got > 0)
        bytes.append(block, got);
    CloseHandle(file);
    return read ? bytes : QByteArray("<none>");
#else
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
#endif
}

// The bytes of a file as soon as they are `expected`, or the last bytes read once five seconds have
// passed. Where ticks go on replacing the file, it can be gone for a moment after it held them (a
// replace under Wine is not atomic): the first time it holds them counts.
inline QByteArray fileBytesOnceEqual(const QString& path, const QByteArray& expected, int timeoutMs = 5000) {
    QElapsedTimer waited;
    waited.start();
    QByteArray bytes = readFileBytes(path);
    while (bytes != expected && waited.elapsed() < timeoutMs) {
        QTest::qWait(10);
        bytes = readFileBytes(path);
    }
    return bytes;
}

// Writes a whole file; false where it could not.
inline bool writeFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// What a helper saw of a message box.
struct BoxSeen {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    // The busy state and title of the main window while the box was open.
    bool overrideCursorBusy = false;
    QString mainTitle;
};

// Arms an answer for the next modal box: waits for it, records it, then clicks the button of the
// given role. `during` runs while the box is open (before the click), to look at the window then.
inline void answerNextBox(BoxSeen& seen, QMessageBox::ButtonRole role, QWidget* mainWindow = nullptr,
                          std::function<void()> during = {}, int timeoutMs = 5000) {
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&seen, role, mainWindow, during, timeoutMs, timer, poll] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (timer->elapsed() < timeoutMs)
                QTimer::singleShot(10, *poll);
            else
                *poll = nullptr; // the function holds itself; let it go once it is done
            return;
        }
        *poll = nullptr;
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            seen.buttons << b->text();
        if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text();
        const QCursor* cursor = QGuiApplication::overrideCursor();
        seen.overrideCursorBusy = cursor && cursor->shape() == Qt::WaitCursor;
        if (mainWindow) seen.mainTitle = mainWindow->windowTitle();
        if (during) during();
        for (QAbstractButton* b : box->buttons()) {
            if (box->buttonRole(b) == role) {
                b->click();
                return;
            }
        }
        box->reject();
    };
    QTimer::singleShot(0, *poll);
}
