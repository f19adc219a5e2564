#pragma once

// Shared by the widget suites: the main window over places of the test's own, files as bytes, and
// the answerer of the modal message boxes that a trigger opens.

#include "box_answer.h"
#include "core/write_turn.h"
#include "ui/form1.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <memory>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

// The outer bound of the suites' waits for an event (a file written, a tick, a window shown): only a
// safety net against a hang. Every wait ends on its event, which no machine, however busy, takes
// this long to bring.
constexpr int eventBoundMs = 60'000;

// The root of the system's drive as the only drive: "/", or "C:\" on Windows.
inline std::vector<Volume> rootDriveOnly() {
    return {{QDir::toNativeSeparators(QDir::rootPath()).toStdString(), ""}};
}

// Where a test's main window stands. The current directory is the program folder unless given, and
// the root drive is the only drive unless others are given.
struct TestPlaces {
    QString programFolder;
    QString currentDirectory = {};
    std::vector<Volume> volumes = rootDriveOnly();
    // Shown and active, or not shown at all.
    bool shown = true;
};

// The main window over the test's places, the one way every suite builds it. Exit ends nothing.
inline std::unique_ptr<Form1> makeMainWindow(TestPlaces places) {
    const QString current =
        places.currentDirectory.isEmpty() ? places.programFolder : places.currentDirectory;
    auto window =
        std::make_unique<Form1>(Form1::Places{places.programFolder, current, std::move(places.volumes)});
    window->setEndProcess([] {});
    if (places.shown) {
        window->show();
        window->activateWindow();
        [[maybe_unused]] bool active = QTest::qWaitForWindowActive(window.get());
    }
    return window;
}

// The bytes of a file, or "<none>" where there is none to read. On Windows the file is opened as a
// reader that lets others replace or delete it meanwhile; even so, under Wine a replace of the file
// fails while it is open here: a test that looks at a file while it may be written reads it with
// readFileBytesInTurn.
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

// The bytes of a file, read while holding the file's write turn (core/write_turn.h), so that the
// read never overlaps a write of it, which would fail under Wine and be dropped. Not to be called
// while this thread holds that turn itself.
inline QByteArray readFileBytesInTurn(const QString& path) {
    const WriteTurn turn(std::filesystem::path(path.toStdU16String()));
    return readFileBytes(path);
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

// Writes a whole file; false where it could not.
inline bool writeFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
