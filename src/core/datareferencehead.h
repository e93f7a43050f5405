#pragma once
// The head every module's data reference starts with: the module's id, the
// simulation file (empty when never saved) and the simulation's directory.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QDataStream;

struct SDataReferenceHead
{
    qint64 moduleId = -1;
    QString filePath;
    QString directory;
};

// Reads the head from in, which then stands after it; false for cut or
// corrupt bytes.
bool ReadDataReferenceHead(QDataStream &in, SDataReferenceHead &head);

// The reference with its head replaced by head and the module's bytes that
// followed the old head kept; empty for cut or corrupt bytes.
QByteArray ReplaceDataReferenceHead(const QByteArray &reference, const SDataReferenceHead &head);
