#pragma once
// ISolution: one field of values at the points of one grid block at one
// time; IStructredSolution and its base implementation CSolution add the
// block-relative (i, j, k) indexing of structured blocks. Unstructured
// solutions (CUnstructredSolution) are indexed by a linear node index only.

#include "core/geometry.h"
#include "core/services/memoryitem.h"

#include <QMutex>
#include <QPointF>
#include <QString>
#include <QVector>

#include <array>
#include <memory>

class IGrid;

// A solution has two ids under one name: the solution id (ISolution::GetId,
// given by the solution manager) and the memory-item id (IMemoryItem::GetId,
// given by the memory manager). Each name is sealed here and forwarded to a
// slot of its own, so that overriding one can never change the other.
class ISolutionIdentity
{
public:
    virtual qint64 GetId() const final { return GetSolutionId(); }
    virtual void SetId(qint64 id) final { SetSolutionId(id); }
    virtual qint64 GetSolutionId() const = 0;
    virtual void SetSolutionId(qint64 id) = 0;

protected:
    ~ISolutionIdentity() = default;
};

class CSolutionMemoryItem : public CMemoryItem
{
public:
    qint64 GetId() const final { return GetMemoryItemId(); }
    void SetId(qint64 id) final { SetMemoryItemId(id); }
    // Kinds that wrap a value-holding solution report that one's id.
    virtual qint64 GetMemoryItemId() const { return CMemoryItem::GetId(); }
    virtual void SetMemoryItemId(qint64 id) { CMemoryItem::SetId(id); }

protected:
    CSolutionMemoryItem() = default;
    ~CSolutionMemoryItem() = default;
};

// Value ranges are (minimum, maximum) pairs held as QPointF (x minimum,
// y maximum), as the grids hold their coordinate ranges. Component reads
// never fail: a solution that cannot give a value reads 0.0 or (0, 0, 0).
// A holder gives a solution back with Dispose, never deletes it.
// The memory item comes first: its use counter is aligned to a cache line,
// and after two interface pointers that alignment would pad every solution.
class ISolution : public CSolutionMemoryItem, public IDisposable, public ISolutionIdentity
{
public:
    virtual ~ISolution() = default;

    // GetId / SetId are the solution id.
    using ISolutionIdentity::GetId;
    using ISolutionIdentity::SetId;

    virtual void MakeReady() = 0;
    virtual bool IsReady() const = 0;
    // The solution that holds the values this one shows.
    virtual ISolution *GetBaseSolution() = 0;
    // For file-backed solutions the path of the file.
    virtual QString GetName() const = 0;
    // The block of the file and the position of the field among the values per point.
    virtual qint64 GetBlockIndex() const = 0;
    virtual qint64 GetFieldIndex() const = 0;
    // 0 single, 1 double.
    virtual int GetPrecision() const = 0;

    // Reads by linear index; a scalar solution answers vector reads with (v, v, v).
    virtual DVector3D GetVector(const qint64 &index) = 0;
    virtual void GetVector(const qint64 &index, DVector3D &out) = 0;
    virtual double GetValue(const qint64 &index) = 0;
    // Fills the storage from count integers.
    virtual void SetValues(const qint32 *values, qint64 count) = 0;
    // The stored values, or a converted copy kept until released; null when
    // there are none.
    virtual float *GetFloatData() = 0;
    virtual double *GetDoubleData() = 0;
    virtual void ReleaseConvertedData() = 0;

    // Component 0..2; with compute set an unset range is computed first.
    virtual QPointF GetRange(int component, bool compute) = 0;
    virtual void SetRange(int component, const QPointF &range) = 0;
    // Makes storage for count values; false when it cannot be had.
    virtual bool Allocate(qint64 count) = 0;
};

class IStructredSolution : public ISolution
{
public:
    virtual void Init(const QString &name, qint64 blockIndex, qint64 fieldIndex, const IVector3D &dimensions,
                      const IVector3D &startIndex) = 0;
    virtual IVector3D GetDimensions() const = 0;
    // Replaces the dimensions only; the index box stays.
    virtual void SetDimensions(const IVector3D &dimensions) = 0;
    virtual IVector3D GetStartIndex() const = 0;
    virtual bool HasIndexRange() const = 0;
    // The inclusive box into which reads are clamped.
    virtual IVector3D GetIndexMin() const = 0;
    virtual IVector3D GetIndexMax() const = 0;
    virtual bool Contains(qint64 i, qint64 j, qint64 k) const = 0;
    virtual bool HasValueAt(qint64 i, qint64 j, qint64 k) const = 0;
    // (i - s_i) + n_i ((j - s_j) + n_j (k - s_k)), unchecked.
    virtual qint64 GetLinearIndex(qint64 i, qint64 j, qint64 k) const = 0;
    virtual qint64 GetStride(int axis) const = 0;

