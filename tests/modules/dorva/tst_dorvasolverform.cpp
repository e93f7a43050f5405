// The Dorva solver dock's form, built by its set-up on a plain dock: every
// named widget with what the form sets on it, the pages and tabs, the focus
// chain, the radio buttons, the tables' edit, drag and selection rules, the
// state after set-up, the retranslation context and the names the handlers
// are connected by.

#include "ui_dorvasolverdatadock.h"

#include "modules/dorva/model/dorvaresources.h"
#include "ui/dock/mimedatainterfaces.h"
#include "ui/uiresources.h"
#include "ui/widgets/lineedit.h"
#include "ui/widgets/tablewidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBox>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace
{
// The dock with its form, as the dock class builds it.
struct SSolverFormDock
{
    // The dock is created first because setupUi() takes it as the parent that receives the form's
    // widgets. A plain QDockWidget stands in for the dock class, so the tests see what the form
    // alone sets, before any handler or start-up code can change it.
    SSolverFormDock()
    {
        dock = std::make_unique<QDockWidget>();
        form = std::make_unique<Ui_CDorvaSolverDataDock>();
        form->setupUi(dock.get());
    }
    // Looks a widget or layout up by its object name through the whole tree below the dock, not
    // just among direct children. The type parameter filters as well: a name that exists with
    // another class gives null, and so does an unknown name. Callers that use the result straight
    // away therefore rely on the name being right. Where several children share a name the first
    // one found is returned; widgets() is the test that checks for duplicates.
    template<class Widget = QWidget>
    Widget *Child(const QString &name) const
    {
        return dock->findChild<Widget *>(name);
    }
    // Members are destroyed in reverse order, so the form record goes before the dock. The record
    // holds plain pointers into the dock's tree and deletes none of them, which stateAfterSetUp()
    // proves by dropping the two one after the other.
    std::unique_ptr<QDockWidget> dock;
    std::unique_ptr<Ui_CDorvaSolverDataDock> form;
};

// Writes flags as 1 and 0, the spelling the rows of widgets_data() use, as in "clear=1" or
// "flat=0".
QString SolverFormYesNo(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Names the two selection modes the test rows use. Another mode is written as its enum number, so
// a changed form fails with a readable difference: MultiSelection would give "2" where the row
// says "SingleSelection".
QString SolverFormTableSelection(QAbstractItemView::SelectionMode mode)
{
    switch (mode) {
    case QAbstractItemView::SingleSelection:
        return QStringLiteral("SingleSelection");
    case QAbstractItemView::ExtendedSelection:
        return QStringLiteral("ExtendedSelection");
    default:
        return QString::number(mode);
    }
}

// Works like SolverFormTableSelection(): the two modes found in the rows get their names, and
// another mode comes out as its number. A table switched to DragOnly, for instance, would read
// "dragdrop=1" in the failure message.
QString SolverFormDragDrop(QAbstractItemView::DragDropMode mode)
{
    switch (mode) {
    case QAbstractItemView::NoDragDrop:
        return QStringLiteral("NoDragDrop");
    case QAbstractItemView::DropOnly:
        return QStringLiteral("DropOnly");
    default:
        return QString::number(mode);
    }
}

// What the form sets on a widget, in the order the test table writes it.
QString DescribeSolverFormWidget(QWidget *widget)
{
    // The casts below accept subclasses, so a CRealLineEdit is described by the QLineEdit branch
    // and a CTableWidget by the QTableWidget branch. The exact class is compared separately in
    // widgets(). A widget of a kind no branch knows yields an empty string, so a new kind of
    // widget in the form needs a branch here before its row can say anything about it.
    QStringList parts;
    // Label texts go in as they are, line breaks and leading blanks included, so the rows must
    // repeat them exactly.
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        parts << QStringLiteral("text=") + label->text();
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        // Items are read in index order, so a reordered list fails as surely as a renamed item.
        // That matters because handlers of currentIndexChanged(int) receive the position, not the
        // text.
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        // An empty combo box has no current item and reads "items=;index=-1". Qt moves the index
        // to 0 when the first item is added, which is why the filled lists in the rows read
        // "index=0".
        parts << QStringLiteral("items=") + items.join(QLatin1Char('|'))
              << QStringLiteral("index=") + QString::number(combo->currentIndex());
    } else if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
        // The last part, "shows", is what the user sees, while the others are the settings behind
        // it. QSpinBox puts prefix and suffix around the number but replaces the whole text by the
        // special value text when the value is at the minimum. So 15 in -100..100 with "ISA " and
        // a degree sign shows "ISA 15°", and -1 in -1..100 with suffix "%" and special text
        // "Default" shows "Default".
        parts << QStringLiteral("range=%1..%2").arg(spin->minimum()).arg(spin->maximum())
              << QStringLiteral("value=") + QString::number(spin->value())
              << QStringLiteral("prefix=") + spin->prefix() << QStringLiteral("suffix=") + spin->suffix()
              << QStringLiteral("special=") + spin->specialValueText()
              << QStringLiteral("shows=") + spin->text();
    } else if (auto *real = qobject_cast<QDoubleSpinBox *>(widget)) {
        // Both limits are written with two fixed decimals, so 0 to 1 reads "0.00..1.00" and a
        // maximum of 99.99 stays visible as such. The step uses the short form, giving "0.1" or
        // "1". The text in "shows" is formatted by the spin box in its own locale, so the "0.00"
        // of the rows depends on a locale with a decimal point.
        parts << QStringLiteral("range=%1..%2")
                     .arg(real->minimum(), 0, 'f', 2)
                     .arg(real->maximum(), 0, 'f', 2)
              << QStringLiteral("decimals=") + QString::number(real->decimals())
              << QStringLiteral("step=") + QString::number(real->singleStep())
              << QStringLiteral("suffix=") + real->suffix()
              << QStringLiteral("special=") + real->specialValueText()
              << QStringLiteral("shows=") + real->text();
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        // Shared by plain line edits and the number edits built on them. The text itself is not
        // described here; stateAfterSetUp() checks that the edits start empty, and widgets()
        // checks what the number edits accept.
        parts << QStringLiteral("placeholder=") + edit->placeholderText()
              << QStringLiteral("clear=") + SolverFormYesNo(edit->isClearButtonEnabled());
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        // Check boxes and radio buttons end with these two parts. Push buttons go on below, since
        // they carry more that the form sets.
        parts << QStringLiteral("text=") + button->text() << QStringLiteral("tip=") + button->toolTip();
        if (auto *push = qobject_cast<QPushButton *>(widget)) {
            // "28" stands for a button held to 28 pixels wide by equal minimum and maximum while
            // its height stays unlimited. Whatever misses one of the three conditions reads
            // "free": a button of 28 by 28 pixels does too, because its maximum height is then no
            // longer QWIDGETSIZE_MAX.
            const bool fixedWidth = push->minimumWidth() == 28 && push->maximumWidth() == 28 &&
                                    push->maximumHeight() == QWIDGETSIZE_MAX;
            // The icon comes from a dynamic property that widgets() sets just before it calls this
            // function. Reading a property that was not set gives an invalid QVariant and so an
            // empty string, which would look like a button without an icon. Set the property first
            // when describing a push button from another test.
            parts << QStringLiteral("status=") + push->statusTip()
                  << QStringLiteral("icon=") + push->property("vornaTestIcon").toString()
                  << QStringLiteral("width=") + (fixedWidth ? QStringLiteral("28") : QStringLiteral("free"))
                  << QStringLiteral("flat=") + SolverFormYesNo(push->isFlat());
        }
    } else if (auto *table = qobject_cast<QTableWidget *>(widget)) {
        // A column without a header item has a null pointer here and counts as an empty title, so
        // a missing header shows up as a gap between the bars instead of a crash.
        QStringList headers;
        for (int i = 0; i < table->columnCount(); ++i)
            headers << (table->horizontalHeaderItem(i) ? table->horizontalHeaderItem(i)->text() : QString());
        // The edit part knows two answers: "none" for NoEditTriggers and "default" for whatever
        // else is set. A table with an unusual trigger set would still read "default";
        // parameterTables() covers the behaviour by double-clicking a cell.
        parts << QStringLiteral("headers=") + headers.join(QLatin1Char('|'))
              << QStringLiteral("selection=") + SolverFormTableSelection(table->selectionMode())
              << QStringLiteral("edit=") +
                     (table->editTriggers() == QAbstractItemView::NoEditTriggers ? QStringLiteral("none")
                                                                                  : QStringLiteral("default"))
              << QStringLiteral("dragdrop=") + SolverFormDragDrop(table->dragDropMode());
    }
    // The parts are joined in the order they were added and nothing is escaped, so the strings in
    // widgets_data() must keep the same order and separators. Adding a part to a branch means
    // changing each row of that kind.
    return parts.join(QLatin1Char(';'));
}

// Icons leave no path behind once loaded: the test compares their pixels with
// the file's, or notes an icon file this build does not carry.
QString SolverFormIconPath(const QIcon &icon)
{
    // The list holds the icon files the push buttons' rows name, and it is searched in this order,
    // the first match winning. A button given a new icon file needs its path added here, or its
    // row will read "?".
    static const QStringList kPaths = {QStringLiteral(":/Icons/201-minus.png"), QStringLiteral(":/Icons/200-add.png"),
                                       QStringLiteral(":/Icons/preferences.png"), QStringLiteral(":/Icons/Browse.png")};
    // A button without an icon must be told apart from one with an unknown icon, so it returns
    // before the pixels are compared and reads as an empty path, as the rows of the Close and Set
    // Default buttons have it.
    if (icon.isNull())
        return QString();
    // The button's icon and each candidate are drawn at the same 16 by 16 size and compared as
    // images. Pixmaps offer no comparison of their pixels, and the same size on both sides is
    // needed because images of different sizes are unequal.
    const QImage shown = icon.pixmap(16, 16).toImage();
    for (const QString &path : kPaths) {
        // QImage compares size and visible pixels, not where the picture came from. Two files with
        // the same picture could not be told apart, and the one listed first would be reported.
        if (QIcon(path).pixmap(16, 16).toImage() == shown)
            return path;
    }
    // Reached when the button has an icon but no listed file looks like it.
    return QStringLiteral("?");
}

