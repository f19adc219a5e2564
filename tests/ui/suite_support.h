#pragma once

// Shared by the widget suites: the main window over places of the test's own and the waits for a
// file's bytes; files as bytes, controls by name and the answerer of message boxes come from the
// test support.

#include "box_answer.h"
#include "control.h"
#include "qt_files.h"
#include "ui/document_box.h"
#include "ui/form1.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The outer bound of the suites' waits for an event (a file written, a tick, a window shown): only a
// safety net against a hang. Every wait ends on its event, which no machine, however busy, takes
// this long to bring.
constexpr int eventBoundMs = 60'000;

// The root of the system's drive as the only drive: "/", or "C:\" on Windows.
inline std::vector<Volume> rootDriveOnly() {
    return {{QDir::toNativeSeparators(QDir::rootPath()).toStdString(), ""}};
}

// Where a test's main window stands and what it starts with. The current directory is the program
// folder unless given, and the root drive is the only drive unless others are given.
struct TestPlaces {
    QString programFolder = {};
    QString currentDirectory = {};
    std::vector<Volume> volumes = rootDriveOnly();
    // Shown and active, or not shown at all.
    bool shown = true;
    // Written as "option.ini" into the program folder before the window is made, where given.
    std::optional<QByteArray> settings = std::nullopt;
    // Put into the text box once the window is made (and shown), where given.
    std::optional<std::u16string> document = std::nullopt;
    // What Exit's end of the process runs: nothing unless given.
    std::function<void()> endProcess = [] {};
};

// The main window over the test's places, the one way every suite builds it.
inline std::unique_ptr<Form1> makeMainWindow(TestPlaces places) {
    if (places.settings && !writeSettings(places.programFolder, *places.settings))
        QTest::qFail("option.ini could not be written", __FILE__, __LINE__);
    const QString current =
        places.currentDirectory.isEmpty() ? places.programFolder : places.currentDirectory;
    auto window =
        std::make_unique<Form1>(Form1::Places{places.programFolder, current, std::move(places.volumes)});
    window->setEndProcess(std::move(places.endProcess));
    if (places.shown) {
        window->show();
        window->activateWindow();
        [[maybe_unused]] bool active = QTest::qWaitForWindowActive(window.get());
    }
    if (places.document) control<DocumentBox>(*window, "txtDisplayBox")->setDocumentText(*places.document);
    return window;
}

// The bytes of a file as soon as they are `expected`, or the last bytes read once the bound has
// passed. Where ticks go on replacing the file, it can be gone for a moment after it held them (a
// replace under Wine is not atomic): the first time it holds them counts.
inline QByteArray fileBytesOnceEqual(const QString& path, const QByteArray& expected,
                                     int timeoutMs = eventBoundMs) {
    QElapsedTimer waited;
    waited.start();
    QByteArray bytes = readFileBytesInTurn(path);
    while (bytes != expected && waited.elapsed() < timeoutMs) {
        QTest::qWait(10);
        bytes = readFileBytesInTurn(path);
    }
    return bytes;
}