    // Point reads: GetPointVector and GetPointValue answer as GetVectorAt and
    // GetValueAt of the same point.
    virtual DVector3D GetVectorAt(const IVector3D &point) = 0;
    virtual DVector3D GetPointVector(const IVector3D &point) = 0;
    virtual DVector3D GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k) = 0;
    virtual void GetVectorAt(const IVector3D &point, DVector3D &out) = 0;
    virtual void GetPointVector(const IVector3D &point, DVector3D &out) = 0;
    virtual void GetVectorAt(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out) = 0;
    virtual double GetValueAt(const IVector3D &point) = 0;
    virtual double GetPointValue(const IVector3D &point) = 0;
    virtual double GetValueAt(const qint64 &i, const qint64 &j, const qint64 &k) = 0;
    virtual qint64 GetIntegerValue(const IVector3D &point) = 0;

    // Writes the points whose value lies in one of the (low, high) intervals
    // into points from its first entry on, growing it when it is shorter
    // (never shrinking it); returns how many. No match leaves points as it was.
    virtual qint64 FindPointsInRanges(const QVector<QPointF> &intervals, QVector<IVector3D> &points) = 0;
    virtual qint64 FindPointsInRange(const QPointF &interval, QVector<IVector3D> &points) = 0;

    // Where the first minimum and maximum of a component lie.
    virtual IVector3D GetMinPosition(int component) = 0;
    virtual IVector3D GetMaxPosition(int component) = 0;
    virtual void ComputeRanges() = 0;
    // The value-holding solutions this one rests on, each once.
    virtual QVector<ISolution *> GetSourceSolutions() = 0;

    // Sub-blocks of at most size + 1 points per axis with the value interval
    // of each, so that a search for a value can skip whole sub-blocks.
    virtual void BuildSubBlocks(const IVector3D &size) = 0;
    virtual IVector3D GetSubBlockFirst(qint64 subBlock) const = 0;
    virtual IVector3D GetSubBlockLast(qint64 subBlock) const = 0;
    virtual const QVector<IVector3D> *GetSubBlockFirstData() const = 0;
    virtual const QVector<IVector3D> *GetSubBlockLastData() const = 0;
    // The sub-blocks whose interval holds value, in increasing order.
    virtual QVector<qint64> FindSubBlocks(double value) const = 0;

    // Inverse-distance value at point, which lies near grid point index of grid.
    virtual double InterpolateAt(const DVector3D &point, const IVector3D &index, IGrid *grid) = 0;
};

// Where a disposed solution goes: the solution manager installs itself here.
class ISolutionReleaser
{
public:
    virtual ~ISolutionReleaser() = default;
    virtual void ReleaseSolution(ISolution *solution) = 0;
};

// The structured base: the description of the block, the index rules, the
// value ranges and sub-blocks. The value reads belong to the kinds.
class CSolution : public IStructredSolution
{
public:
    CSolution();
    ~CSolution() override;

    CSolution(const CSolution &) = delete;
    CSolution &operator=(const CSolution &) = delete;

    // The process-wide receiver of Dispose (the solution manager); with none
    // installed, Dispose leaves the solution to whoever created it.
    static void SetSolutionReleaser(ISolutionReleaser *releaser);
    static ISolutionReleaser *GetSolutionReleaser();

    // IDisposable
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
    QPointF GetRange(int component, bool compute) override;
    void SetRange(int component, const QPointF &range) override;
    bool Allocate(qint64 count) override { return false; }

