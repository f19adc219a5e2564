/****************************************************************************
** Meta object code from reading C++ file 'file_list.h'
**
** Created by: The Qt Meta Object Compiler version 68 (Qt 6.4.2)
**
** WARNING! All changes made in this file will be lost!
*****************************************************************************/

#include <memory>
#include "../../../browser/file_list.h"
#include <QtCore/qmetatype.h>
#if !defined(Q_MOC_OUTPUT_REVISION)
#error "The header file 'file_list.h' doesn't include <QObject>."
#elif Q_MOC_OUTPUT_REVISION != 68
#error "This file was generated using the moc from 6.4.2. It"
#error "cannot be used with the include files from this version of Qt."
#error "(The moc has changed too much.)"
#endif

#ifndef Q_CONSTINIT
#define Q_CONSTINIT
#endif

// Gives FileList its run-time type information and the bodies of its two signals. A string table
// and an integer table describe the class, and staticMetaObject ties them to the base QListWidget
// and to the dispatcher. Emitting a signal goes to QMetaObject::activate with the signal's local
// index, while a call by index arrives through qt_metacall, which lets the base classes take their
// share first. The indices 0 and 1 must agree in the table rows, the dispatcher and the signal
// bodies.
QT_BEGIN_MOC_NAMESPACE
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
namespace {
struct qt_meta_stringdata_FileList_t {
    uint offsetsAndSizes[8];
    char stringdata0[9];
    char stringdata1[6];
    char stringdata2[1];
    char stringdata3[9];
};
// Yields two values, the offset from the start of the struct and the length without the
// terminator. The characters follow eight 4-byte integers, so "Click" at 9 becomes offset 32 + 9 =
// 41, length 5.
#define QT_MOC_LITERAL(ofs, len) \
    uint(sizeof(qt_meta_stringdata_FileList_t::offsetsAndSizes) + ofs), len 
Q_CONSTINIT static const qt_meta_stringdata_FileList_t qt_meta_stringdata_FileList = {
    {
        QT_MOC_LITERAL(0, 8),  // "FileList"
        QT_MOC_LITERAL(9, 5),  // "Click"
        QT_MOC_LITERAL(15, 0),  // ""
        QT_MOC_LITERAL(16, 8)   // "DblClick"
    },
    "FileList",
    "Click",
    "",
    "DblClick"
};
#undef QT_MOC_LITERAL
} // unnamed namespace

// Positions count integers from the start of the array. The header fills 0 to 13, so the methods
// start at 14; two rows of six values end at 26, where the parameter entry of Click lies, with
// that of DblClick at 27.
Q_CONSTINIT static const uint qt_meta_data_FileList[] = {

 // content:
      10,       // revision
       0,       // classname
       0,    0, // classinfo
       2,   14, // methods
       0,    0, // properties
       0,    0, // enums/sets
       0,    0, // constructors
       0,       // flags
       2,       // signalCount

 // signals: name, argc, parameters, tag, flags, initial metatype offsets
       1,    0,   26,    2, 0x06,    1 /* Public */,
       3,    0,   27,    2, 0x06,    2 /* Public */,

 // signals: parameters
    QMetaType::Void,
    QMetaType::Void,

       0        // eod
};

Q_CONSTINIT const QMetaObject FileList::staticMetaObject = { {
    QMetaObject::SuperData::link<QListWidget::staticMetaObject>(),
    qt_meta_stringdata_FileList.offsetsAndSizes,
    qt_meta_data_FileList,
    qt_static_metacall,
    nullptr,
    qt_incomplete_metaTypeArray<qt_meta_stringdata_FileList_t,
        // Q_OBJECT / Q_GADGET
        QtPrivate::TypeAndForceComplete<FileList, std::true_type>,
        // method 'Click'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        // method 'DblClick'
        QtPrivate::TypeAndForceComplete<void, std::false_type>
    >,
    nullptr
} };

void FileList::qt_static_metacall(QObject *_o, QMetaObject::Call _c, int _id, void **_a)
{
    if (_c == QMetaObject::InvokeMetaMethod) {
        auto *_t = static_cast<FileList *>(_o);
        (void)_t;
        switch (_id) {
        case 0: _t->Click(); break;
        case 1: _t->DblClick(); break;
        default: ;
        }
    } else if (_c == QMetaObject::IndexOfMethod) {
        // Finds the index of a signal given as a member pointer: _a[1] points to that pointer,
        // _a[0] to the result, which stays untouched when neither signal matches.
        int *result = reinterpret_cast<int *>(_a[0]);
        {
            using _t = void (FileList::*)();
            if (_t _q_method = &FileList::Click; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 0;
                return;
            }
        }
        {
            using _t = void (FileList::*)();
            if (_t _q_method = &FileList::DblClick; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 1;
                return;
            }
        }
    }
    (void)_a;
}

const QMetaObject *FileList::metaObject() const
{
    return QObject::d_ptr->metaObject ? QObject::d_ptr->dynamicMetaObject() : &staticMetaObject;
}

void *FileList::qt_metacast(const char *_clname)
{
    if (!_clname) return nullptr;
    if (!strcmp(_clname, qt_meta_stringdata_FileList.stringdata0))
        return static_cast<void*>(this);
    // A name other than this class's is tried up the base classes, so asking for a base also
    // succeeds.
    return QListWidget::qt_metacast(_clname);
}

int FileList::qt_metacall(QMetaObject::Call _c, int _id, void **_a)
{
    // The base takes its own methods off the index; a negative result means it has handled the
    // call.
    _id = QListWidget::qt_metacall(_c, _id, _a);
    if (_id < 0)
        return _id;
    if (_c == QMetaObject::InvokeMetaMethod) {
        if (_id < 2)
            qt_static_metacall(this, _c, _id, _a);
        // With 1 left, DblClick runs and -1 is returned as handled; 2 becomes 0, the first method
        // of a derived class.
        _id -= 2;
    } else if (_c == QMetaObject::RegisterMethodArgumentMetaType) {
        if (_id < 2)
            *reinterpret_cast<QMetaType *>(_a[0]) = QMetaType();
        _id -= 2;
    }
    return _id;
}

// SIGNAL 0
void FileList::Click()
{
    // No argument array is needed, as the signal has neither parameters nor a result.
    QMetaObject::activate(this, &staticMetaObject, 0, nullptr);
}

// SIGNAL 1
void FileList::DblClick()
{
    QMetaObject::activate(this, &staticMetaObject, 1, nullptr);
}
QT_WARNING_POP
QT_END_MOC_NAMESPACE