// Renames one text of every kind to show that each passes the form's
// translation context.
class CSolverFormTranslator : public QTranslator
{
public:
    // Qt asks an installed translator for each text that goes through translate(). A null string
    // means this translator has no answer, and Qt then falls back to the source text; an empty but
    // non-null string would be taken as a translation and blank the widget. Hence the plain
    // QString() returned for a foreign context and for texts outside the list.
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        // Neither the disambiguation nor the plural count takes part in the choice, so the same
        // source text is renamed wherever this context uses it: "Mach" changes on the label and in
        // the combo box alike.
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (qstrcmp(context, "CDorvaSolverDataDock") != 0)
            return QString();
        // Matching is on the whole source text, blanks included. " [Magnitude]" needs its leading
        // blank and "ISA " its trailing one, while "Low Mach" is left alone although it contains
        // "Mach". The comment behind each entry tells which kind of text it stands for, and
        // retranslation() reads one or two widgets of each kind.
        static const QStringList kRenamed = {
            QStringLiteral("Mach"),             // label and combo item
            QStringLiteral("Not Set"),          // placeholder
            QStringLiteral("Default"),          // special value text and placeholder
            QStringLiteral(" [Magnitude]"),     // suffix
            QStringLiteral("ISA "),             // prefix
            QStringLiteral("Stop the simulation based on residual drop"),  // tool tip
            QStringLiteral("Set output file parameters"),                  // status tip
            QStringLiteral("Steps && Iterations"),                         // page title
            QStringLiteral("Parameters"),                                  // tab title
            QStringLiteral("Fraction"),                                    // header
            QStringLiteral("Solver"),                                      // window title
        };
        const QString source = QString::fromUtf8(sourceText);
        // The angle brackets go around the complete source, so blanks stay visible: " [Magnitude]"
        // becomes "< [Magnitude]>".
        return kRenamed.contains(source) ? QStringLiteral("<") + source + QStringLiteral(">") : QString();
    }
    // No translation file is loaded, so the base class would report this translator as empty.
    // installTranslator() then returns false and sends no language change event, so the override
    // keeps this translator a normal one for Qt.
    bool isEmpty() const override { return false; }
};

// The widgets that take the focus by Tab, in the order of the focus chain
// from first on; widgets without a name of the form (the parts Qt builds
// inside a spin box, table or tab widget) are passed over.
QStringList SolverFormTabChain(QWidget *first, const QString &last)
{
    // The walk reads the chain itself and sends no key, so widgets on hidden pages count as well.
    // focusByTab() is the counterpart that presses real keys on visible pages.
    QStringList chain;
    QWidget *widget = first;
    // The focus chain is a ring, so it has no natural end. The walk stops at the widget named
    // last, or on coming back to first if that name is never met, and the limit of 5000 steps ends
    // it even if the ring does not lead back to where it began.
    for (int guard = 0; widget && guard < 5000; ++guard) {
        const QString name = widget->objectName();
        // Qt names its inner parts with "qt_", such as the line edit inside a spin box. Looking at
        // the direct parent also drops a part that is unnamed by that rule but sits right inside
        // one, such as the page of a tab widget. It goes up one level and no further, so the
        // fields on such a page, whose parent is the page, still count.
        const bool qtPart = name.startsWith(QLatin1String("qt_")) ||
                            (widget->parentWidget() &&
                             widget->parentWidget()->objectName().startsWith(QLatin1String("qt_")));
        // Qt::TabFocus is one bit of the focus policy. StrongFocus and WheelFocus contain it,
        // ClickFocus does not, so a widget that takes focus by mouse alone is left out, as are
        // labels with no focus policy.
        if (!name.isEmpty() && !qtPart && (widget->focusPolicy() & Qt::TabFocus))
            chain << name;
        // Tested after the name was added, so the last widget is part of the result. It also ends
        // the walk if that widget itself was filtered out.
        if (name == last)
            break;
        widget = widget->nextInFocusChain();
        // Back at the start without having met the last name: the whole ring has been collected
        // once.
        if (widget == first)
            break;
    }
    return chain;
}

// The expected order of the 72 Tab stops from the first field of the flow page to the Close
// button. focusByTab() cuts page sections out of it by position: 0 to 13 flow, 17 to 28 numerical
// scheme, 39 to 48 CFL and 66 to 71 reference values with the Close button. Inserting or removing
// a name shifts what follows it, so those positions must be adjusted together with this list.
const QStringList kSolverFormFocusChain = {
    QStringLiteral("m_pFlowEntryCB"), QStringLiteral("m_pMachE"), QStringLiteral("m_pVelocityE"),
    QStringLiteral("m_pAlphaE"), QStringLiteral("m_pBetaE"), QStringLiteral("m_pUE"), QStringLiteral("m_pVE"),
    QStringLiteral("m_pWE"), QStringLiteral("m_pPressureCB"), QStringLiteral("m_pPressureE"),
    QStringLiteral("m_pTemperatureE"), QStringLiteral("m_pISACB"), QStringLiteral("m_pHeightE"),
    QStringLiteral("m_pAtmosphereE"), QStringLiteral("m_pEOSCB"), QStringLiteral("m_pFlowRegimeCB"),
    QStringLiteral("m_pLowMachCB"), QStringLiteral("m_pTimeMarchingCB"), QStringLiteral("m_pMethodCB"),
    QStringLiteral("m_pImplicitMultiStageCB"), QStringLiteral("m_pSpatialOrderCB"), QStringLiteral("m_pLimiterCB"),
    QStringLiteral("m_pLimiterParameterE"), QStringLiteral("m_pConvectionFluxCB"),
    QStringLiteral("m_pConvectionJacobianCB"), QStringLiteral("m_pCellGradientEstimationCB"),
    QStringLiteral("m_pFaceGradientEstimationCB"), QStringLiteral("m_pUnderRelaxationE"),
    QStringLiteral("m_pSweepsE"), QStringLiteral("m_pTurbModelCB"), QStringLiteral("m_pWallFuncCB"),
    QStringLiteral("m_pTurbOrderCB"), QStringLiteral("m_pTurbViscosityE"), QStringLiteral("m_pTurbIntensityE"),
    QStringLiteral("m_pStepsE"), QStringLiteral("m_pTimeStepE"), QStringLiteral("m_pIterationE"),
    QStringLiteral("m_pSaveEveryE"), QStringLiteral("m_pSaveDirectoryE"), QStringLiteral("m_pCFLPresetCB"),
    QStringLiteral("m_pInitialMFCFLE"), QStringLiteral("m_pFinalMFCFLE"), QStringLiteral("m_pMFCFLGrowthMethodCB"),
    QStringLiteral("m_pMFCFLGrowthStepsE"), QStringLiteral("m_pInitialTurbCFLE"), QStringLiteral("m_pFinalTurbCFLE"),
    QStringLiteral("m_pTurbCFLGrowthMethodCB"), QStringLiteral("m_pTurbCFLGrowthStepsE"),
    QStringLiteral("m_pTimeStepReductionE"), QStringLiteral("m_pOutputFilesTable"),
    QStringLiteral("m_pRemoveOutputFileB"), QStringLiteral("m_pAddOutputFileB"), QStringLiteral("m_pOutputTabWidget"),
    QStringLiteral("m_pOutputWriteIntervalE"), QStringLiteral("m_pOutputPositionStampCB"),
    QStringLiteral("m_pOutputFileFormatCB"), QStringLiteral("m_pOutputParametersTable"),
    QStringLiteral("m_pAddOutputParameterB"), QStringLiteral("m_pLogFilesTable"), QStringLiteral("m_pRemoveLogFileB"),
    QStringLiteral("m_pAddLogFileB"), QStringLiteral("m_pLogTabWidget"), QStringLiteral("m_pLogWriteIntervalCB"),
    QStringLiteral("m_pLogWriteToTerminalCB"), QStringLiteral("m_pLogParametersTable"),
    QStringLiteral("m_pAddLogParameterB"), QStringLiteral("m_pRefLengthE"), QStringLiteral("m_pRefAreaE"),
    QStringLiteral("m_pRefVelocityE"), QStringLiteral("m_pRefMomentsLengthE"), QStringLiteral("m_pRefMomentsPointE"),
    QStringLiteral("m_pCloseB")};

