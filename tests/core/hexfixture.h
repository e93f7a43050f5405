#pragma once
// Reads hand-laid byte fixtures written as hex digits.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cctype>

// The bytes of a file of hex digits; "#" starts a comment. Empty when the
// file cannot be opened.
inline QByteArray ReadHexFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QByteArray();
    QByteArray digits;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        const int hash = line.indexOf('#');
        if (hash >= 0)
            line.truncate(hash);
        for (char c : line) {
            if (std::isxdigit(static_cast<unsigned char>(c)))
                digits.append(c);
        }
    }
    return QByteArray::fromHex(digits);
}
