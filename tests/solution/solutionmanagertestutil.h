#pragma once
// Fixtures of the solution manager tests: an open simulation host, scalar
// file variables and a reader that fills a registered block from memory
// with values chosen by the test per file name.

#include "solution/solutionmanager.h"
#include "variabledoubles.h"

#include <QAtomicInt>

#include <functional>

using ValueOfFile = std::function<double(const QString &fileName, qint64 index)>;

// Reads every value of a solution from a function of its file name and the
// linear index; counts the reads.
class CFunctionSolutionReader : public ISolutionReader
{
public:
    CFunctionSolutionReader(ValueOfFile value, QAtomicInt *reads) : m_value(std::move(value)), m_reads(reads) {}

    int ReadStructuredSolution(IStructredSolution *solution) override
    {
        if (m_reads)
            m_reads->fetchAndAddOrdered(1);
        const IVector3D d = solution->GetDimensions();
        const qint64 count = d.x * d.y * d.z;
        if (!solution->Allocate(count))
            return ReadOutOfMemory;
        if (solution->GetPrecision() == 1) {
            double *v = solution->GetDoubleData();
            for (qint64 n = 0; n < count; ++n)
                v[n] = m_value(solution->GetName(), n);
        } else {
            float *v = solution->GetFloatData();
            for (qint64 n = 0; n < count; ++n)
                v[n] = float(m_value(solution->GetName(), n));
        }
        return ReadDone;
    }

private:
    ValueOfFile m_value;
    QAtomicInt *m_reads;
};

// The file name read as a number: "2" reads 2.0 at every point.
inline double NumberOfName(const QString &fileName, qint64)
{
    return fileName.toDouble();
}

inline SolutionReaderFactory FunctionReaderFactory(ValueOfFile value, QAtomicInt *reads = nullptr)
{
    return [value, reads]() -> std::unique_ptr<ISolutionReader> {
        return std::make_unique<CFunctionSolutionReader>(value, reads);
    };
}

const IVector3D kOne(1, 1, 1);
const IVector3D kFar(32000, 32000, 32000);