// Every handler the dock connects by name: object, signal.
const char *const kSolverFormHandlers[][2] = {
    {"m_pFlowEntryCB", "currentIndexChanged(int)"}, {"m_pMachE", "editingFinished()"},
    {"m_pVelocityE", "editingFinished()"}, {"m_pAlphaE", "editingFinished()"}, {"m_pBetaE", "editingFinished()"},
    {"m_pUE", "editingFinished()"}, {"m_pVE", "editingFinished()"}, {"m_pWE", "editingFinished()"},
    {"m_pPressureCB", "clicked(bool)"}, {"m_pPressureE", "editingFinished()"},
    {"m_pTemperatureE", "editingFinished()"}, {"m_pISACB", "clicked(bool)"}, {"m_pHeightE", "editingFinished()"},
    {"m_pAtmosphereE", "valueChanged(int)"}, {"m_pEOSCB", "currentIndexChanged(int)"},
    {"m_pFlowRegimeCB", "currentIndexChanged(int)"}, {"m_pLowMachCB", "currentIndexChanged(int)"},
    {"m_pExternalAccelerationXE", "editingFinished()"}, {"m_pExternalAccelerationYE", "editingFinished()"},
    {"m_pExternalAccelerationZE", "editingFinished()"}, {"m_pTimeMarchingCB", "currentIndexChanged(int)"},
    {"m_pMethodCB", "currentIndexChanged(int)"}, {"m_pImplicitMultiStageCB", "currentIndexChanged(int)"},
    {"m_pExplicitMultiStageCB", "currentIndexChanged(int)"}, {"m_pSpatialOrderCB", "currentIndexChanged(int)"},
    {"m_pLimiterCB", "currentIndexChanged(int)"}, {"m_pLimiterParameterE", "editingFinished()"},
    {"m_pConvectionFluxCB", "currentIndexChanged(int)"}, {"m_pConvectionJacobianCB", "currentIndexChanged(int)"},
    {"m_pCellGradientEstimationCB", "currentIndexChanged(int)"},
    {"m_pFaceGradientEstimationCB", "currentIndexChanged(int)"}, {"m_pUnderRelaxationE", "valueChanged(double)"},
    {"m_pSweepsE", "valueChanged(int)"}, {"m_pWallDistanceEstimationCB", "currentIndexChanged(int)"},
    {"m_pTurbModelCB", "currentIndexChanged(int)"}, {"m_pWallFuncCB", "currentIndexChanged(int)"},
    {"m_pTurbOrderCB", "currentIndexChanged(int)"}, {"m_pTurbViscosityE", "editingFinished()"},
    {"m_pTurbIntensityE", "valueChanged(int)"}, {"m_pStepsE", "valueChanged(int)"},
    {"m_pTimeStepE", "editingFinished()"}, {"m_pIterationE", "valueChanged(int)"},
    {"m_pSaveEveryE", "valueChanged(int)"}, {"m_pSaveDirectoryE", "editingFinished()"},
    {"m_pNSResDropT", "clicked(bool)"}, {"m_pNSResDropE", "valueChanged(double)"},
    {"m_pCFLPresetCB", "currentIndexChanged(int)"}, {"m_pInitialMFCFLE", "editingFinished()"},
    {"m_pFinalMFCFLE", "editingFinished()"}, {"m_pMFCFLGrowthMethodCB", "currentIndexChanged(int)"},
    {"m_pMFCFLGrowthStepsE", "valueChanged(int)"}, {"m_pInitialTurbCFLE", "editingFinished()"},
    {"m_pFinalTurbCFLE", "editingFinished()"}, {"m_pTurbCFLGrowthMethodCB", "currentIndexChanged(int)"},
    {"m_pTurbCFLGrowthStepsE", "valueChanged(int)"}, {"m_pTimeStepReductionE", "valueChanged(int)"},
    {"m_pThermodynamicsModelCB", "currentIndexChanged(int)"}, {"m_pTransportModelCB", "currentIndexChanged(int)"},
    {"m_pKineticsModelCB", "currentIndexChanged(int)"}, {"m_pTurbulentSchmidtE", "textEdited(QString)"},
    {"m_pSchmidtE", "textEdited(QString)"}, {"m_pTransportDatabaseE", "editingFinished()"},
    {"m_pTransportDatabaseB", "clicked()"}, {"m_pThermoDatabaseE", "editingFinished()"},
    {"m_pThermoDatabaseB", "clicked()"}, {"m_pReactionDatabaseE", "editingFinished()"},
    {"m_pReactionDatabaseB", "clicked()"}, {"m_pReverseReactionsCB", "currentIndexChanged(int)"},
    {"m_pCanteraDBFileE", "editingFinished()"}, {"m_pCanteraDBFileB", "clicked()"},
    {"m_pTablePathE", "editingFinished()"}, {"m_pTablePathB", "clicked()"}, {"m_pTabulateCB", "clicked(bool)"},
    {"m_pTabulatePMinE", "textEdited(QString)"}, {"m_pTabulatePMaxE", "textEdited(QString)"},
    {"m_pTabulatePNumberOfPointsE", "textEdited(QString)"}, {"m_pTabulateTMinE", "textEdited(QString)"},
    {"m_pTabulateTMaxE", "textEdited(QString)"}, {"m_pTabulateTNumberOfPointsE", "textEdited(QString)"},
    {"m_pDistributionTypeCB", "currentIndexChanged(int)"}, {"m_pKineticsTimeSplitCB", "clicked(bool)"},
    {"m_pMolarFractionsCB", "clicked(bool)"}, {"m_pComponentsTable", "itemChanged(QTableWidgetItem*)"},
    {"m_pSetDefaultFractionB", "clicked()"}, {"m_pRemoveComponentB", "clicked()"},
    {"m_pAddComponentB", "clicked()"}, {"m_pOutputFilesTable", "itemSelectionChanged()"},
    {"m_pOutputFilesTable", "itemChanged(QTableWidgetItem*)"}, {"m_pRemoveOutputFileB", "clicked()"},
    {"m_pAddOutputFileB", "clicked()"}, {"m_pOutputWriteIntervalE", "valueChanged(int)"},
    {"m_pOutputPositionStampCB", "currentIndexChanged(int)"}, {"m_pOutputFileFormatCB", "currentIndexChanged(int)"},
    {"m_pAddOutputParameterB", "clicked()"}, {"m_pTableFilesTable", "itemSelectionChanged()"},
    {"m_pTableFilesTable", "itemChanged(QTableWidgetItem*)"}, {"m_pRemoveTableFileB", "clicked()"},
    {"m_pAddTableFileB", "clicked()"}, {"m_pTableWriteIntervalE", "valueChanged(int)"},
    {"m_pTablePositionStampCB", "currentIndexChanged(int)"}, {"m_pTableShapeCB", "currentIndexChanged(int)"},
    {"m_pTableTypeCB", "currentIndexChanged(int)"}, {"m_pStartingPointXE", "textEdited(QString)"},
    {"m_pStartingPointYE", "textEdited(QString)"}, {"m_pStartingPointZE", "textEdited(QString)"},
    {"m_pEndPointXE", "textEdited(QString)"}, {"m_pEndPointYE", "textEdited(QString)"},
    {"m_pEndPointZE", "textEdited(QString)"}, {"m_pBCNameE", "textEdited(QString)"},
    {"m_pAddTableParameterB", "clicked()"}, {"m_pLogFilesTable", "itemSelectionChanged()"},
    {"m_pLogFilesTable", "itemChanged(QTableWidgetItem*)"}, {"m_pRemoveLogFileB", "clicked()"},
    {"m_pAddLogFileB", "clicked()"}, {"m_pLogWriteIntervalCB", "currentIndexChanged(int)"},
    {"m_pLogWriteToTerminalCB", "currentIndexChanged(int)"}, {"m_pAddLogParameterB", "clicked()"},
    {"m_pRefLengthE", "editingFinished()"}, {"m_pRefAreaE", "editingFinished()"},
    {"m_pRefVelocityE", "editingFinished()"}, {"m_pRefMomentsLengthE", "editingFinished()"},
    {"m_pRefMomentsPointE", "editingFinished()"}, {"m_pCloseB", "clicked()"}};

// Records what reaches a table through its drop handler.
class CSolverFormDropRecorder : public IMimeDataHandler
{
public:
    // Copies the text at once instead of keeping the pointer, because the mime data belongs to
    // whoever sends the drop.
    void DropMimeData(qint64 treeId, const QMimeData *data) override
    {
        ids.append(treeId);
        texts.append(data->text());
    }
    // Both lists grow together, one entry per drop, so equal positions belong to the same call.
    // Comparing whole lists in parameterTables() thereby also shows that one drop arrives once.
    QList<qint64> ids;
    QStringList texts;
};
} // namespace

// QtTest runs the private slots in the order they are declared, with initTestCase() ahead of them.
// A slot ending in _data fills the rows for the slot of the same name, which then runs once per
// row. The tests that need a form build a fresh SSolverFormDock of their own, so no page,
// selection or check mark carries over from one to the next.
class TestDorvaSolverForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void widgets_data();
    void widgets();
    void frameAndPages();
    void stepsPageDropBesideItsBox();
    void focusChain();
    void focusByTab();
    void radioButtonsExclude();
    void parameterTables_data();
    void parameterTables();
    void fileListSelection_data();
    void fileListSelection();
    void componentsTableSize();
    void stateAfterSetUp();
    void retranslation();
    void handlerNames();
};

// The forms load pictures from resource paths such as ":/Icons/200-add.png", and widgets() and
// frameAndPages() check those pictures. Both calls therefore come before the first form is built.
void TestDorvaSolverForm::initTestCase()
{
    InitializeUiResources();
    InitializeDorvaModelResources();
}

