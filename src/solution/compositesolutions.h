#pragma once
// The structured solutions that hold no values of their own and forward
// every read: the file-backed proxy CSolutionMask, the pack of several
// blocks CSolutionPack, the grid coordinates as a solution CSolutionGrid and
// the blend of two time levels CInterpSolution.

#include "solution/solution.h"
#include "solution/solutionreader.h"

#include <QMutex>

#include <atomic>
#include <memory>

class IGrid;

// The registered stand-in for one variable of one block of a solution file.
// MakeReady makes its storage (single or double precision after the file's
// format, the Byte kind when asked); the storage carries the mask's solution
// id, and towards the memory manager the two are one item.
class CSolutionMask : public CSolution
{
public:
    CSolutionMask();
    ~CSolutionMask() override;

    void SetByteData(bool byteData) { m_byteData = byteData; }
    bool IsByteData() const { return m_byteData; }
    // The reader factory handed to the storage; the solution files' reader
    // unless set.
    void SetReaderFactory(SolutionReaderFactory factory);

    void MakeReady() override;
    bool IsReady() const override;
    ISolution *GetBaseSolution() override;
    qint64 GetMemoryItemId() const override;

    DVector3D GetVector(const qint64 &index) override;
    void GetVector(const qint64 &index, DVector3D &out) override;
    double GetValue(const qint64 &index) override;
    DVector3D GetVectorAt(const IVector3D &point) override;
    DVector3D GetPointVector(const IVector3D &point) override;
    DVector3D GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k) override;
    void GetVectorAt(const IVector3D &point, DVector3D &out) override;
    void GetPointVector(const IVector3D &point, DVector3D &out) override;
    void GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out) override;
    double GetValueAt(const IVector3D &point) override;
    double GetPointValue(const IVector3D &point) override;
    double GetValueAt(const qint64 &i, const qint64 &j, const qint64 &k) override;

    QPointF GetRange(int component, bool compute) override;
    void SetRange(int component, const QPointF &range) override;
    IVector3D GetDimensions() const override;
    void SetDimensions(const IVector3D &dimensions) override;
    IVector3D GetStartIndex() const override;
    bool HasIndexRange() const override;
    IVector3D GetIndexMin() const override;
    IVector3D GetIndexMax() const override;
    bool Contains(qint64 i, qint64 j, qint64 k) const override;
    bool HasValueAt(qint64 i, qint64 j, qint64 k) const override;
    IVector3D GetMinPosition(int component) override;
    IVector3D GetMaxPosition(int component) override;
    void ComputeRanges() override;
    QVector<ISolution *> GetSourceSolutions() override;

private:
    CSolution *Storage() const { return m_storage.load(std::memory_order_acquire); }

    // The flags first: they fit into the padding at the end of CSolution.
    bool m_byteData = false;
    std::atomic<bool> m_mayCreate{true};
    // Published once made; owned, deleted with the mask.
    std::atomic<CSolution *> m_storage{nullptr};
    // Lookups on several threads may make the same mask ready at once.
    QMutex m_readyMutex;
    // Only a factory that was set; most masks use the file reader, and a
    // large run registers tens of thousands of them.
    std::unique_ptr<const SolutionReaderFactory> m_readerFactory;
};

// Several structured blocks read as one: a point belongs to the first part,
// in list order, that has a value there. The parts are indexed by slabs
// along one axis, so finding a point's part does not scan every part.
class CSolutionPack : public CSolution
{
public:
    // Takes over the parts and disposes of them with itself.
    explicit CSolutionPack(const QVector<IStructredSolution *> &parts);
    ~CSolutionPack() override;

    // Deletes itself.
    void Dispose() override;
    void MakeReady() override;
    bool IsReady() const override;

    qint64 GetPartCount() const { return m_parts.size(); }
    // The part that answers at (i, j, k); null when none does.
    IStructredSolution *PartAt(qint64 i, qint64 j, qint64 k) const;

    DVector3D GetVector(const qint64 &index) override;
    void GetVector(const qint64 &index, DVector3D &out) override;
    double GetValue(const qint64 &index) override;
    DVector3D GetVectorAt(const IVector3D &point) override;
    DVector3D GetPointVector(const IVector3D &point) override;
    DVector3D GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k) override;
    void GetVectorAt(const IVector3D &point, DVector3D &out) override;
    void GetPointVector(const IVector3D &point, DVector3D &out) override;
    void GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out) override;
    double GetValueAt(const IVector3D &point) override;
    double GetPointValue(const IVector3D &point) override;
    double GetValueAt(const qint64 &i, const qint64 &j, const qint64 &k) override;

    bool HasValueAt(qint64 i, qint64 j, qint64 k) const override;
    // Per component, the extremes of the parts' ranges and their positions.
    void ComputeRanges() override;
    QVector<ISolution *> GetSourceSolutions() override;

