// The driver of the echo's Execution section: the section readers in their
// order, then the thread-load line.

#include "modules/kelvo/echo/echoexecution.h"

#include "modules/kelvo/echo/echosettings.h"
#include "modules/kelvo/kelvosimulation.h"

#include <array>
#include <iterator>

namespace
{
// One row of the driver's table. The title is a plain C string and the reader a member pointer, so
// that the table can be constexpr and its order checked while compiling.
struct SExecutionSectionStep
{
    // Must equal the row's index, because ExecutionStep finds a row by indexing with it.
    EExecutionSection section;
    const char *title;
    // The built-in reader; null until the section's reader is built.
    bool (CKelvoSimulation::*read)();
};

// The driver's order. A section's reader joins by naming its operation here.
constexpr SExecutionSectionStep kExecutionSectionSteps[] = {
    {EExecutionSection::EquationSet, "## Equation Set", &CKelvoSimulation::ReadEquationSetSection},
    {EExecutionSection::Scheme, "## Scheme", &CKelvoSimulation::ReadSchemeSection},
    {EExecutionSection::Tricks, "### Tricks", &CKelvoSimulation::ReadTricksSection},
    {EExecutionSection::ChimeraSettings, "## Chimera", &CKelvoSimulation::ReadChimeraSettings},
    {EExecutionSection::MultiComponentGas, "### Multi-Component Gas (MCG)", &CKelvoSimulation::ReadMultiComponentGasSection},
    {EExecutionSection::Multigrid, "## Multigrid", &CKelvoSimulation::ReadMultigridSection},
    {EExecutionSection::ReferenceValues, "## Global Reference Values", &CKelvoSimulation::ReadReferenceValuesSection},
    // The title ends in a blank.
    {EExecutionSection::FarField, "## Far Field Conditions ", &CKelvoSimulation::ReadFarFieldSection},
    {EExecutionSection::StepsAndCFL, "## Step / Iteration", &CKelvoSimulation::ReadStepIterationSection},
    {EExecutionSection::Outputs, "###### Out ######", &CKelvoSimulation::ReadOutputSection},
    {EExecutionSection::LogOutputs, "###### Out ######", &CKelvoSimulation::ReadLogOutputSection},
    {EExecutionSection::ChimeraCutRules, "## Chimera", &CKelvoSimulation::ReadChimeraCutRuleSection},
    {EExecutionSection::FilesAndFolders, "## Files & Folders", &CKelvoSimulation::ReadFilesAndFoldersSection},
};
constexpr size_t kExecutionSectionCount = static_cast<size_t>(EExecutionSection::Count);
// A section added to the enum without a row here, or a row without a section, stops the build.
static_assert(std::size(kExecutionSectionSteps) == kExecutionSectionCount, "one step per section");

constexpr bool StepsFollowTheSections()
{
    for (size_t n = 0; n < kExecutionSectionCount; ++n) {
        // The size check alone would let two swapped rows through, and Run would then call the
        // wrong reader. Row 0 must hold the section with value 0, row 1 that with value 1, and so
        // on.
        if (static_cast<size_t>(kExecutionSectionSteps[n].section) != n)
            return false;
    }
    return true;
}
static_assert(StepsFollowTheSections(), "the steps are listed in the order of EExecutionSection");

const SExecutionSectionStep &ExecutionStep(EExecutionSection section)
{
    // Indexes without a bounds check, so the section must be a real one and not Count.
    return kExecutionSectionSteps[static_cast<size_t>(section)];
}

std::array<ExecutionSectionReader, kExecutionSectionCount> &InstalledExecutionReaders()
{
    // Built on first use, so a reader can also be installed while other static objects are still
    // being set up.
    static std::array<ExecutionSectionReader, kExecutionSectionCount> readers;
    return readers;
}
} // namespace

QString ExecutionSectionReaders::Title(EExecutionSection section)
{
    return QLatin1String(ExecutionStep(section).title);
}

ExecutionSectionReader ExecutionSectionReaders::Install(EExecutionSection section, ExecutionSectionReader reader)
{
    // After the swap the parameter holds the reader that was there before. A caller can keep it
    // and install it again later; installing an empty one brings the built-in reader back.
    std::swap(InstalledExecutionReaders().at(static_cast<size_t>(section)), reader);
    return reader;
}

bool ExecutionSectionReaders::Run(EExecutionSection section, CKelvoSimulation &simulation)
{
    const ExecutionSectionReader &installed = InstalledExecutionReaders().at(static_cast<size_t>(section));
    // An installed reader replaces the built-in one completely, and its result is the section's
    // result.
    if (installed)
        return installed(simulation);
    const auto read = ExecutionStep(section).read;
    // A row without a reader counts as read, so it doesn't stop the driver.
    return !read || (simulation.*read)();
}

bool CKelvoSimulation::ReadExecutionSection()
{
    for (const SExecutionSectionStep &step : kExecutionSectionSteps) {
        // The first reader to fail ends the run: later sections and the thread load are not read,
        // while values stored by earlier readers remain.
        if (!ExecutionSectionReaders::Run(step.section, *this))
            return false;
    }
    // Taken from all echo lines and not from one titled section, which is why it has no row in the
    // table.
    GetSolver().SetInt64(QStringLiteral("Exec.ThreadLimit"), EchoSettings::ReadThreadLoad(GetEchoLines()), 0);
    return true;
}