// One row per named widget. The row name is more than a label: widgets() uses it as the object
// name to look up, so it must match the form exactly. The second column is the exact class and the
// third is the string DescribeSolverFormWidget() builds for a widget of that kind. A widget added
// to the form is covered once it has a row here; nothing compares the rows with the full set of
// widgets.
void TestDorvaSolverForm::widgets_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("expected");
    QTest::newRow("m_pFlowEntryT") << "QLabel" << "text=Enter:";
    QTest::newRow("m_pFlowEntryCB") << "QComboBox" << "items=Mach|Velocity TAS|Velocity CAS|UVW;index=0";
    QTest::newRow("m_pMachT") << "QLabel" << "text=Mach";
    QTest::newRow("m_pMachE") << "CRealLineEdit" << "placeholder=;clear=0";
    QTest::newRow("m_pVelocityT") << "QLabel" << "text=Velocity [m/sec]";
    QTest::newRow("m_pVelocityE") << "CRealLineEdit" << "placeholder=;clear=0";
    QTest::newRow("m_pAlphaT") << "QLabel" << "text=Alpha [deg]";
    QTest::newRow("m_pAlphaE") << "CRealLineEdit" << "placeholder=;clear=0";
    QTest::newRow("m_pBetaT") << "QLabel" << "text=Beta [deg]";
    QTest::newRow("m_pBetaE") << "CRealLineEdit" << "placeholder=;clear=0";
    QTest::newRow("m_pUT") << "QLabel" << "text=U [m/sec]";
    QTest::newRow("m_pUE") << "CRealLineEdit" << "placeholder=;clear=0";
    QTest::newRow("m_pVT") << "QLabel" << "text=V [m/sec]";
    QTest::newRow("m_pVE") << "CRealLineEdit" << "placeholder=;clear=0";
    QTest::newRow("m_pWT") << "QLabel" << "text=W [m/sec]";
    QTest::newRow("m_pWE") << "CRealLineEdit" << "placeholder=;clear=0";
    QTest::newRow("m_pPressureCB") << "QRadioButton" << "text=;tip=";
    QTest::newRow("m_pPressureT") << "QLabel" << "text=Pressure [Pa]";
    QTest::newRow("m_pPressureE") << "CRealLineEdit" << "placeholder=;clear=0";
    QTest::newRow("m_pTemperatureT") << "QLabel" << "text=Temperature [K]";
    QTest::newRow("m_pTemperatureE") << "CRealLineEdit" << "placeholder=;clear=0";
    QTest::newRow("m_pISACB") << "QRadioButton" << "text=;tip=";
    QTest::newRow("m_pHeightT") << "QLabel" << "text=Height [m]";
    QTest::newRow("m_pHeightE") << "CRealLineEdit" << "placeholder=;clear=0";
    QTest::newRow("m_pAtmosphereT") << "QLabel" << "text=Atmosphere";
    // 15 lies above the minimum of -100 and there is no special text, so the spin box shows
    // prefix, number and suffix together. QtTest reads these character strings as UTF-8, which the
    // degree sign needs to survive.
    QTest::newRow("m_pAtmosphereE") << "QSpinBox" << "range=-100..100;value=15;prefix=ISA ;suffix=\u00b0;special=;shows=ISA 15\u00b0";
    QTest::newRow("m_pEOST") << "QLabel" << "text=Equation Of State";
    // An empty list with index -1 means the form leaves the combo box without items. Rows like
    // this one pin that state down: items added in the form itself would make them fail.
    QTest::newRow("m_pEOSCB") << "QComboBox" << "items=;index=-1";
    QTest::newRow("m_pFlowRegimeT") << "QLabel" << "text=Flow Regime";
    QTest::newRow("m_pFlowRegimeCB") << "QComboBox" << "items=Inviscid|Laminar|Turbulent;index=0";
    QTest::newRow("m_pLowMachT") << "QLabel" << "text=Low Mach";
    QTest::newRow("m_pLowMachCB") << "QComboBox" << "items=No|Yes;index=0";
    QTest::newRow("m_pExternalAccelerationT") << "QLabel" << "text=External Acceleration (body force) [m/s^2]";
    QTest::newRow("m_pExternalAccelerationXT") << "QLabel" << "text=X";
    // The class is plain QLineEdit here, so this row skips the number checks at the end of
    // widgets().
    QTest::newRow("m_pExternalAccelerationXE") << "QLineEdit" << "placeholder=Default;clear=0";
    QTest::newRow("m_pExternalAccelerationYT") << "QLabel" << "text=Y";
    QTest::newRow("m_pExternalAccelerationYE") << "QLineEdit" << "placeholder=Default;clear=0";
    QTest::newRow("m_pExternalAccelerationZT") << "QLabel" << "text=Z";
    QTest::newRow("m_pExternalAccelerationZE") << "QLineEdit" << "placeholder=Default;clear=0";
    QTest::newRow("m_pTimeMarchingT") << "QLabel" << "text=Time Marching";
    QTest::newRow("m_pTimeMarchingCB") << "QComboBox" << "items=;index=-1";
    QTest::newRow("m_pMethodT") << "QLabel" << "text=Method";
    QTest::newRow("m_pMethodCB") << "QComboBox" << "items=;index=-1";
    QTest::newRow("m_pImplicitMultiStageT") << "QLabel" << "text=Implicit Multi-Stage";
    QTest::newRow("m_pImplicitMultiStageCB") << "QComboBox" << "items=;index=-1";
    QTest::newRow("m_pExplicitMultiStageT") << "QLabel" << "text=explicit Multi-Stage";
    QTest::newRow("m_pExplicitMultiStageCB") << "QComboBox" << "items=;index=-1";
    QTest::newRow("m_pSpatialOrderT") << "QLabel" << "text=Spatial Order";
    QTest::newRow("m_pSpatialOrderCB") << "QComboBox" << "items=;index=-1";
    QTest::newRow("m_pLimiterT") << "QLabel" << "text=Limiter";
    QTest::newRow("m_pLimiterCB") << "QComboBox" << "items=;index=-1";
    QTest::newRow("m_pLimiterParameterT") << "QLabel" << "text=Limiter Parameter";
    QTest::newRow("m_pLimiterParameterE") << "CRealLineEdit" << "placeholder=Default;clear=1";
    QTest::newRow("m_pConvectionFluxT") << "QLabel" << "text=Convection Flux";
    QTest::newRow("m_pConvectionFluxCB") << "QComboBox" << "items=;index=-1";
    QTest::newRow("m_pConvectionJacobianT") << "QLabel" << "text=Convection Jacobian";
    QTest::newRow("m_pConvectionJacobianCB") << "QComboBox" << "items=;index=-1";
    QTest::newRow("m_pCellGradientEstimationT") << "QLabel" << "text=Cell Gradient Estimation";
    QTest::newRow("m_pCellGradientEstimationCB") << "QComboBox" << "items=;index=-1";
    QTest::newRow("m_pFaceGradientEstimationT") << "QLabel" << "text=Face Gradient Estimation";
    QTest::newRow("m_pFaceGradientEstimationCB") << "QComboBox" << "items=;index=-1";
    QTest::newRow("m_pUnderRelaxationT") << "QLabel" << "text=Relaxation";
    // The value sits at the minimum of 0.00 after set-up, so "Default" is shown in place of the
    // number. The same holds for the sweeps below, where 0 is the value that reads "Default".
    QTest::newRow("m_pUnderRelaxationE") << "QDoubleSpinBox" << "range=0.00..1.00;decimals=2;step=0.1;suffix=;special=Default;shows=Default";
    QTest::newRow("m_pSweepsT") << "QLabel" << "text=Sweeps";
    QTest::newRow("m_pSweepsE") << "QSpinBox" << "range=0..100;value=0;prefix=;suffix=;special=Default;shows=Default";
    QTest::newRow("m_pWallDistanceEstimationT") << "QLabel" << "text= Wall Distance Estimation";
    QTest::newRow("m_pWallDistanceEstimationCB") << "QComboBox" << "items=;index=-1";
    QTest::newRow("m_pTurbModelT") << "QLabel" << "text=Turbulence Model";
    QTest::newRow("m_pTurbModelCB") << "QComboBox" << "items=;index=-1";
    QTest::newRow("m_pWallFuncT") << "QLabel" << "text=Wall Function";
    QTest::newRow("m_pWallFuncCB") << "QComboBox" << "items=;index=-1";
    QTest::newRow("m_pTurbOrderT") << "QLabel" << "text=Turbulence Order";
    QTest::newRow("m_pTurbOrderCB") << "QComboBox" << "items=;index=-1";
    QTest::newRow("m_pTurbViscosityT") << "QLabel" << "text=Turbulence Viscosity Ratio";
    QTest::newRow("m_pTurbViscosityE") << "CRealLineEdit" << "placeholder=Default;clear=1";
    QTest::newRow("m_pTurbIntensityT") << "QLabel" << "text=Turbulence Intensity";
    // The range starts at -1 so that the minimum can stand for "Default" while 0 % remains a value
    // of its own: -1 shows "Default", 0 would show "0%".
    QTest::newRow("m_pTurbIntensityE") << "QSpinBox" << "range=-1..100;value=-1;prefix=;suffix=%;special=Default;shows=Default";
    QTest::newRow("m_pStepsT") << "QLabel" << "text=Steps";
    QTest::newRow("m_pStepsE") << "QSpinBox" << "range=1..1000000;value=1;prefix=;suffix=;special=;shows=1";
    QTest::newRow("m_pTimeStepT") << "QLabel" << "text=Time Step";
    QTest::newRow("m_pTimeStepE") << "CRealLineEdit" << "placeholder=;clear=0";
    QTest::newRow("m_pIterationT") << "QLabel" << "text=Iterations";
    QTest::newRow("m_pIterationE") << "QSpinBox" << "range=1..10000000;value=1;prefix=;suffix=;special=;shows=1";
    QTest::newRow("m_pSaveEveryT") << "QLabel" << "text=Save Checkpoint Every";
    QTest::newRow("m_pSaveEveryE") << "QSpinBox" << "range=1..10000;value=1;prefix=;suffix=;special=;shows=1";
    QTest::newRow("m_pSaveDirectoryT") << "QLabel" << "text=Save Directory";
    QTest::newRow("m_pSaveDirectoryE") << "QLineEdit" << "placeholder=Default;clear=1";
    QTest::newRow("m_pStopCriteriaT") << "QLabel" << "text=Stop Criteria";
    QTest::newRow("m_pNSResDropT") << "QCheckBox" << "text=NS Residual\nDrop Of;tip=Stop the simulation based on residual drop";
    // No special text is set, so the minimum is shown as a number with its suffix. The upper limit
    // of 99.99 is tried in stepsPageDropBesideItsBox(), where setting 150 must end at 99.99.
    QTest::newRow("m_pNSResDropE") << "QDoubleSpinBox" << "range=0.00..99.99;decimals=2;step=1;suffix= [Magnitude];special=;shows=0.00 [Magnitude]";
    QTest::newRow("m_pCFLPresetT") << "QLabel" << "text=CFL Preset";
    QTest::newRow("m_pCFLPresetCB") << "QComboBox" << "items=Stable|Balanced|Fast|Custom;index=0";
    QTest::newRow("m_pMFCFLT") << "QLabel" << "text=Mean Flow CFL";
    QTest::newRow("m_pInitialMFCFLT") << "QLabel" << "text=Initial CFL";
    QTest::newRow("m_pInitialMFCFLE") << "CRealLineEdit" << "placeholder=Not Set;clear=0";
    QTest::newRow("m_pFinalMFCFLT") << "QLabel" << "text=Final CFL";
    QTest::newRow("m_pFinalMFCFLE") << "CRealLineEdit" << "placeholder=Not Set;clear=0";
    QTest::newRow("m_pMFCFLGrowthMethodT") << "QLabel" << "text=Growth Method";
    QTest::newRow("m_pMFCFLGrowthMethodCB") << "QComboBox" << "items=Linear|Exponential|Tangential;index=0";
    QTest::newRow("m_pMFCFLGrowthStepsT") << "QLabel" << "text=Growth Steps";
    QTest::newRow("m_pMFCFLGrowthStepsE") << "QSpinBox" << "range=1..100000;value=1;prefix=;suffix=;special=;shows=1";
    QTest::newRow("m_pTurbCFLT") << "QLabel" << "text=Turbulence CFL";
    QTest::newRow("m_pInitialTurbCFLT") << "QLabel" << "text=Initial CFL";
    QTest::newRow("m_pInitialTurbCFLE") << "CRealLineEdit" << "placeholder=Not Set;clear=0";
    QTest::newRow("m_pFinalTurbCFLT") << "QLabel" << "text=Final CFL";
    QTest::newRow("m_pFinalTurbCFLE") << "CRealLineEdit" << "placeholder=Not Set;clear=0";
    QTest::newRow("label_13") << "QLabel" << "text=";
    QTest::newRow("m_pTurbCFLGrowthMethodT") << "QLabel" << "text=Growth Method";
    QTest::newRow("m_pTurbCFLGrowthMethodCB") << "QComboBox" << "items=Linear|Exponential|Tangential;index=0";
    QTest::newRow("m_pTurbCFLGrowthStepsT") << "QLabel" << "text=Growth Steps";
    QTest::newRow("m_pTurbCFLGrowthStepsE") << "QSpinBox" << "range=1..100000;value=1;prefix=;suffix=;special=;shows=1";
    QTest::newRow("m_pTimeStepReductionT") << "QLabel" << "text=Time Step Reduction";
    // Unlike the neighbouring step counts this one may be 0, and it starts at 4, a value set by
    // the form and not just the bottom of its range.
    QTest::newRow("m_pTimeStepReductionE") << "QSpinBox" << "range=0..99;value=4;prefix=;suffix=;special=;shows=4";
    QTest::newRow("m_pThermodynamicsModelT") << "QLabel" << "text=Thermodynamics Model";
    QTest::newRow("m_pThermodynamicsModelCB") << "QComboBox" << "items=NASA|Cantera;index=0";
    QTest::newRow("m_pTransportModelT") << "QLabel" << "text=Transport Model";
    QTest::newRow("m_pTransportModelCB") << "QComboBox" << "items=Wilke|Cantera;index=0";
    QTest::newRow("label") << "QLabel" << "text=Viscous Model";
    QTest::newRow("m_pViscousModelCB") << "QComboBox" << "items=NASA;index=0";
    QTest::newRow("m_pKineticsModelT") << "QLabel" << "text=Kinetics Model";
    QTest::newRow("m_pKineticsModelCB") << "QComboBox" << "items=;index=-1";
    QTest::newRow("m_pTurbulentSchmidtT") << "QLabel" << "text=Turbulent  Schmidt\nNumber";
    QTest::newRow("m_pTurbulentSchmidtE") << "CRealLineEdit" << "placeholder=Default;clear=1";
    QTest::newRow("m_pSchmidtT") << "QLabel" << "text=Schmidt\nNumber";
    QTest::newRow("m_pSchmidtE") << "CRealLineEdit" << "placeholder=Default;clear=1";
    QTest::newRow("m_pMCGPresetT_2") << "QLabel" << "text=Transport Database";
    QTest::newRow("m_pTransportDatabaseE") << "QLineEdit" << "placeholder=;clear=0";
    // The browse buttons are flat and free in width, in contrast to the add, remove and parameter
    // buttons, which are held to 28 pixels and keep their frame.
    QTest::newRow("m_pTransportDatabaseB") << "QPushButton" << "text=;tip=;status=;icon=:/Icons/Browse.png;width=free;flat=1";
    QTest::newRow("m_pReactionsFileT_2") << "QLabel" << "text=Thermo Database";
    QTest::newRow("m_pThermoDatabaseE") << "QLineEdit" << "placeholder=;clear=0";
    QTest::newRow("m_pThermoDatabaseB") << "QPushButton" << "text=;tip=;status=;icon=:/Icons/Browse.png;width=free;flat=1";
    QTest::newRow("m_pReactionDatabaseT") << "QLabel" << "text=Reaction Database";
    QTest::newRow("m_pReactionDatabaseE") << "QLineEdit" << "placeholder=;clear=0";
    QTest::newRow("m_pReactionDatabaseB") << "QPushButton" << "text=;tip=;status=;icon=:/Icons/Browse.png;width=free;flat=1";
    QTest::newRow("m_pReverseReactionsT") << "QLabel" << "text=Reverse reactions";
    QTest::newRow("m_pReverseReactionsCB") << "QComboBox" << "items=;index=-1";
    QTest::newRow("m_pCanteraDBFileT") << "QLabel" << "text=Cantera DB File";
    QTest::newRow("m_pCanteraDBFileE") << "QLineEdit" << "placeholder=Default;clear=1";
    QTest::newRow("m_pCanteraDBFileB") << "QPushButton" << "text=;tip=;status=;icon=:/Icons/Browse.png;width=free;flat=1";
    QTest::newRow("m_pDravinDBPathT_2") << "QLabel" << "text=Table Path";
    QTest::newRow("m_pTablePathE") << "QLineEdit" << "placeholder=;clear=1";
    QTest::newRow("m_pTablePathB") << "QPushButton" << "text=;tip=;status=;icon=:/Icons/Browse.png;width=free;flat=1";
    QTest::newRow("m_pTabulateCB") << "QCheckBox" << "text=Create Table;tip=";
    QTest::newRow("m_pTabulatePMinT") << "QLabel" << "text=Min";
    QTest::newRow("m_pTabulatePMaxT") << "QLabel" << "text=Max";
    QTest::newRow("m_pTabulateNumberOfPointsT") << "QLabel" << "text=Number of Points";
    QTest::newRow("m_pTabulatePressureT") << "QLabel" << "text=Pressure Limits";
    QTest::newRow("m_pTabulatePMinE") << "QLineEdit" << "placeholder=Default;clear=0";
    QTest::newRow("m_pTabulatePMaxE") << "QLineEdit" << "placeholder=Default;clear=0";
    QTest::newRow("m_pTabulatePNumberOfPointsE") << "QLineEdit" << "placeholder=Default;clear=0";
    QTest::newRow("m_pTabulateTemperatureT") << "QLabel" << "text=Temperature Limits";
    QTest::newRow("m_pTabulateTMinE") << "QLineEdit" << "placeholder=Default;clear=0";
    QTest::newRow("m_pTabulateTMaxE") << "QLineEdit" << "placeholder=Default;clear=0";
    QTest::newRow("m_pTabulateTNumberOfPointsE") << "QLineEdit" << "placeholder=Default;clear=0";
    QTest::newRow("m_pTabulationResolutionT_2") << "QLabel" << "text=Distribution Type";
    QTest::newRow("m_pDistributionTypeCB") << "QComboBox" << "items=Tanh|Linear|Log;index=0";
    QTest::newRow("m_pKineticsTimeSplitCB") << "QCheckBox" << "text=Kinetics time split;tip=";
    QTest::newRow("m_pMolarFractionsCB") << "QCheckBox" << "text=Molar Fractions;tip=";
    // Fractions are typed into the cells, so this table keeps Qt's edit triggers and takes no
    // drops. parameterTables() runs it as the row whose double-click must open an editor.
    QTest::newRow("m_pComponentsTable") << "CTableWidget" << "headers=Species|Fraction;selection=ExtendedSelection;edit=default;dragdrop=NoDragDrop";
    QTest::newRow("m_pSetDefaultFractionB") << "QPushButton" << "text=Set Default;tip=;status=;icon=;width=free;flat=0";
    QTest::newRow("m_pRemoveComponentB") << "QPushButton" << "text=;tip=Remove component;status=;icon=:/Icons/201-minus.png;width=28;flat=0";
    QTest::newRow("m_pAddComponentB") << "QPushButton" << "text=;tip=Add component;status=;icon=:/Icons/200-add.png;width=28;flat=0";
    QTest::newRow("m_pOutputFilesTable") << "CTableWidget" << "headers=Output Files;selection=SingleSelection;edit=default;dragdrop=NoDragDrop";
    QTest::newRow("m_pRemoveOutputFileB") << "QPushButton" << "text=;tip=Remove output file;status=;icon=:/Icons/201-minus.png;width=28;flat=0";
    QTest::newRow("m_pAddOutputFileB") << "QPushButton" << "text=;tip=Add output file;status=;icon=:/Icons/200-add.png;width=28;flat=0";
    QTest::newRow("m_pOutputWriteIntervalT") << "QLabel" << "text=Write Interval";
    QTest::newRow("m_pOutputWriteIntervalE") << "QSpinBox" << "range=1..1000000;value=1;prefix=;suffix=;special=;shows=1";
    QTest::newRow("m_pOutputPositionStampT") << "QLabel" << "text=Position Stamp";
    QTest::newRow("m_pOutputPositionStampCB") << "QComboBox" << "items=Sequential|Overwrite;index=0";
    QTest::newRow("m_pOutputFileFormatT") << "QLabel" << "text=File Format";
    QTest::newRow("m_pOutputFileFormatCB") << "QComboBox" << "items=;index=-1";
    // The parameter tables are filled by dropping or through the button beside them, so cells
    // cannot be edited in place and the table accepts drops but starts no drag.
    QTest::newRow("m_pOutputParametersTable") << "CTableWidget" << "headers=Scope|Parameter|Description;selection=ExtendedSelection;edit=none;dragdrop=DropOnly";
    QTest::newRow("m_pAddOutputParameterB") << "QPushButton" << "text=;tip=;status=Set output file parameters;icon=:/Icons/preferences.png;width=28;flat=0";
    QTest::newRow("m_pTableFilesTable") << "CTableWidget" << "headers=Table Files;selection=SingleSelection;edit=default;dragdrop=NoDragDrop";
    QTest::newRow("m_pRemoveTableFileB") << "QPushButton" << "text=;tip=Remove output file;status=;icon=:/Icons/201-minus.png;width=28;flat=0";
    QTest::newRow("m_pAddTableFileB") << "QPushButton" << "text=;tip=Add output file;status=;icon=:/Icons/200-add.png;width=28;flat=0";
    QTest::newRow("m_pTableWriteIntervalT") << "QLabel" << "text=Write Interval";
    QTest::newRow("m_pTableWriteIntervalE") << "QSpinBox" << "range=1..1000000;value=1;prefix=;suffix=;special=;shows=1";
    QTest::newRow("m_pTablePositionStampT") << "QLabel" << "text=Position Stamp";
    QTest::newRow("m_pTablePositionStampCB") << "QComboBox" << "items=Sequential|Overwrite;index=0";
    QTest::newRow("m_pTableShapeT") << "QLabel" << "text=Shape";
    QTest::newRow("m_pTableShapeCB") << "QComboBox" << "items=vertical|horizontal;index=0";
    QTest::newRow("m_pTableTypeT") << "QLabel" << "text=Type";
    QTest::newRow("m_pTableTypeCB") << "QComboBox" << "items=ray|plane.bc|bc;index=0";
    // The object names and the texts are crossed here: the widget named m_pTableYT reads "X" and
    // m_pTableXT reads "Y". frameAndPages() finds them in columns 2 and 3 of the grid, so on
    // screen the heads run X, then Y. Go by the text or the position when using them, not by the
    // name.
    QTest::newRow("m_pTableYT") << "QLabel" << "text=X";
    QTest::newRow("m_pTableXT") << "QLabel" << "text=Y";
    QTest::newRow("m_pTableZT") << "QLabel" << "text=Z";
    QTest::newRow("m_pStartingPointT") << "QLabel" << "text=Starting Point";
    QTest::newRow("m_pStartingPointXE") << "CRealLineEdit" << "placeholder=Default;clear=1";
    QTest::newRow("m_pStartingPointYE") << "CRealLineEdit" << "placeholder=Default;clear=1";
    QTest::newRow("m_pStartingPointZE") << "CRealLineEdit" << "placeholder=Default;clear=1";
    QTest::newRow("m_pEndPointT") << "QLabel" << "text=Direction Vector ";
    QTest::newRow("m_pEndPointXE") << "CRealLineEdit" << "placeholder=Default;clear=1";
    QTest::newRow("m_pEndPointYE") << "CRealLineEdit" << "placeholder=Default;clear=1";
    QTest::newRow("m_pEndPointZE") << "CRealLineEdit" << "placeholder=Default;clear=1";
    QTest::newRow("m_pBCNameT") << "QLabel" << "text=BC Name";
    QTest::newRow("m_pBCNameE") << "QLineEdit" << "placeholder=Default;clear=1";
    QTest::newRow("m_pTableParametersTable") << "CTableWidget" << "headers=Scope|Parameter|Description;selection=ExtendedSelection;edit=none;dragdrop=DropOnly";
    QTest::newRow("m_pAddTableParameterB") << "QPushButton" << "text=;tip=;status=Set log file parameters;icon=:/Icons/preferences.png;width=28;flat=0";
    // The log list allows several files to be selected at once, while the output and table lists
    // allow one. fileListSelection() shows the difference with a Control click.
    QTest::newRow("m_pLogFilesTable") << "CTableWidget" << "headers=Log Files;selection=ExtendedSelection;edit=default;dragdrop=NoDragDrop";
    QTest::newRow("m_pRemoveLogFileB") << "QPushButton" << "text=;tip=Remove output file;status=;icon=:/Icons/201-minus.png;width=28;flat=0";
    QTest::newRow("m_pAddLogFileB") << "QPushButton" << "text=;tip=Add output file;status=;icon=:/Icons/200-add.png;width=28;flat=0";
    QTest::newRow("m_pLogWriteIntervalT") << "QLabel" << "text=Write Interval";
    QTest::newRow("m_pLogWriteIntervalCB") << "QComboBox" << "items=Iteration|Step|Pos;index=0";
    QTest::newRow("m_pLogWriteToTerminalT") << "QLabel" << "text=Write To Terminal";
    QTest::newRow("m_pLogWriteToTerminalCB") << "QComboBox" << "items=No|Yes;index=0";
    QTest::newRow("m_pLogParametersTable") << "CTableWidget" << "headers=Scope|Parameter|Description;selection=ExtendedSelection;edit=none;dragdrop=DropOnly";
    QTest::newRow("m_pAddLogParameterB") << "QPushButton" << "text=;tip=;status=Set log file parameters;icon=:/Icons/preferences.png;width=28;flat=0";
    QTest::newRow("m_pRefLengthT") << "QLabel" << "text=Reference Length";
    QTest::newRow("m_pRefLengthE") << "CRealLineEdit" << "placeholder=Default;clear=1";
    QTest::newRow("m_pRefAreaT") << "QLabel" << "text=Reference Area";
    QTest::newRow("m_pRefAreaE") << "CRealLineEdit" << "placeholder=Default;clear=1";
    QTest::newRow("m_pRefVelocityT") << "QLabel" << "text=Reference Velocity";
    QTest::newRow("m_pRefVelocityE") << "CRealLineEdit" << "placeholder=Default;clear=1";
    QTest::newRow("m_pRefMomentsLengthT") << "QLabel" << "text=Moments Reference Length";
    // A vector field: widgets() gives it three numbers separated by commas instead of the single
    // number of a CRealLineEdit.
    QTest::newRow("m_pRefMomentsLengthE") << "CDVectorLineEdit" << "placeholder=Default;clear=1";
    QTest::newRow("m_pRefMomentsPointT") << "QLabel" << "text=Moments Reference Point";
    QTest::newRow("m_pRefMomentsPointE") << "CDVectorLineEdit" << "placeholder=Default;clear=1";
    QTest::newRow("m_pCloseB") << "QPushButton" << "text=Close;tip=;status=;icon=;width=free;flat=0";
}

