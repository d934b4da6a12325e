#pragma once

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

namespace qm::test {

// The child of `parent` of type T with the objectName `name`; fails the test (and gives null)
// when there is none.
template <typename T> T *child(const QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

template <typename T> T *child(const QObject &parent, const char *name)
{
    return child<T>(&parent, name);
}

} // namespace qm::test
