#pragma once

#include <QString>

// The main window's titles. The program's name also titles every message box.
namespace titles {

inline const QString program = QStringLiteral("ヌペカ");
inline const QString settings = QStringLiteral("ヌペカ - 設定");
inline const QString search = QStringLiteral("ヌペカ - 検索");
inline const QString loading = QStringLiteral("ヌペカ－読み込み中・・・");
inline const QString saving = QStringLiteral("ヌペカ－書き込み中・・・");

} // namespace titles