// Runs once per row of widgets_data(). It finds the widget by the row's name, compares its exact
// class, then compares everything the form set on it as one string, so a failure shows the whole
// expected and actual state side by side. Number edits are tried with valid, invalid and empty
// text at the end.
void TestDorvaSolverForm::widgets()
{
    QFETCH(QString, className);
    QFETCH(QString, expected);
    SSolverFormDock form;
    const QString name = QString::fromUtf8(QTest::currentDataTag());
    // All matches are collected instead of the first one, so a name used twice fails here with a
    // count of 2. findChild() would silently pick one of them.
    const QList<QWidget *> found = form.dock->findChildren<QWidget *>(name);
    QCOMPARE(found.size(), 1);
    QWidget *widget = found.first();
    // className() gives the most derived class, so a plain QLineEdit where a CRealLineEdit belongs
    // fails, although a cast to QLineEdit would accept both.
    QCOMPARE(QString::fromUtf8(widget->metaObject()->className()), className);
    // Must come before the description below, which reads the icon from this property. The detour
    // through a property leaves DescribeSolverFormWidget() free of the image comparison.
    if (auto *push = qobject_cast<QPushButton *>(widget))
        push->setProperty("vornaTestIcon", SolverFormIconPath(push->icon()));
    QCOMPARE(DescribeSolverFormWidget(widget), expected);
    // The cast gives null for a plain QLineEdit, so free text fields such as directories are not
    // held to number rules.
    if (auto *number = qobject_cast<CLineEdit *>(widget)) {
        // A number edit takes one real number; the two vector fields three.
        const bool vector = className == QLatin1String("CDVectorLineEdit");
        // The vector text has uneven blanks around its commas on purpose of the check: "1, 2 ,3"
        // has to be accepted as three numbers just like "2.5" as one.
        number->setText(vector ? QStringLiteral("1, 2 ,3") : QStringLiteral("2.5"));
        QVERIFY(number->IsValid());
        // Text that is no number has to be reported as invalid by IsValid(), and the field must
        // stay editable so that the user can correct it.
        number->setText(QStringLiteral("abc"));
        QVERIFY(!number->IsValid());
        QVERIFY(!number->isReadOnly());
        // Emptying the field makes it valid again after the wrong text. Empty has to be allowed
        // because the number edits start out empty, many of them with the placeholder "Default" or
        // "Not Set".
        number->setText(QString());
        QVERIFY(number->IsValid());
    }
}

