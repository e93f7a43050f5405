/*
 * Copies the Kelvo settings of a preferences record into editable widgets and back again. LoadFrom
 * fills the widgets and ApplyTo reads them out; edits made in between, including added, removed
 * and browsed values, stay in the widgets until ApplyTo is called. The prefix pairs travel as one
 * flat string list, with the remote prefix at even positions and its local partner right after it.
 * The slots are connected by object name, so the widgets must be built and named first.
 */
#include "modules/kelvo/dialogs/kelvopreferenceswidget.h"

#include "core/filequestion.h"
#include "modules/kelvo/model/kelvopreferences.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace
{
constexpr int kPrefixColumnWidth = 300;
constexpr int kTableButtonSize = 28;

// The parent given here owns the widget, and the object name is what connectSlotsByName uses to
// find it, so the name must match the middle part of its on_... slot.
template <typename T>
T *NamedChild(const QString &name, QWidget *parent)
{
    auto *widget = new T(parent);
    widget->setObjectName(name);
    return widget;
}

QPushButton *IconButton(const QString &name, const QString &icon, QWidget *parent)
{
    auto *button = NamedChild<QPushButton>(name, parent);
    button->setIcon(QIcon(icon));
    return button;
}

// A table cell that was never given an item yields a null pointer; it reads as empty text here,
// just like a cell holding nothing but blanks.
QString CellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text().trimmed() : QString();
}
} // namespace

CKelvoPreferencesWidget::CKelvoPreferencesWidget(QWidget *parent) : QWidget(parent)
{
    BuildForm();
    QMetaObject::connectSlotsByName(this);
}

void CKelvoPreferencesWidget::BuildForm()
{
    setObjectName(QStringLiteral("CKelvoPreferencesWidget"));
    resize(733, 440);
    auto *grid = new QGridLayout(this);

    auto *kelvoLabel = NamedChild<QLabel>(QStringLiteral("m_pKelvoT"), this);
    kelvoLabel->setText(tr("Default Kelvo Executable"));
    grid->addWidget(kelvoLabel, 0, 0);
    m_pKelvoE = NamedChild<QLineEdit>(QStringLiteral("m_pKelvoE"), this);
    m_pKelvoE->setPlaceholderText(tr("Not Set"));
    m_pKelvoE->setClearButtonEnabled(true);
    grid->addWidget(m_pKelvoE, 0, 1);
    m_pKelvoB = IconButton(QStringLiteral("m_pKelvoB"), QStringLiteral(":/Icons/Browse.png"), this);
    m_pKelvoB->setFlat(true);
    grid->addWidget(m_pKelvoB, 0, 2);

    auto *group = NamedChild<QGroupBox>(QStringLiteral("groupBox"), this);
    group->setTitle(tr("Input Files"));
    QFont bold = group->font();
    bold.setBold(true);
    group->setFont(bold);
    m_pSeperateInputCB = NamedChild<QCheckBox>(QStringLiteral("m_pSeperateInputCB"), group);
    m_pSeperateInputCB->setText(tr("Write seperate input file for geometry section and solver section"));
    // Child widgets inherit the group box's bold font. Setting bold to false explicitly on the
    // check box limits the bold to the group title.
    QFont normal = m_pSeperateInputCB->font();
    normal.setBold(false);
    m_pSeperateInputCB->setFont(normal);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_pSeperateInputCB);
    grid->addWidget(group, 1, 0, 1, 3);

    auto *heading = NamedChild<QLabel>(QStringLiteral("label"), this);
    heading->setText(tr("Automatic Prefix Translation"));
    heading->setFont(bold);
    grid->addWidget(heading, 2, 0);

    m_pPrefixTable = NamedChild<QTableWidget>(QStringLiteral("m_pPrefixTable"), this);
    m_pPrefixTable->setColumnCount(2);
    m_pPrefixTable->setHorizontalHeaderLabels({tr("Remote Prefix"), tr("Local Prefix")});
    m_pPrefixTable->horizontalHeader()->setDefaultSectionSize(kPrefixColumnWidth);
    grid->addWidget(m_pPrefixTable, 3, 0, 1, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pRemovePrefixB = IconButton(QStringLiteral("m_pRemovePrefixB"), QStringLiteral(":/Icons/201-minus.png"), this);
    m_pAddPrefixB = IconButton(QStringLiteral("m_pAddPrefixB"), QStringLiteral(":/Icons/200-add.png"), this);
    for (QPushButton *button : {m_pRemovePrefixB, m_pAddPrefixB}) {
        button->setFixedSize(kTableButtonSize, kTableButtonSize);
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 4, 0, 1, 3);
}

