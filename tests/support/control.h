#pragma once

// A control or a menu item of a window by its object name, for the widget suites, the desktop suite
// and the benchmarks: the windows keep their controls to themselves, and their names are what stays.

#include <QAction>
#include <QAnyStringView>
#include <QObject>
#include <QString>
#include <QtGlobal>

// The child of that type and name; a missing one ends the run with its name, since every caller
// would only go on to use a null pointer.
template <class T> T* control(const QObject& window, QAnyStringView name) {
    const QString wanted = name.toString();
    T* found = window.findChild<T*>(wanted);
    if (!found)
        qFatal("%s has no %s named \"%s\"", qPrintable(window.objectName()), T::staticMetaObject.className(),
               qPrintable(wanted));
    return found;
}

// Runs the menu item of that name; blocks while a message box it opens is open.
inline void trigger(const QObject& window, QAnyStringView name) {
    control<QAction>(window, name)->trigger();
}