    void Init(const QString &name, qint64 blockIndex, qint64 fieldIndex, const IVector3D &dimensions,
              const IVector3D &startIndex) override;
    IVector3D GetDimensions() const override { return m_dimensions; }
    void SetDimensions(const IVector3D &dimensions) override;
    IVector3D GetStartIndex() const override { return m_startIndex; }
    bool HasIndexRange() const override { return true; }
    // The box starts at the start index; it ends where the dimensions of
    // Init put its last point.
    IVector3D GetIndexMin() const override { return m_startIndex; }
    IVector3D GetIndexMax() const override { return IndexMax(); }
    bool Contains(qint64 i, qint64 j, qint64 k) const override;
    bool HasValueAt(qint64 i, qint64 j, qint64 k) const override { return Contains(i, j, k); }
    qint64 GetLinearIndex(qint64 i, qint64 j, qint64 k) const override { return Linear(i, j, k); }
    qint64 GetStride(int axis) const override;
    // Truncates GetValueAt toward zero; values beyond the 64-bit range give
    // the nearest end of it and NaN gives 0.
    qint64 GetIntegerValue(const IVector3D &point) override;
    qint64 FindPointsInRanges(const QVector<QPointF> &intervals, QVector<IVector3D> &points) override;
    qint64 FindPointsInRange(const QPointF &interval, QVector<IVector3D> &points) override;
    IVector3D GetMinPosition(int component) override;
    IVector3D GetMaxPosition(int component) override;
    // The index scan: every point of the block, i outermost, k innermost.
    void ComputeRanges() override;
    QVector<ISolution *> GetSourceSolutions() override { return {this}; }
    void BuildSubBlocks(const IVector3D &size) override;
    IVector3D GetSubBlockFirst(qint64 subBlock) const override;
    IVector3D GetSubBlockLast(qint64 subBlock) const override;
    const QVector<IVector3D> *GetSubBlockFirstData() const override;
    const QVector<IVector3D> *GetSubBlockLastData() const override;
    QVector<qint64> FindSubBlocks(double value) const override;
    double InterpolateAt(const DVector3D &point, const IVector3D &index, IGrid *grid) override;

    // Linear index to (i, j, k) with C division and remainder, the exact
    // inverse of the linear index inside the block. Outside it the result
    // lies outside the block too (-1 gives (s_i - 1, s_j, s_k)); callers
    // clamp it. A block without points gives the start index.
    IVector3D IndexToIJK(qint64 index) const;

protected:
    qint64 Linear(qint64 i, qint64 j, qint64 k) const
    {
        return (i - m_startIndex.x) + m_dimensions.x * ((j - m_startIndex.y) + m_dimensions.y * (k - m_startIndex.z));
    }
    // Clamps (i, j, k) into the index box.
    void ClampToIndexBox(qint64 &i, qint64 &j, qint64 &k) const;
    IVector3D IndexMax() const
    {
        return m_keptIndexMax ? *m_keptIndexMax : m_startIndex + m_dimensions - IVector3D(1, 1, 1);
    }

    // The range scans the kinds choose from. The formula scan skips values
    // that are not finite and gives a component without any the pair (0, 0).
    void ComputeIndexScanRanges();
    void ComputeFormulaScanRanges();
    // Stores freshly computed ranges and their positions as one update.
    void StoreRanges(const std::array<QPointF, 3> &ranges, const std::array<IVector3D, 3> &minPositions,
                     const std::array<IVector3D, 3> &maxPositions);

    qint64 m_id = -1;
    QString m_name;
    qint64 m_blockIndex = 0;
    qint64 m_fieldIndex = 0;
    IVector3D m_dimensions;
    IVector3D m_startIndex{1, 1, 1};

private:
    void ScanIndexRanges(bool finiteOnly);
    QPointF StoredRange(int component) const;
    // The stored position of a component, computing the ranges first while
    // its pair is unset.
    IVector3D PositionOf(int component, bool maximum);

    struct SRangeCache
    {
        std::array<QPointF, 3> ranges;
        std::array<IVector3D, 3> minPositions;
        std::array<IVector3D, 3> maxPositions;
    };
    struct SSubBlockTables
    {
        QVector<IVector3D> first;
        QVector<IVector3D> last;
        QVector<double> low;
        QVector<double> high;
    };
    // Made only once something is stored: most registered solutions never
    // get ranges or sub-blocks, and a large run registers tens of thousands.
    SRangeCache &RangeCache();

    // Guards the ranges, positions and sub-block tables: built outside the
    // lock (building may load values), published under it.
    mutable QMutex m_cacheMutex;
    std::unique_ptr<SRangeCache> m_rangeCache;
    // Set once and never changed, so pointers into it stay valid.
    std::unique_ptr<const SSubBlockTables> m_subBlocks;
    // The end of the index box once SetDimensions moved the dimensions away
    // from it; until then the box follows from them, and a solution need
    // not hold it (a large run registers tens of thousands).
    std::unique_ptr<const IVector3D> m_keptIndexMax;

protected:
    // Last, so that small fields of the kinds fill the padding behind it
    // (tens of thousands of masks and storages in a large run).
    int m_precision = 1;
};