// Checks the frame from the outside in: the dock, the outer grid with the tool box above the
// button row, the eleven pages in order, the tabs, the named layouts, and then single places in
// the grids where position or span matters.
void TestDorvaSolverForm::frameAndPages()
{
    SSolverFormDock form;
    QCOMPARE(form.dock->objectName(), QStringLiteral("CDorvaSolverDataDock"));
    QCOMPARE(form.dock->windowTitle(), QStringLiteral("Solver"));
    QCOMPARE(form.dock->size(), QSize(785, 919));
    QCOMPARE(form.dock->widget()->objectName(), QStringLiteral("dockWidgetContents"));
    // Child() also finds layouts, since findChild() works on any QObject and nested layouts are
    // part of the same object tree.
    auto *outer = form.Child<QGridLayout>(QStringLiteral("gridLayout_2"));
    QVERIFY(outer);
    // A default QMargins is zero on all four sides, so the tool box reaches the edges of the
    // dock's contents.
    QCOMPARE(outer->contentsMargins(), QMargins());
    auto *toolBox = form.Child<QToolBox>(QStringLiteral("m_pToolBox"));
    QVERIFY(toolBox);
    QCOMPARE(outer->itemAtPosition(0, 0)->widget(), toolBox);
    auto *bottom = form.Child<QGridLayout>(QStringLiteral("gridLayout"));
    QCOMPARE(outer->itemAtPosition(1, 0)->layout(), bottom);
    // A grid cell holds an item that is either a widget, a layout or a spacer, and asking for the
    // wrong kind gives null. The spacers in columns 0 and 2 stand on both sides of the Close
    // button and keep it away from the edges.
    QVERIFY(bottom->itemAtPosition(0, 0)->spacerItem());
    QCOMPARE(bottom->itemAtPosition(0, 1)->widget(), form.Child(QStringLiteral("m_pCloseB")));
    QVERIFY(bottom->itemAtPosition(0, 2)->spacerItem());

    // Position in these two lists is the page index, which other tests use as bare numbers: 4 for
    // the steps page, 6 for the gas page, 7 to 9 for output, table and log. A page moved in the
    // form shifts those numbers too. The doubled ampersand in "Steps && Iterations" is how Qt
    // writes a visible "&"; a single one would mark a shortcut letter.
    const QStringList titles = {QStringLiteral("Flow Condition"),  QStringLiteral("Physical Model"),
                                QStringLiteral("Numerical Scheme"), QStringLiteral("Turbulence Model"),
                                QStringLiteral("Steps && Iterations"), QStringLiteral("CFL"),
                                QStringLiteral("Multi Component Gas"), QStringLiteral("Output"),
                                QStringLiteral("Table"), QStringLiteral("Log"), QStringLiteral("Reference Values")};
    const QStringList pages = {QStringLiteral("m_pFlowConditionPage"),   QStringLiteral("m_pPhysicalModelPage"),
                               QStringLiteral("m_pNumericalSchemePage"), QStringLiteral("m_pTurbulenceModelPage"),
                               QStringLiteral("m_pStepsAndIterationsPage"), QStringLiteral("m_pCFLPage"),
                               QStringLiteral("MultiComponentGas"),      QStringLiteral("m_pOutputPage"),
                               QStringLiteral("Table"),                  QStringLiteral("m_pLogPage"),
                               QStringLiteral("m_pReferenceValuePage")};
    // Guards the loop below, whose at() calls need the count to agree with the eleven titles and
    // page names.
    QCOMPARE(toolBox->count(), 11);
    for (int i = 0; i < toolBox->count(); ++i) {
        QCOMPARE(toolBox->itemText(i), titles.at(i));
        QCOMPARE(toolBox->widget(i)->objectName(), pages.at(i));
    }
    // Every page title shows its icon: one that gives a picture.
    for (int i = 0; i < toolBox->count(); ++i)
        QVERIFY2(!toolBox->itemIcon(i).pixmap(16, 16).isNull(), qPrintable(titles.at(i)));

    // Each entry gives the tab widget, then its first and its second page. The generic page names
    // differ between the three widgets, so they are listed instead of derived. parameterTables()
    // relies on the order, opening tab 1 for the parameters.
    const char *const tabs[][3] = {{"m_pOutputTabWidget", "tab", "tab_2"},
                                   {"m_pTableTabWidget", "tab_9", "tab_10"},
                                   {"m_pLogTabWidget", "tab_3", "tab_4"}};
    for (const auto &tab : tabs) {
        auto *widget = form.Child<QTabWidget>(QString::fromUtf8(tab[0]));
        QVERIFY2(widget, tab[0]);
        QCOMPARE(widget->count(), 2);
        QCOMPARE(widget->tabText(0), QStringLiteral("Data"));
        QCOMPARE(widget->tabText(1), QStringLiteral("Parameters"));
        QCOMPARE(widget->widget(0)->objectName(), QString::fromUtf8(tab[1]));
        QCOMPARE(widget->widget(1)->objectName(), QString::fromUtf8(tab[2]));
    }

    // Layout names are checked for existence alone; a name that is gone is printed by the failure
    // message.
    const char *const layouts[] = {
        "gridLayout_2", "gridLayout", "horizontalLayout", "verticalLayout_X", "verticalLayout_Y", "verticalLayout_Z",
        "verticalLayout", "gridLayout_54", "gridLayout_55", "m_pComponentTableButtonLayout_4", "gridLayout_114",
        "gridLayout_53", "m_pReactionDatabaseLayout", "m_pCanteraDBFileLayout", "m_pTabulatePathLayout_5",
        "gridLayout_15", "gridLayout_12", "gridLayout_13", "gridLayout_14", "gridLayout_21", "gridLayout_33",
        "gridLayout_9", "gridLayout_35", "gridLayout_20", "gridLayout_18", "gridLayout_16", "gridLayout_17"};
    for (const char *name : layouts)
        QVERIFY2(form.Child<QLayout>(QString::fromUtf8(name)), name);

    // Labels stand left of their fields; the table's column heads keep their
    // crossed names.
    auto *tableData = form.Child<QGridLayout>(QStringLiteral("gridLayout_9"));
    // Positions are row and column, both counted from 0: row 4 carries the column heads, starting
    // in column 2.
    QCOMPARE(tableData->itemAtPosition(4, 2)->widget()->objectName(), QStringLiteral("m_pTableYT"));
    QCOMPARE(tableData->itemAtPosition(4, 3)->widget()->objectName(), QStringLiteral("m_pTableXT"));
    QCOMPARE(tableData->itemAtPosition(7, 2)->widget()->objectName(), QStringLiteral("m_pBCNameE"));
    // getItemPosition() returns its results through these four variables. An item covering several
    // cells is found from any of them by itemAtPosition(), so the span has to be asked for
    // separately.
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    tableData->getItemPosition(tableData->indexOf(form.Child(QStringLiteral("m_pBCNameE"))), &row, &column, &rowSpan,
                               &columnSpan);
    // Starting in column 2, the name field covers columns 2 to 4, the two checked heads X and Y
    // among them.
    QCOMPARE(columnSpan, 3);
    auto *gas = form.Child<QGridLayout>(QStringLiteral("gridLayout_54"));
    QCOMPARE(gas->itemAtPosition(2, 0)->widget()->objectName(), QStringLiteral("label"));
    QCOMPARE(gas->itemAtPosition(2, 2)->widget()->objectName(), QStringLiteral("m_pViscousModelCB"));
    // This cell holds a nested layout, not a widget, so widget() would be null here and layout()
    // has to be used.
    QCOMPARE(gas->itemAtPosition(11, 2)->layout()->objectName(), QStringLiteral("m_pTabulatePathLayout_5"));
    // The bold font marks headings such as "Enter:" and "Stop Criteria", while the label of a
    // single field stays in normal weight.
    QVERIFY(form.Child<QLabel>(QStringLiteral("m_pFlowEntryT"))->font().bold());
    QVERIFY(form.Child<QLabel>(QStringLiteral("m_pStopCriteriaT"))->font().bold());
    QVERIFY(!form.Child<QLabel>(QStringLiteral("m_pMachT"))->font().bold());
}

