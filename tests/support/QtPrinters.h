/*
 * Overloads of PrintTo that GoogleTest calls to show these Qt values as quoted text in failure
 * messages; the list and variant forms reuse the QString form for each element or value.
 */
#pragma once

// Lets GoogleTest print Qt values readably in failure messages.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// Percent-encoding keeps unprintable bytes readable, so byte 0x01 prints as %01, while space,
// slash, backslash and double quote stay as they are.
inline void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << '"' << QString::fromLatin1(b.toPercentEncoding(" /\\\"")).toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i) {
        *os << (i ? ", " : " ");
        PrintTo(list.at(i), os);
    }
    *os << " }";
}

inline void PrintTo(const QVariant &v, std::ostream *os)
{
    *os << v.typeName() << '(';
    PrintTo(v.toString(), os);
    *os << ')';
}
