/*
 * Gives GoogleTest the text for failed comparisons; the overloads sit in the global namespace,
 * beside the Qt types, where argument-dependent lookup finds them.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <ostream>

// Readable failure messages for the Qt types the tests compare.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *os) {
    *os << "QByteArray(\"" << bytes.toStdString() << "\")";
}

inline void PrintTo(const QStringList &list, std::ostream *os) {
    *os << '[';
    // The separator also opens the next quote: a and b print as ["a", "b"], an empty list as [].
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", \"" : "\"") << list.at(i).toStdString() << '"';
    *os << ']';
}

inline void PrintTo(const QUuid &uuid, std::ostream *os) {
    *os << uuid.toString(QUuid::WithoutBraces).toStdString();
}