// Makes sure the residual check box and the number beside it do not cover each other. It looks
// first at the grid cells, then at the real rectangles on the shown page, and last at where a
// mouse click lands.
void TestDorvaSolverForm::stepsPageDropBesideItsBox()
{
    SSolverFormDock form;
    auto *page = form.Child(QStringLiteral("m_pStepsAndIterationsPage"));
    auto *box = form.Child<QCheckBox>(QStringLiteral("m_pNSResDropT"));
    auto *drop = form.Child<QDoubleSpinBox>(QStringLiteral("m_pNSResDropE"));
    QVERIFY(box && drop);
    QVERIFY(page->isAncestorOf(drop));
    // Side by side in the page's grid: the box in the first column only,
    // the drop beside it.
    QGridLayout *grid = nullptr;
    // Looks for the grid that holds the number directly. indexOf() returns -1 for widgets that are
    // not items of that very layout, so outer grids that merely contain the right one are passed
    // over.
    for (QGridLayout *layout : page->findChildren<QGridLayout *>()) {
        if (layout->indexOf(drop) >= 0)
            grid = layout;
    }
    QVERIFY(grid);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    // A span of 1 matters as much as the column: a box in column 0 spanning two columns would
    // reach under the number in column 1.
    grid->getItemPosition(grid->indexOf(box), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(column, 0);
    QCOMPARE(columnSpan, 1);
    // Kept aside because the next call writes the number's position into the same variables.
    const int boxRow = row;
    grid->getItemPosition(grid->indexOf(drop), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(row, boxRow);
    QCOMPARE(column, 1);

    // Geometry is valid once the page is current and the window has been laid out, so the page is
    // chosen and the window awaited before any rectangle is read. Page 4 is "Steps && Iterations".
    form.dock->show();
    form.form->m_pToolBox->setCurrentIndex(4);
    QVERIFY(QTest::qWaitForWindowExposed(form.dock.get(), 60000));
    // A widget's own position is relative to its direct parent. Mapping both corners to the page
    // puts the two rectangles into the same coordinates, without which the intersection would mean
    // nothing.
    const QRect boxArea(box->mapTo(page, QPoint(0, 0)), box->size());
    const QRect dropArea(drop->mapTo(page, QPoint(0, 0)), drop->size());
    QVERIFY(!boxArea.intersects(dropArea));
    // A click on the number reaches the number, not the box.
    drop->setEnabled(true);
    // The state before the click is remembered so the check holds whether the box starts checked
    // or not.
    const bool checked = box->isChecked();
    QTest::mouseClick(drop, Qt::LeftButton, Qt::NoModifier, drop->rect().center());
    // childAt() returns the topmost, innermost child at the point, which may be the line edit
    // inside the spin box. The comparison therefore asks that it is not the box, instead of asking
    // for the spin box itself.
    QCOMPARE(page->childAt(drop->mapTo(page, drop->rect().center())) == box, false);
    QCOMPARE(box->isChecked(), checked);
    // setValue() limits the value to the range, so 150 ends at the maximum of 99.99.
    drop->setValue(150);
    QCOMPARE(drop->value(), 99.99);
}

// Compares the chain as stored in the widgets with the expected list, from the first field to the
// Close button. No window is shown, since the order exists as soon as the form is set up.
void TestDorvaSolverForm::focusChain()
{
    SSolverFormDock form;
    QWidget *first = form.Child(QStringLiteral("m_pFlowEntryCB"));
    const QStringList chain = SolverFormTabChain(first, QStringLiteral("m_pCloseB"));
    // Stray names are gathered and compared first, because the list comparison below stops at the
    // first difference. One widget too many would shift the rest and hide its own name; here the
    // failure prints all of them.
    QStringList extra;
    for (const QString &name : chain) {
        if (!kSolverFormFocusChain.contains(name))
            extra << name;
    }
    QCOMPARE(extra.join(QLatin1Char(' ')), QString());
    QCOMPARE(chain, kSolverFormFocusChain);
}

// Presses Tab on four pages and notes where the focus goes, which tests what the static walk
// cannot: that hidden widgets are skipped and inner parts of spin boxes do not add stops. One page
// at a time is made current, and its first field gets the focus as the starting point.
void TestDorvaSolverForm::focusByTab()
{
    SSolverFormDock form;
    form.dock->show();
    // focusWidget() is null while no window of the application is active, so the test waits for
    // activation before it sends keys.
    QApplication::setActiveWindow(form.dock.get());
    QVERIFY(QTest::qWaitForWindowActive(form.dock.get(), 60000));
    // Tab walks each page's part of the chain; a page's widgets are shown only
    // while it is current.
    // The two radio buttons exclude each other, so Qt makes them one Tab
    // stop: the second is reached by the arrow keys, not by Tab.
    QStringList flowPage = kSolverFormFocusChain.mid(0, 14);
    // Positions 0 to 13 of the chain are the flow page; taking out the second radio button leaves
    // 13 stops.
    flowPage.removeOne(QStringLiteral("m_pISACB"));
    // Each pair is a tool box index and the names expected on that page. The last section, six
    // names from position 66, runs on from the reference fields to m_pCloseB: that button lies
    // below the tool box and is visible with any page.
    const QList<QPair<int, QStringList>> pages = {
        {0, flowPage}, {2, kSolverFormFocusChain.mid(17, 12)},
        {5, kSolverFormFocusChain.mid(39, 10)}, {10, kSolverFormFocusChain.mid(66, 6)}};
    for (const auto &page : pages) {
        form.form->m_pToolBox->setCurrentIndex(page.first);
        QWidget *widget = form.Child(page.second.first());
        widget->setFocus(Qt::TabFocusReason);
        // Focus may arrive a little later than the call, so the check is repeated for up to a
        // minute before the first key is sent.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), widget, 60000);
        QStringList visited = {page.second.first()};
        // The first name is the starting point and is already noted, so a page of 13 names takes
        // 12 key presses.
        for (int i = 1; i < page.second.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Null if the focus was lost. The loop below ends at once in that case and an empty
            // name is noted, so the list comparison shows at which step it happened.
            QWidget *focus = QApplication::focusWidget();
            // A spin box hands its focus to its own line edit.
            while (focus && focus->objectName().startsWith(QLatin1String("qt_")))
                focus = focus->parentWidget();
            visited << (focus ? focus->objectName() : QString());
        }
        QCOMPARE(visited, page.second);
    }
    // The widgets left out of the chain are never reached by Tab.
    form.form->m_pToolBox->setCurrentIndex(2);
    // The combo box for explicit stages shares this page but is not in the chain, so one Tab from
    // the implicit one has to land on the spatial order.
    form.form->m_pImplicitMultiStageCB->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), form.form->m_pImplicitMultiStageCB, 60000);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.form->m_pSpatialOrderCB);
    const QStringList chain =
        SolverFormTabChain(form.Child(QStringLiteral("m_pFlowEntryCB")), QStringLiteral("m_pCloseB"));
    // A sample of widgets on several pages. Since the walk ends at m_pCloseB, this shows that they
    // do not lie between the first field and that button.
    for (const char *name : {"m_pExplicitMultiStageCB", "m_pExternalAccelerationXE", "m_pExternalAccelerationYE",
                             "m_pExternalAccelerationZE", "m_pNSResDropT", "m_pNSResDropE", "m_pComponentsTable",
                             "m_pTableFilesTable", "m_pThermodynamicsModelCB", "m_pTableTypeCB"})
        QVERIFY2(!chain.contains(QString::fromUtf8(name)), name);
}

// Clicks one radio button and then the other, and follows both their state and their signals. The
// handlers are connected to clicked(bool), so the number of signals is as important as the final
// check marks.
void TestDorvaSolverForm::radioButtonsExclude()
{
    SSolverFormDock form;
    form.dock->show();
    form.form->m_pToolBox->setCurrentIndex(0);
    QRadioButton *pressure = form.form->m_pPressureCB;
    QRadioButton *isa = form.form->m_pISACB;
    // Neither is chosen after set-up. Qt allows an exclusive group to start empty, but once one
    // has been clicked the user cannot get back to none.
    QVERIFY(!pressure->isChecked());
    QVERIFY(!isa->isChecked());
    // The spies must exist before the first click, as they record from the moment they are
    // created.
    QSignalSpy pressureClicks(pressure, &QAbstractButton::clicked);
    QSignalSpy isaClicks(isa, &QAbstractButton::clicked);
    QTest::mouseClick(pressure, Qt::LeftButton);
    QVERIFY(pressure->isChecked());
    QVERIFY(!isa->isChecked());
    QTest::mouseClick(isa, Qt::LeftButton);
    QVERIFY(isa->isChecked());
    QVERIFY(!pressure->isChecked());
    // Still 1 after the second click: being unchecked by its neighbour changes the state of a
    // button but sends no clicked signal. A handler that must learn of that change would not hear
    // of it through clicked(bool). The argument is the new state, true in both cases.
    QCOMPARE(pressureClicks.size(), 1);
    QCOMPARE(pressureClicks.first().first().toBool(), true);
    QCOMPARE(isaClicks.size(), 1);
    QCOMPARE(isaClicks.first().first().toBool(), true);
}

// The page numbers are tool box indexes as listed in frameAndPages(), and the last column says
// whether a double-click must open an editor.
void TestDorvaSolverForm::parameterTables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("tabWidget");
    QTest::addColumn<bool>("editable");
    QTest::newRow("output") << "m_pOutputParametersTable" << 7 << "m_pOutputTabWidget" << false;
    QTest::newRow("table") << "m_pTableParametersTable" << 8 << "m_pTableTabWidget" << false;
    QTest::newRow("log") << "m_pLogParametersTable" << 9 << "m_pLogTabWidget" << false;
    // The components table keeps Qt's edit triggers: the same double-click
    // opens an editor there.
    QTest::newRow("components") << "m_pComponentsTable" << 6 << "" << true;
}