void CKelvoPreferencesWidget::LoadFrom(const CPreferences *record)
{
    m_pKelvoE->setText(GetDefaultKelvoExec(record));
    m_pSeperateInputCB->setChecked(IsSplitInputFile(record));
    const QStringList pairs = GetPrefixTranslationList(record);
    // The integer division ignores an unpaired last entry: five strings give two rows. This also
    // keeps the index 2 * row + 1 below within the list.
    const int rows = int(pairs.size() / 2);
    // Fits the table to the record, so surplus rows from an earlier load disappear. setItem then
    // replaces what the remaining cells held, and the table owns the new items.
    m_pPrefixTable->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        // Row 1, for instance, takes entries 2 and 3 of the flat list.
        m_pPrefixTable->setItem(row, 0, new QTableWidgetItem(pairs.at(2 * row)));
        m_pPrefixTable->setItem(row, 1, new QTableWidgetItem(pairs.at(2 * row + 1)));
    }
}

// Rows that do not qualify are skipped without a message and stay visible in the table. The rows
// (/a, /b), (/c, empty) and (/d, /d) give the list "/a", "/b". The setter is also called when no
// row qualifies, then with an empty list. The executable path is passed on as typed, without the
// trimming the cells get.
void CKelvoPreferencesWidget::ApplyTo(CPreferences *record) const
{
    SetDefaultKelvoExec(m_pKelvoE->text(), record);
    SetIsSplitInputFile(m_pSeperateInputCB->isChecked(), record);
    QStringList pairs;
    for (int row = 0; row < m_pPrefixTable->rowCount(); ++row) {
        const QString remote = CellText(m_pPrefixTable, row, 0);
        const QString local = CellText(m_pPrefixTable, row, 1);
        if (!remote.isEmpty() && !local.isEmpty() && remote != local)
            pairs << remote << local;
    }
    SetPrefixTranslationList(pairs, record);
}

void CKelvoPreferencesWidget::on_m_pAddPrefixB_clicked()
{
    const int row = m_pPrefixTable->rowCount();
    m_pPrefixTable->insertRow(row);
    // The empty items matter for removal: selectedItems() reports existing items, so a selected
    // cell without one would be missed by the remove slot. Until both cells are filled in, ApplyTo
    // skips the row.
    m_pPrefixTable->setItem(row, 0, new QTableWidgetItem);
    m_pPrefixTable->setItem(row, 1, new QTableWidgetItem);
}

void CKelvoPreferencesWidget::on_m_pRemovePrefixB_clicked()
{
    // Row numbers are gathered before anything is removed, because removeRow deletes the items
    // they come from. A fully selected row reports two items with the same number; entering it
    // twice would remove a neighbouring row as well.
    QVector<int> rows;
    for (const QTableWidgetItem *item : m_pPrefixTable->selectedItems()) {
        if (!rows.contains(item->row()))
            rows.append(item->row());
    }
    // From the highest down, so that no removal shifts a row still to go.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // With rows 1 and 3 selected, 3 goes first and row 1 keeps its number.
    for (const int row : rows)
        m_pPrefixTable->removeRow(row);
}

// An empty answer leaves the present path alone. A chosen one goes into the line edit and reaches
// the record with the next ApplyTo.
void CKelvoPreferencesWidget::on_m_pKelvoB_clicked()
{
    SPromptFiles request;
    request.mode = PromptFile_Open;
    request.title = tr("Select solver path");
    request.filter = tr("All Files (*)");
    const QString path = FileQuestion::AskOne(nullptr, request);
    if (!path.isEmpty())
        m_pKelvoE->setText(path);
}
