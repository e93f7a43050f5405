/*
 * Pairs tick boxes with value fields and turns the ticked rows into keyword lines. The constructor
 * builds the form first and then connects the on_... slots to the widgets by object name. On OK
 * the three real-valued rows go through CollectNumber, which has InstructionNumber check the typed
 * text; the two counts and the bare p3d word follow. The first bad number ends the pass with a
 * message and leaves the dialog open, so m_instructions may then hold a partial list until the
 * next OK clears it.
 */
#include "modules/kelvo/dialogs/instructiondialog.h"

#include "core/inputfiletext.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "ui/widgets/lineedit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>

#include <cmath>

namespace
{
// Upper end of both count boxes. It has to fit an int, the value type of QSpinBox.
constexpr int kMaximumInstructionCount = 10000000;

// The box is created without a parent; the grid hands it to the dialog when it is added, and the
// dialog then deletes it. The same holds for the two makers below.
QCheckBox *MakeInstructionBox(const QString &name, const QString &text, const QString &toolTip)
{
    auto *box = new QCheckBox(text);
    box->setObjectName(name);
    box->setToolTip(toolTip);
    return box;
}

CRealLineEdit *MakeInstructionNumber(const QString &name, const QString &toolTip)
{
    auto *field = new CRealLineEdit;
    field->setObjectName(name);
    field->setToolTip(toolTip);
    return field;
}

QSpinBox *MakeInstructionCount(const QString &name, const QString &toolTip)
{
    auto *box = new QSpinBox;
    box->setObjectName(name);
    box->setToolTip(toolTip);
    // A new QSpinBox accepts 0 to 99, so without this range a count of 500 could not be entered.
    // The lower end of 1 keeps a count of zero out of the instructions.
    box->setRange(1, kMaximumInstructionCount);
    box->setValue(1);
    return box;
}
} // namespace