// Opens the page and tab with the table, fills one row and double-clicks a cell to see whether an
// editor appears. For the three tables that take drops it then sends a drop and checks that the
// handler gets the table's id and the data.
void TestDorvaSolverForm::parameterTables()
{
    QFETCH(QString, table);
    QFETCH(int, page);
    QFETCH(QString, tabWidget);
    QFETCH(bool, editable);
    SSolverFormDock form;
    form.dock->show();
    form.form->m_pToolBox->setCurrentIndex(page);
    if (!tabWidget.isEmpty())
        form.Child<QTabWidget>(tabWidget)->setCurrentIndex(1);
    auto *widget = form.Child<CTableWidget>(table);
    QVERIFY(widget);
    QVERIFY(QTest::qWaitForWindowExposed(form.dock.get(), 60000));
    // The tables start without rows, so one is made here. setItem() hands the items over to the
    // table, which deletes them.
    widget->setRowCount(1);
    for (int column = 0; column < widget->columnCount(); ++column)
        widget->setItem(0, column, new QTableWidgetItem(QStringLiteral("cell")));
    // The rectangle is in coordinates of the viewport, the inner widget that shows the cells, so
    // the mouse events below are sent there and not to the table.
    const QRect cell = widget->visualItemRect(widget->item(0, 0));
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(widget->viewport(), Qt::LeftButton, {}, cell.center());
    // An open cell editor is a line edit created as a child of the viewport, so its presence is
    // the proof of editing. It must be there in the components row and missing in the other three.
    QCOMPARE(!widget->viewport()->findChildren<QLineEdit *>().isEmpty(), editable);
    QCOMPARE(widget->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(widget->horizontalHeader()->stretchLastSection());
    // The components table has drag and drop switched off, so the drop part does not apply to it.
    if (editable)
        return;
    QVERIFY(!widget->dragEnabled());
    QVERIFY(widget->acceptDrops());
    // A drop is handed to the table's handler.
    CSolverFormDropRecorder recorder;
    widget->SetMimeDataHandler(&recorder);
    // The number is arbitrary; it has to come back as the first argument of DropMimeData(), which
    // lets one handler serve several tables.
    widget->SetTableId(5);
    QMimeData data;
    data.setText(QStringLiteral("dropped"));
    // As a drag delivers it: an enter, then the drop on the target it chose.
    QDragEnterEvent enter(cell.center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Events are sent straight to the viewport, without a real drag. Qt delivers a drop to a
    // widget that accepted the enter event before it, so the acceptance is checked as a step of
    // its own.
    QCoreApplication::sendEvent(widget->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(cell.center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget->viewport(), &drop);
    // One entry in each list: a drop that was handed over twice would fail as well as one that was
    // lost.
    QCOMPARE(recorder.ids, QList<qint64>{5});
    QCOMPARE(recorder.texts, QStringList{QStringLiteral("dropped")});
}

// The last column is the number of selected rows after a plain click on the first row and a
// Control click on the third: 1 where the list keeps a single selection, 2 for the log list.
void TestDorvaSolverForm::fileListSelection_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("selectedAfterControlClick");
    QTest::newRow("output") << "m_pOutputFilesTable" << 7 << 1;
    QTest::newRow("table") << "m_pTableFilesTable" << 8 << 1;
    QTest::newRow("log") << "m_pLogFilesTable" << 9 << 2;
}

// With single selection the Control click moves the selection from row 0 to row 2; with extended
// selection it adds row 2 to row 0. Row 2 ends up selected either way, so the count is what tells
// the modes apart.
void TestDorvaSolverForm::fileListSelection()
{
    QFETCH(QString, table);
    QFETCH(int, page);
    QFETCH(int, selectedAfterControlClick);
    SSolverFormDock form;
    form.dock->show();
    form.form->m_pToolBox->setCurrentIndex(page);
    QVERIFY(QTest::qWaitForWindowExposed(form.dock.get(), 60000));
    auto *widget = form.Child<CTableWidget>(table);
    QCOMPARE(widget->columnCount(), 1);
    QVERIFY(widget->horizontalHeader()->stretchLastSection());
    // Three rows leave an untouched one between the two clicked, so the expected 2 cannot come
    // from a selected range, which would give 3.
    widget->setRowCount(3);
    for (int row = 0; row < 3; ++row)
        widget->setItem(row, 0, new QTableWidgetItem(QStringLiteral("file%1").arg(row)));
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, widget->visualItemRect(widget->item(0, 0)).center());
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      widget->visualItemRect(widget->item(2, 0)).center());
    QCOMPARE(widget->selectionModel()->selectedRows().size(), selectedAfterControlClick);
    QVERIFY(widget->item(2, 0)->isSelected());
}

// Checks that the components table keeps its minimum height, may grow both ways, and fills its
// width: the first column stays at the default 105 pixels and the last one takes the rest.
void TestDorvaSolverForm::componentsTableSize()
{
    SSolverFormDock form;
    form.dock->show();
    form.form->m_pToolBox->setCurrentIndex(6);
    QVERIFY(QTest::qWaitForWindowExposed(form.dock.get(), 60000));
    CTableWidget *table = form.form->m_pComponentsTable;
    QVERIFY(table->height() >= 350);
    QCOMPARE(table->minimumHeight(), 350);
    QCOMPARE(table->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(table->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(table->sizeAdjustPolicy(), QAbstractScrollArea::AdjustToContentsOnFirstShow);
    QCOMPARE(table->horizontalHeader()->defaultSectionSize(), 105);
    QCOMPARE(table->horizontalHeader()->sectionSize(0), 105);
    // The stretched column follows the viewport's width when layout events are handled, so the sum
    // is tried again for up to five seconds instead of being read once.
    QTRY_COMPARE_WITH_TIMEOUT(table->horizontalHeader()->sectionSize(0) + table->horizontalHeader()->sectionSize(1),
                              table->viewport()->width(), 5000);
    // Wider than the default size, which shows that the last column was really stretched and did
    // not just happen to fit.
    QVERIFY(table->horizontalHeader()->sectionSize(1) > 105);
}

// Records what a dock sees right after set-up and before its own code fills anything in: current
// page and tabs, all widgets enabled, edits empty, buttons unchecked, tables without rows. It ends
// by checking who owns the widgets.
void TestDorvaSolverForm::stateAfterSetUp()
{
    SSolverFormDock form;
    // The form opens on the gas page, index 6, not on the first one. Tests that click or measure
    // elsewhere therefore choose their page themselves.
    QCOMPARE(form.form->m_pToolBox->currentIndex(), 6);
    for (QTabWidget *tabs : form.dock->findChildren<QTabWidget *>())
        QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(form.form->m_pWallDistanceEstimationCB->currentIndex(), -1);
    QVERIFY(!form.form->m_pWallDistanceEstimationCB->isEditable());
    // isEnabledTo() looks at the widgets between this one and the dock and leaves the dock's own
    // state out, so it reports what the form disabled and nothing else.
    for (QWidget *widget : form.dock->findChildren<QWidget *>())
        QVERIFY2(widget->isEnabledTo(form.dock.get()), qPrintable(widget->objectName()));
    // The line edits inside spin boxes carry a "qt_" name and do hold text, such as "1" or
    // "Default", so they are exempt.
    for (QLineEdit *edit : form.dock->findChildren<QLineEdit *>()) {
        if (!edit->objectName().startsWith(QLatin1String("qt_")))
            QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    }
    for (QAbstractButton *button : form.dock->findChildren<QAbstractButton *>())
        QVERIFY2(!button->isChecked(), qPrintable(button->objectName()));
    for (QTableWidget *table : form.dock->findChildren<QTableWidget *>())
        QCOMPARE(table->rowCount(), 0);
    // The form record owns no widget: the dock's tree does.
    QPointer<QWidget> close = form.form->m_pCloseB;
    // The order is the point of the check. Dropping the record first must leave the button alive;
    // deleting the dock then deletes it. The QPointer turns null by itself when its widget is
    // destroyed, so it can be tested after the deletion.
    form.form.reset();
    QVERIFY(close);
    form.dock.reset();
    QVERIFY(!close);
}

// Builds a form with the translator installed and reads one text of each kind back. A text set
// without translation, or under another context, would come out without the angle brackets.
void TestDorvaSolverForm::retranslation()
{
    CSolverFormTranslator translator;
    // Installed before the form is built, because setupUi() sets the texts and asks for
    // translations while doing so.
    QCoreApplication::installTranslator(&translator);
    SSolverFormDock form;
    // The translated texts remain: they were stored in the widgets, and nothing on this plain dock
    // sets them again when the language changes. Removing the translator here keeps it out of the
    // texts of later tests.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(form.dock->windowTitle(), QStringLiteral("<Solver>"));
    QCOMPARE(form.form->m_pMachT->text(), QStringLiteral("<Mach>"));
    QCOMPARE(form.form->m_pFlowEntryCB->itemText(0), QStringLiteral("<Mach>"));
    QCOMPARE(form.form->m_pInitialMFCFLE->placeholderText(), QStringLiteral("<Not Set>"));
    QCOMPARE(form.form->m_pLimiterParameterE->placeholderText(), QStringLiteral("<Default>"));
    QCOMPARE(form.form->m_pSweepsE->specialValueText(), QStringLiteral("<Default>"));
    // The leading blank belongs to the source text and so stands inside the brackets.
    QCOMPARE(form.form->m_pNSResDropE->suffix(), QStringLiteral("< [Magnitude]>"));
    QCOMPARE(form.form->m_pAtmosphereE->prefix(), QStringLiteral("<ISA >"));
    QCOMPARE(form.form->m_pNSResDropT->toolTip(), QStringLiteral("<Stop the simulation based on residual drop>"));
    QCOMPARE(form.form->m_pAddOutputParameterB->statusTip(), QStringLiteral("<Set output file parameters>"));
    QCOMPARE(form.form->m_pToolBox->itemText(4), QStringLiteral("<Steps && Iterations>"));
    QCOMPARE(form.form->m_pLogTabWidget->tabText(1), QStringLiteral("<Parameters>"));
    QCOMPARE(form.form->m_pComponentsTable->horizontalHeaderItem(1)->text(), QStringLiteral("<Fraction>"));
    // Texts the translator leaves alone keep the form's own.
    QCOMPARE(form.form->m_pVelocityT->text(), QStringLiteral("Velocity [m/sec]"));
}

// Slots connected by name depend on the object's name and the signal's signature, which the
// compiler does not check: a renamed widget would leave its slot unconnected at run time. This
// test goes through the table of names and signals and finds such a break.
void TestDorvaSolverForm::handlerNames()
{
    SSolverFormDock form;
    for (const auto &handler : kSolverFormHandlers) {
        const QString name = QString::fromUtf8(handler[0]);
        // Exactly one match is needed, for with two widgets of the same name it would be unclear
        // which one the handler gets.
        const QList<QWidget *> widgets = form.dock->findChildren<QWidget *>(name);
        QVERIFY2(widgets.size() == 1, handler[0]);
        // The signal index is looked up by its normalized text, so the entry is brought to that
        // form before the search; a stray blank in the table then does no harm.
        const QByteArray signal = QMetaObject::normalizedSignature(handler[1]);
        // A signal with a default argument is registered in both forms, so clicked() and
        // clicked(bool) are both found on a button. An entry such as valueChanged(double) on an
        // integer spin box would give -1 and fail with the name and signal printed.
        QVERIFY2(widgets.first()->metaObject()->indexOfSignal(signal.constData()) >= 0,
                 qPrintable(name + QLatin1Char(' ') + QString::fromLatin1(signal)));
    }
}

// Creates the application object that widgets need and runs the slots. The moc file is included
// after it because the test class, with its Q_OBJECT macro, is defined in this source file and not
// in a header.
QTEST_MAIN(TestDorvaSolverForm)
#include "tst_dorvasolverform.moc"
