#pragma once

// Files as bytes for who links Qt: the widget suites and the benchmarks. A folder's entries, the
// settings file of a program folder, and a disk filled to leave a little free.

#include "core/write_turn.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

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

// Writes a whole file; false where it could not.
inline bool writeFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Everything in a folder, hidden files too, so a stray temporary file shows.
inline QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Writes the settings file "option.ini" of a program folder; false where it could not.
inline bool writeSettings(const QString& programFolder, const QByteArray& bytes) {
    return writeFileBytes(QDir(programFolder).filePath(QStringLiteral("option.ini")), bytes);
}

// Fills the disk that holds folder with the file folder/filler, to leave about free bytes, in whole
// pages; false where it could not.
inline bool leaveFree(const QString& folder, qint64 free) {
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly)) return false;
    const QByteArray block(1024, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    return filler.resize(std::max<qint64>(0, filler.size() - free));
}