CInstructionDialog::CInstructionDialog(QWidget *parent) : QDialog(parent)
{
    // connectSlotsByName looks through the children that exist at the time of the call and matches
    // their object names with on_<name>_<signal>. The form must therefore be complete and named
    // before it; a renamed widget would lose its slot without a compile error.
    BuildForm();
    QMetaObject::connectSlotsByName(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
}

void CInstructionDialog::BuildForm()
{
    setObjectName(QLatin1String(kKelvoInstructionDialogName));
    setWindowTitle(tr("Simulation Instructions"));
    setWindowIcon(QIcon(QStringLiteral(":/Icons/cmd.png")));
    resize(400, 357);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_3"));

    auto *header = new QGridLayout;
    header->setObjectName(QStringLiteral("gridLayout"));
    m_label = new QLabel(tr("Select Desired Instructions"));
    m_label->setObjectName(QStringLiteral("label"));
    header->addWidget(m_label, 0, 0);
    header->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    grid->addLayout(header, 0, 0, 1, 2);

    const QString cflTip = tr("Change to constant cfl");
    m_pCFLCB = MakeInstructionBox(QStringLiteral("m_pCFLCB"), tr("CFL"), cflTip);
    m_pCFLE = MakeInstructionNumber(QStringLiteral("m_pCFLE"), cflTip);
    const QString turbulenceTip = tr("Change to constant cfl.tu");
    m_pTurbCFLCB = MakeInstructionBox(QStringLiteral("m_pTurbCFLCB"), tr("Turbulence CFL"), turbulenceTip);
    m_pTurbCFLE = MakeInstructionNumber(QStringLiteral("m_pTurbCFLE"), turbulenceTip);
    const QString stepTip = tr("Change to constant time step");
    m_pTimeStepCB = MakeInstructionBox(QStringLiteral("m_pTimeStepCB"), tr("Time Step"), stepTip);
    m_pTimeStepE = MakeInstructionNumber(QStringLiteral("m_pTimeStepE"), stepTip);
    const QString iterationsTip = tr("Change number of iterations");
    m_pIterationsCB = MakeInstructionBox(QStringLiteral("m_pIterationsCB"), tr("Iterations"), iterationsTip);
    m_pIterationsE = MakeInstructionCount(QStringLiteral("m_pIterationsE"), iterationsTip);
    const QString stepsTip = tr("Change number of steps");
    m_pStepsCB = MakeInstructionBox(QStringLiteral("m_pStepsCB"), tr("Steps"), stepsTip);
    m_pStepsE = MakeInstructionCount(QStringLiteral("m_pStepsE"), stepsTip);
    m_pP3DCB = MakeInstructionBox(
        QStringLiteral("m_pP3DCB"), tr("Write Plot3D Results"),
        tr("Dump all p3d files requested by the user at the next available oppertunity"));

    // Rows that have a value field. The list order is the order on screen, from grid row 1 (CFL)
    // to row 5 (Steps); the Plot3D box has no value and is placed by hand in row 6, so a new pair
    // here means moving the fixed rows 6 to 8 below.
    const QList<QPair<QCheckBox *, QWidget *>> rows{{m_pCFLCB, m_pCFLE},
                                                    {m_pTurbCFLCB, m_pTurbCFLE},
                                                    {m_pTimeStepCB, m_pTimeStepE},
                                                    {m_pIterationsCB, m_pIterationsE},
                                                    {m_pStepsCB, m_pStepsE}};
    int row = 1;
    for (const auto &pair : rows) {
        grid->addWidget(pair.first, row, 0);
        grid->addWidget(pair.second, row, 1);
        // A field is editable exactly while its box is ticked.
        pair.second->setEnabled(false);
        // toggled is emitted on a change of state and not for the initial one, so the field is
        // disabled by hand above to match its unticked box.
        connect(pair.first, &QCheckBox::toggled, pair.second, &QWidget::setEnabled);
        ++row;
    }
    grid->addWidget(m_pP3DCB, 6, 0);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 7, 0);

    auto *buttons = new QGridLayout;
    buttons->setObjectName(QStringLiteral("gridLayout_2"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    m_pCancelB = new QPushButton(tr("Cancel"));
    m_pCancelB->setObjectName(QStringLiteral("m_pCancelB"));
    m_pOKB = new QPushButton(tr("OK"));
    m_pOKB->setObjectName(QStringLiteral("m_pOKB"));
    m_pOKB->setDefault(true);
    buttons->addWidget(m_pCancelB, 0, 1);
    buttons->addWidget(m_pOKB, 0, 2);
    grid->addLayout(buttons, 8, 0, 1, 2);
}

// Returns the user's own digits and not a reformatted value, so "0.50" stays "0.50" and no
// precision is lost. "0" passes, while "-1", "abc" and an empty field give the empty string, which
// CollectNumber takes as the sign of a bad value.
QString CInstructionDialog::InstructionNumber(const QString &text)
{
    // A line break or control character would start an instruction of the
    // user's making in the solver's file.
    if (!IsInputFileLineText(text))
        return QString();
    const QString trimmed = text.trimmed();
    // The C locale fixes the point as decimal separator whatever the user's system uses. With
    // group separators left allowed, "1,000" would parse as 1000 and the text would reach the
    // instruction with its comma.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(trimmed, &ok);
    // "inf" and "nan" can parse successfully, and a NaN also passes the comparison with zero, so
    // ok and the sign test alone would let them through.
    if (!ok || !std::isfinite(value) || value < 0.0)
        return QString();
    return trimmed;
}

// An unticked row counts as success and its text is not looked at, so a leftover bad value in a
// disabled field cannot block OK. A ticked CFL row holding "5" adds the line "cfl 5".
bool CInstructionDialog::CollectNumber(const QCheckBox *box, const CRealLineEdit *field, const QString &keyword,
                                       const QString &invalidText)
{
    if (!box->isChecked())
        return true;
    const QString number = InstructionNumber(field->text());
    if (number.isEmpty()) {
        Prompt::Critical(nullptr, tr("Invalid Data"), invalidText);
        return false;
    }
    m_instructions.append(QStringLiteral("%1 %2").arg(keyword, number));
    return true;
}

void CInstructionDialog::on_m_pOKB_clicked()
{
    // Drops the lines of an earlier OK that was refused; otherwise a second try would append the
    // same keywords again.
    m_instructions.clear();
    // The || chain stops at the first failure, so one click shows at most one message even when
    // several fields are bad. With CFL 2.5, Iterations 500 and Plot3D ticked, the finished list is
    // "cfl 2.5", "iters 500", "p3d".
    if (!CollectNumber(m_pCFLCB, m_pCFLE, QStringLiteral("cfl"), tr("Please enter a valid CFL value")) ||
        !CollectNumber(m_pTurbCFLCB, m_pTurbCFLE, QStringLiteral("cfl.tu"),
                       tr("Please enter a valid turbulence CFL value")) ||
        !CollectNumber(m_pTimeStepCB, m_pTimeStepE, QStringLiteral("dt"), tr("Please enter a valid time step value")))
        return;
    // The counts need no check or message: the spin boxes cannot hold a value outside 1 to
    // kMaximumInstructionCount.
    if (m_pIterationsCB->isChecked())
        m_instructions.append(QStringLiteral("iters %1").arg(m_pIterationsE->value()));
    if (m_pStepsCB->isChecked())
        m_instructions.append(QStringLiteral("steps %1").arg(m_pStepsE->value()));
    if (m_pP3DCB->isChecked())
        m_instructions.append(QStringLiteral("p3d"));
    accept();
}

void CInstructionDialog::on_m_pCancelB_clicked()
{
    reject();
}
