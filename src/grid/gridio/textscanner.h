#pragma once
// Reads whitespace-separated numbers from a text file with the C library's
// scanf rules, as the text grid layouts are defined by them.

#include <QString>
#include <cstdio>

class CTextScanner
{
public:
    CTextScanner() = default;
    ~CTextScanner();
    CTextScanner(const CTextScanner &) = delete;
    CTextScanner &operator=(const CTextScanner &) = delete;

    bool Open(const QString &fileName);
    // Reads from a stream opened elsewhere and closes it with the scanner;
    // false when it is null.
    bool Adopt(FILE *file);
    // Reads again from the start of the open file; false when none is open.
    bool Rewind();
    bool ReadInteger(qint64 *value);
    bool ReadDouble(double *value);

private:
    FILE *m_file = nullptr;
};
