#pragma once
// What benchmarks that set up a simulation by hand share: a plain simulation
// holding plain items of given dimensions, and a writer of the little-endian
// Fortran records of the PLOT3D files they write.

#include "core/item.h"
#include "core/simulation.h"

#include "../tests/core/plaindoubles.h"

#include <QDataStream>
#include <QFile>

#include <functional>

class CBenchSimulation : public CPlainSimulation
{
public:
    CBenchSimulation() : CPlainSimulation(0) {}
    ~CBenchSimulation() override { DeleteAllItems(); }
    void AddItem(qint64 itemId, const IVector3D &dims)
    {
        auto *item = new CItem;
        item->SetItemId(itemId);
        item->SetSimulationId(GetSimulationId());
        item->SetDimensions(dims);
        InsertItem(item, -1);
    }
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }
};

// A marker, the payload, the marker again.
class CRecordWriter
{
public:
    explicit CRecordWriter(QFile &file) : m_stream(&file) { m_stream.setByteOrder(QDataStream::LittleEndian); }
    void Record(const std::function<void()> &payload, qint32 bytes)
    {
        m_stream << bytes;
        payload();
        m_stream << bytes;
    }
    QDataStream &Stream() { return m_stream; }

private:
    QDataStream m_stream;
};
