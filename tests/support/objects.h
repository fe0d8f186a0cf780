#pragma once

// Controls reached by object name, as the tests reach every window's widgets.

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace fixture {

// The object of type T named name below root; a missing one ends the test run, since every
// check after it would be meaningless.
template <class T = QObject>
T* child(const QObject& root, const char* name) {
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return found;
}

}  // namespace fixture
