#pragma once
// Solutions on unstructured zones, indexed by node only: the base
// CUnstructredSolution, CSolutionCGNS (one node field of one CGNS zone,
// read from its files on first use) and CInterpUnstructredSolution (the
// blend of two time levels).

#include "solution/solution.h"

#include <QMutex>
#include <QRecursiveMutex>
#include <QStringList>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class IUnstructuredGridSink;

class CUnstructredSolution : public ISolution
{
public:
    CUnstructredSolution();
    ~CUnstructredSolution() override;

    CUnstructredSolution(const CUnstructredSolution &) = delete;
    CUnstructredSolution &operator=(const CUnstructredSolution &) = delete;

    // IDisposable: to the solution manager (CSolution::SetSolutionReleaser).
    void Dispose() override;

    qint64 GetSolutionId() const override { return m_id; }
    void SetSolutionId(qint64 id) override { m_id = id; }
    void MakeReady() override {}
    bool IsReady() const override { return true; }
    ISolution *GetBaseSolution() override { return this; }
    QString GetName() const override { return m_name; }
    qint64 GetBlockIndex() const override { return m_blockIndex; }
    qint64 GetFieldIndex() const override { return m_fieldIndex; }
    int GetPrecision() const override { return m_precision; }
    void SetValues(const qint32 *values, qint64 count) override {}
    float *GetFloatData() override { return nullptr; }
    double *GetDoubleData() override { return nullptr; }
    void ReleaseConvertedData() override {}
    // The stored pair (unset until set); never computed.
    QPointF GetRange(int component, bool compute) override;
    void SetRange(int component, const QPointF &range) override;
    bool Allocate(qint64 count) override { return false; }

    // The files that hold the field, the path of the file, the zone and the field.
    virtual void Init(const QStringList &fileNames, const QString &name, qint64 blockIndex, qint64 fieldIndex);
    virtual QStringList GetFileNames() const { return m_fileNames; }
    // The value at a node; grid, when given, is an unstructured grid that a
    // read of the files fills from the same files (a caller reading many
    // fields of one zone passes it on).
    virtual double GetValueWith(const qint64 &index, IUnstructuredGridSink *grid) = 0;
    virtual qint64 GetValueCount() const { return m_valueCount.load(std::memory_order_acquire); }
    virtual void SetValueCount(qint64 count) { m_valueCount.store(count, std::memory_order_release); }

protected:
    qint64 m_id = -1;
    QString m_name;
    QStringList m_fileNames;
    qint64 m_blockIndex = 0;
    qint64 m_fieldIndex = 0;
    std::atomic<qint64> m_valueCount{0};
    int m_precision = 1;

private:
    mutable QMutex m_rangeMutex;
    std::array<QPointF, 3> m_ranges;
};

// One node field of one zone of CGNS files, read on demand. Before its
// first read it does not know its size, so the memory manager would skip
// loading it: the first read loads it directly and adds its bytes to the
// manager's total; later reads reload through the manager whenever less
// than the whole field is held. A load that failed (status 3) is never
// tried again.
class CSolutionCGNS : public CUnstructredSolution
{
public:
    // Registers with the memory manager.
    CSolutionCGNS();
    // Unregisters and frees the values.
    ~CSolutionCGNS() override;

    DVector3D GetVector(const qint64 &index) override;
    void GetVector(const qint64 &index, DVector3D &out) override;
    double GetValue(const qint64 &index) override;
    double GetValueWith(const qint64 &index, IUnstructuredGridSink *grid) override;
    // Each integer as a double into the storage, never past its end.
    void SetValues(const qint32 *values, qint64 count) override;
    // A single-precision copy, made on request and kept until released.
    float *GetFloatData() override;
    double *GetDoubleData() override;
    void ReleaseConvertedData() override;
    // Unloads, then makes zero-filled storage for count values.
    bool Allocate(qint64 count) override;

    QString GetFieldName() const;
    void SetFieldName(const QString &name);
    // Copies count values into the storage from its start, never past its end.
    void CopyValues(const double *values, qint64 count);
    // Takes the values the reader made as the storage, without a copy.
    void AdoptValues(std::vector<double> &&values);
    // Loads the values (filling the grid from the same files when given)
    // and counts their bytes with the memory manager; a load status.
    int LoadWith(IUnstructuredGridSink *grid);

    // Values held now, and when fully loaded, in bytes.
    qint64 GetMemorySize() const override;
    qint64 GetFullSize() const override;
    // The memory manager's load; a load status.
    int Load() override;
    void Unload() override;

private:
    int LoadLocked(IUnstructuredGridSink *grid);
    // A load whose added bytes go to the memory manager's total; with
    // firstOnly nothing happens once any load has run.
    int LoadCounted(IUnstructuredGridSink *grid, bool firstOnly);
    // Makes the values available to a read, as the class comment says.
    void EnsureLoaded(IUnstructuredGridSink *grid);
    double ValueAt(qint64 index) const;
    void FreeStorage();

    std::vector<double> m_values;
    // Published only once the storage holds every value.
    std::atomic<qint64> m_stored{0};
    std::atomic<bool> m_loadTried{false};
    std::unique_ptr<float[]> m_floats;
    QMutex m_floatMutex;
    QString m_fieldName;
    // Recursive: the reader calls back into the solution during a load.
    QRecursiveMutex m_loadMutex;
};

// The blend w * first + (1 - w) * second of two unstructured solutions of
// neighbouring time levels. It owns both and disposes of them when it is
// destroyed; it holds as many values as the smaller of the two and reads
// as a double-precision solution.
class CInterpUnstructredSolution : public CUnstructredSolution
{
public:
    CInterpUnstructredSolution(ISolution *first, ISolution *second, double weight);
    ~CInterpUnstructredSolution() override;

    // Deletes itself.
    void Dispose() override;
    void MakeReady() override;
    bool IsReady() const override;
    DVector3D GetVector(const qint64 &index) override;
    void GetVector(const qint64 &index, DVector3D &out) override;
    double GetValue(const qint64 &index) override;
    double GetValueWith(const qint64 &index, IUnstructuredGridSink *grid) override;
    qint64 GetValueCount() const override;

private:
    static double ValueOf(ISolution *solution, const qint64 &index, IUnstructuredGridSink *grid);

    ISolution *m_first;
    ISolution *m_second;
    double m_weight;
    double m_complement;
};
