/*
 * Owns one C stream and reads numbers from it in sequence; Open() or Adopt() must succeed before a
 * read can, and a later call closes the stream it replaces.
 */
#include "grid/gridio/textscanner.h"

#include <QFile>

CTextScanner::~CTextScanner()
{
    if (m_file)
        std::fclose(m_file);
}

bool CTextScanner::Open(const QString &fileName)
{
    return Adopt(std::fopen(QFile::encodeName(fileName).constData(), "r"));
}

bool CTextScanner::Adopt(FILE *file)
{
    if (m_file)
        std::fclose(m_file);
    m_file = file;
    return m_file != nullptr;
}

bool CTextScanner::Rewind()
{
    if (!m_file || std::fseek(m_file, 0, SEEK_SET) != 0)
        return false;
    std::clearerr(m_file);
    return true;
}

bool CTextScanner::ReadInteger(qint64 *value)
{
    // Reading stops at the first character that does not fit: "3.5" gives 3 and leaves ".5" for
    // the next read.
    long long v = 0;
    if (!m_file || std::fscanf(m_file, "%lld", &v) != 1)
        return false;
    *value = v;
    return true;
}

bool CTextScanner::ReadDouble(double *value)
{
    return m_file && std::fscanf(m_file, "%lf", value) == 1;
}
