#pragma once
// CFenroSimulation: the document of one Fenro (thermal and ablation)
// simulation, an unstructured solver simulation whose record is the Fenro
// solver record. Its blocks carry thermal boundary conditions, its log items
// the run's log files. It decides what is Fenro's own: the record and its
// default entries, the items it makes and the input file.

#include "modules/fenro/model/fenrosolver.h"
#include "modules/unstructured/unstructuredsolversimulation.h"

class CFenroSimulation : public CUnstructuredSolverSimulation
{
public:
    static constexpr qint64 kFenroModuleId = 3;

    // Named "Fenro"; the solver record holds its default entries.
    CFenroSimulation();
    // The items first, then the solver record; the record is not cleaned.
    ~CFenroSimulation() override;

    CFenroSolver &GetSolver() { return m_solver; }
    const CFenroSolver &GetSolver() const { return m_solver; }
    CDataPack &GetSolverRecord() override { return m_solver; }
    const CDataPack &GetSolverRecord() const override { return m_solver; }

    // The whole input file: header, parallel section, the solver section,
    // then each block with its boundary conditions. Nothing is written and
    // false returned when the solver section or a block refuses, or the
    // simulation's name cannot stand inside one line; *error (when given)
    // says why.
    bool WriteInputFile(QTextStream &stream, QString *error = nullptr) const override;
    QStringList LeftOutBCNames(const CUnsBlock &block) const override;
    QStringList RayTablesWithoutPoints() const override;

protected:
    // "fenro_input".
    QString InputFileName() const override;
    // The default thermal sub-type (1): the regions are left to be typed.
    qint64 StarCDBCSubType() const override { return 1; }
    // A Fenro block or a log item.
    CItem *NewItem(qint64 kind) const override;

private:
    CFenroSolver m_solver;
};
