/*
 * Fills the lists of chemistry species and of log and output parameters from text resources linked
 * into the program. Each loader first makes sure the resources are registered, then asks for the
 * current paths, where an installed path wins over its built-in default. The two help loaders
 * share one walk over the help slots and differ in the parser they use and in how they treat a
 * text that does not open. They join new entries to the lists already held, so calling one twice
 * doubles its entries.
 */
#include "modules/kelvo/model/resourceloaders.h"

#include "core/prompt.h"
#include "modules/kelvo/model/componentlists.h"
#include "modules/kelvo/model/helplists.h"
#include "modules/solverfiles/model/solverhelpfile.h"
#include "modules/solverfiles/model/speciesdatabase.h"

#include <QCoreApplication>
#include <QFile>

#include <array>

// Outside any namespace, as the resource initialiser must be. A static link
// keeps the resources only when something refers to them.
static void InitializeKelvoModelResources()
{
    // A function-local static runs the lambda once, on the first call, so each loader can call
    // this without caring which one comes first.
    static const bool initialized = [] {
        Q_INIT_RESOURCE(kelvomodel);
        return true;
    }();
    Q_UNUSED(initialized)
}

namespace
{

// Starts with three empty paths, which Current() turns into the defaults. It returns a reference
// so that Install() can assign through it.
SKelvoResourcePaths &InstalledKelvoResourcePaths()
{
    static SKelvoResourcePaths paths;
    return paths;
}

QString KelvoReadErrorTitle()
{
    return QCoreApplication::translate("KelvoModel", "Read Error");
}

// The text each help slot is read from: slot 0 the solver's, slot 1 the
// component's, slot 2 the one opened last before it. Calls read(slot,
// device) for each slot whose text opens and failed(slot) for each other.
template <typename Read, typename Failed>
void ForEachHelpSlotText(Read read, Failed failed)
{
    // Must come before the files are opened: the default paths begin with ":/" and resolve only
    // once the resource is registered.
    InitializeKelvoModelResources();
    const SKelvoResourcePaths paths = KelvoResourcePaths::Current();
    const std::array<QString, 2> ownTexts = {paths.solverHelp, paths.componentHelp};
    QString lastOpened;
    for (int slot = 0; slot < HelpSlotCount; ++slot) {
        // Slot 2 has no text of its own and takes lastOpened. If the component's text fails, that
        // is still the solver's; if both fail, it is empty and slot 2 fails too.
        const QString path = slot < int(ownTexts.size()) ? ownTexts.at(size_t(slot)) : lastOpened;
        // A new QFile for each slot lets slot 2 read the component's text again from its start.
        // The file closes at the end of the pass, so read must not keep the device.
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            failed(slot);
            continue;
        }
        // Set only after a successful open, so a failed slot does not replace the path that slot 2
        // falls back on.
        lastOpened = path;
        read(slot, file);
    }
}

} // namespace

namespace KelvoResourcePaths
{

SKelvoResourcePaths Defaults()
{
    SKelvoResourcePaths paths;
    paths.speciesDatabase = QStringLiteral(":/modules/kelvo/files/thermo.inp");
    paths.solverHelp = QStringLiteral(":/modules/kelvo/files/kelvo_2293_help.txt");
    paths.componentHelp = QStringLiteral(":/modules/kelvo/files/zult_2293_help.txt");
    return paths;
}

SKelvoResourcePaths Install(const SKelvoResourcePaths &paths)
{
    // A copy, not a reference, as the next line overwrites the installed set. Its empty members
    // stay empty, so passing the result back to Install() restores the earlier state exactly.
    const SKelvoResourcePaths previous = InstalledKelvoResourcePaths();
    InstalledKelvoResourcePaths() = paths;
    return previous;
}

SKelvoResourcePaths Current()
{
    // Works on a copy, so filling the gaps leaves the installed set as it was. Installing only a
    // species path, for example, still yields both default help paths.
    SKelvoResourcePaths paths = InstalledKelvoResourcePaths();
    const SKelvoResourcePaths defaults = Defaults();
    if (paths.speciesDatabase.isEmpty())
        paths.speciesDatabase = defaults.speciesDatabase;
    if (paths.solverHelp.isEmpty())
        paths.solverHelp = defaults.solverHelp;
    if (paths.componentHelp.isEmpty())
        paths.componentHelp = defaults.componentHelp;
    return paths;
}

} // namespace KelvoResourcePaths

void LoadZultComponents()
{
    InitializeKelvoModelResources();
    SSpeciesDatabase database;
    // Returns before any list is touched when the read fails.
    if (!ReadSpeciesDatabase(KelvoResourcePaths::Current().speciesDatabase, &database)) {
        Prompt::Critical(nullptr, KelvoReadErrorTitle(), QStringLiteral("Failed to load ZuLT components"));
        return;
    }
    // The species list goes in before the presets, whose entries are positions in it.
    SetZultComponents(database.species);
    AppendMCG5SpeciesComponents(database.fiveSpeciesPreset);
    AppendMCG11SpeciesComponents(database.elevenSpeciesPreset);
}

void LoadLogParameterHelp()
{
    ForEachHelpSlotText(
        [](int slot, QIODevice &text) {
            const SSolverHelpEntries entries = ReadLogOptionsHelp(text);
            // SetHelpList gets the whole list, so the entries already held are put in front of the
            // new ones. Names and descriptions are matched by position and have to grow together.
            QStringList names = GetLogParameterNames(slot) + entries.names;
            QStringList descriptions = GetLogParameterDescriptions(slot) + entries.descriptions;
            // Looks at the joined list, so a "default" that was there before the text was read
            // also prevents a second one.
            if (!names.contains(QStringLiteral("default"))) {
                names.append(QStringLiteral("default"));
                descriptions.append(QStringLiteral("Default log parameters"));
            }
            SetHelpList(HelpList_LogParameterNames, slot, names);
            SetHelpList(HelpList_LogParameterDescriptions, slot, descriptions);
        },
        [](int) {});
}

void LoadOutputParameterHelp()
{
    // The failure callback runs once for each failed slot. If only the component's text is
    // missing, one message appears, as slot 2 then reads the solver's text.
    ForEachHelpSlotText(
        [](int slot, QIODevice &text) {
            const SSolverHelpEntries entries = ReadPostProcessingOptionsHelp(text);
            SetHelpList(HelpList_OutputParameterNames, slot, GetOutputParameterNames(slot) + entries.names);
            SetHelpList(HelpList_OutputParameterDescriptions, slot,
                        GetOutputParameterDescriptions(slot) + entries.descriptions);
            SetHelpList(HelpList_OutputParameterFileSuffixes, slot,
                        GetOutputParameterFileSuffixes(slot) + entries.fileSuffixes);
        },
        [](int) {
            Prompt::Critical(nullptr, KelvoReadErrorTitle(), QStringLiteral("Failed to load kelvo help file"));
        });
}
