#pragma once

// A control of a window by its object name, for the widget suites, the desktop suite and the
// benchmarks: the main window keeps its controls to itself, and their names are what stays.

#include <QObject>
#include <QString>
#include <QtGlobal>

// The child of that type and name; a missing one ends the run with its name, since every caller
// would only go on to use a null pointer.
template <class T> T* control(const QObject& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("%s has no %s named \"%s\"", qPrintable(window.objectName()), T::staticMetaObject.className(),
               name);
    return found;
}