private:
    void BuildIndex();

    QVector<IStructredSolution *> m_parts;
    // Slabs along one axis: slab s covers [m_bounds[s], m_bounds[s + 1]) and
    // its candidates are m_slabParts[m_slabStart[s] .. m_slabStart[s + 1]),
    // in list order. Without slabs every part is a candidate.
    int m_axis = 2;
    QVector<qint64> m_bounds;
    QVector<int> m_slabStart;
    QVector<int> m_slabParts;
};

// The coordinates of a structured grid as a solution: vector reads give the
// point, scalar reads its x.
class CSolutionGrid : public CSolution
{
public:
    // Takes over the grid's hand-back.
    explicit CSolutionGrid(IGrid *grid);
    ~CSolutionGrid() override;

    // Deletes itself.
    void Dispose() override;
    void MakeReady() override;
    bool IsReady() const override;
    int GetPrecision() const override;
    qint64 GetMemoryItemId() const override;
    IGrid *GetGrid() const { return m_grid; }

    DVector3D GetVector(const qint64 &index) override;
    void GetVector(const qint64 &index, DVector3D &out) override;
    double GetValue(const qint64 &index) override;
    DVector3D GetVectorAt(const IVector3D &point) override;
    DVector3D GetPointVector(const IVector3D &point) override;
    DVector3D GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k) override;
    void GetVectorAt(const IVector3D &point, DVector3D &out) override;
    void GetPointVector(const IVector3D &point, DVector3D &out) override;
    void GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out) override;
    double GetValueAt(const IVector3D &point) override;
    double GetPointValue(const IVector3D &point) override;
    double GetValueAt(const qint64 &i, const qint64 &j, const qint64 &k) override;

    QPointF GetRange(int component, bool compute) override;
    void SetRange(int component, const QPointF &range) override;
    bool Contains(qint64 i, qint64 j, qint64 k) const override;
    bool HasValueAt(qint64 i, qint64 j, qint64 k) const override;
    IVector3D GetMinPosition(int component) override;
    IVector3D GetMaxPosition(int component) override;
    void ComputeRanges() override;
    QVector<ISolution *> GetSourceSolutions() override { return {}; }

private:
    IGrid *m_grid;
};

// w * first + (1 - w) * second, per read and per component.
class CInterpSolution : public CSolution
{
public:
    // Takes over both solutions and disposes of them with itself.
    CInterpSolution(IStructredSolution *first, IStructredSolution *second, double weight);
    ~CInterpSolution() override;

    // Deletes itself.
    void Dispose() override;
    void MakeReady() override;
    bool IsReady() const override;
    double GetWeight() const { return m_weight; }

    DVector3D GetVector(const qint64 &index) override;
    void GetVector(const qint64 &index, DVector3D &out) override;
    double GetValue(const qint64 &index) override;
    DVector3D GetVectorAt(const IVector3D &point) override;
    DVector3D GetPointVector(const IVector3D &point) override;
    DVector3D GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k) override;
    void GetVectorAt(const IVector3D &point, DVector3D &out) override;
    void GetPointVector(const IVector3D &point, DVector3D &out) override;
    void GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out) override;
    double GetValueAt(const IVector3D &point) override;
    double GetPointValue(const IVector3D &point) override;
    double GetValueAt(const qint64 &i, const qint64 &j, const qint64 &k) override;

    IVector3D GetDimensions() const override;
    void SetDimensions(const IVector3D &dimensions) override;
    IVector3D GetStartIndex() const override;
    bool HasIndexRange() const override;
    IVector3D GetIndexMin() const override;
    IVector3D GetIndexMax() const override;
    bool HasValueAt(qint64 i, qint64 j, qint64 k) const override;
    QVector<ISolution *> GetSourceSolutions() override;

private:
    double Blend(double a, double b) const { return m_weight * a + m_complement * b; }
    DVector3D Blend(const DVector3D &a, const DVector3D &b) const
    {
        return DVector3D(Blend(a.x, b.x), Blend(a.y, b.y), Blend(a.z, b.z));
    }

    IStructredSolution *m_first;
    IStructredSolution *m_second;
    double m_weight;
    double m_complement;
};
