#pragma once
// CDorvaSimulation: the document of one Dorva simulation, an unstructured
// solver simulation whose record is the Dorva solver record. It decides what
// is Dorva's own: the record and its defaults, the items it makes and the
// input file (dorvainputfile.cpp). The unstructured CGNS simulation derives
// from it.

#include "modules/dorva/model/dorvasolver.h"
#include "modules/unstructured/unstructuredsolversimulation.h"

class CDorvaSimulation : public CUnstructuredSolverSimulation
{
public:
    static constexpr qint64 kDorvaModuleId = 2;

    // Named "Dorva"; the solver record starts from its defaults.
    explicit CDorvaSimulation(qint64 moduleId = kDorvaModuleId);
    // The items first, then the solver record.
    ~CDorvaSimulation() override;

    CDorvaSolver &GetSolver() { return m_solver; }
    const CDorvaSolver &GetSolver() const { return m_solver; }
    CDataPack &GetSolverRecord() override { return m_solver; }
    const CDataPack &GetSolverRecord() const override { return m_solver; }

    // The whole input file: header, path macros, parallel section, the
    // solver sections, then each block with its boundary conditions. Nothing
    // is written and false returned when the solver sections fail or a name
    // or path cannot stand inside one line; *error (when given) says why.
    bool WriteInputFile(QTextStream &stream, QString *error = nullptr) const override;
    QStringList LeftOutBCNames(const CUnsBlock &block) const override;
    QStringList RayTablesWithoutPoints() const override;

protected:
    // "dorva_input".
    QString InputFileName() const override;
    // A block or a Dorva log item.
    CItem *NewItem(qint64 kind) const override;

private:
    CDorvaSolver m_solver;
};
