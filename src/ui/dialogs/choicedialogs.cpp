/*
 * Adds radio buttons to two dialogs at run time and turns the pick into an index into m_options,
 * which holds the buttons in row order. CChooseDialog updates its index with each click, so OK
 * merely accepts; CMultiChoiceDialog reads the index off the buttons when OK is pressed. Options
 * have to be added before an index or texts are set, because those setters check their argument
 * against the options there are.
 */
#include "ui/dialogs/choicedialogs.h"

#include "ui_choosedialog.h"
#include "ui_multichoicedialog.h"

#include "core/services/preferences.h"
#include "frame/fontincrease.h"

#include <QRadioButton>

namespace
{
// An option button as the dialogs' other widgets are: its font pinned.
QRadioButton *NewOptionButton(const QString &text, QWidget *parent)
{
    auto *button = new QRadioButton(text, parent);
    // The buttons are made after the constructor has treated the form, so each one needs a call of
    // its own.
    ApplyFontIncrease(*CPreferences::Instance(), button, false);
    return button;
}
} // namespace

CChooseDialog::CChooseDialog(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::CChooseDialog>())
{
    m_ui->setupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
}

CChooseDialog::~CChooseDialog() = default;

void CChooseDialog::SetTitle(const QString &title)
{
    m_ui->m_pTitle->setText(title);
}

void CChooseDialog::SetOptions(const QStringList &options)
{
    for (const QString &text : options) {
        QRadioButton *button = NewOptionButton(text, this);
        // Row 0 holds the question.
        m_ui->m_pLayout->addWidget(button, m_options.size() + 1, 0);
        if (m_options.isEmpty())
            button->setChecked(true);
        connect(button, &QRadioButton::clicked, this, &CChooseDialog::SlotOptionClicked);
        m_options.append(button);
    }
    // A second call keeps whichever option is on.
    m_chosenIndex = -1;
    for (int i = 0; i < m_options.size() && m_chosenIndex == -1; ++i) {
        if (m_options.at(i)->isChecked())
            m_chosenIndex = i;
    }
}

void CChooseDialog::SetChosenIndex(qint64 index)
{
    // Tested at full width before the conversion to int below, so a huge index cannot wrap round
    // into a valid one.
    if (index < 0 || index >= m_options.size())
        return;
    // Set by hand because setChecked raises no clicked signal, so SlotOptionClicked does not run.
    m_chosenIndex = index;
    m_options.at(int(index))->setChecked(true);
}

void CChooseDialog::SlotOptionClicked(bool checked)
{
    Q_UNUSED(checked)
    auto *clicked = qobject_cast<QRadioButton *>(sender());
    // Depends on being called through a signal: without a sender the index would become -1 and the
    // loop would ask every button to switch off.
    m_chosenIndex = m_options.indexOf(clicked);
    for (QRadioButton *button : qAsConst(m_options))
        button->setChecked(button == clicked);
}

void CChooseDialog::on_m_pOKB_clicked()
{
    accept();
}

void CChooseDialog::on_m_pCancelB_clicked()
{
    reject();
}

CMultiChoiceDialog::CMultiChoiceDialog(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CMultiChoiceDialog>())
{
    m_ui->setupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
}

CMultiChoiceDialog::~CMultiChoiceDialog() = default;

void CMultiChoiceDialog::SetChoiceCount(qint64 count)
{
    for (qint64 i = 0; i < count; ++i) {
        // Numbering goes on from the buttons there are: 2 more after 3 become "Choice 4" and
        // "Choice 5" in rows 3 and 4.
        const int row = m_options.size();
        QRadioButton *button = NewOptionButton(QStringLiteral("Choice %1").arg(row + 1), m_ui->frame);
        m_ui->m_pChoiceLayout->addWidget(button, row, 0);
        if (row == 0)
            button->setChecked(true);
        connect(button, &QRadioButton::clicked, this, &CMultiChoiceDialog::SlotChoiceClicked);
        m_options.append(button);
    }
}

void CMultiChoiceDialog::SetChoiceTexts(const QStringList &texts)
{
    if (texts.size() != m_options.size())
        return;
    for (int i = 0; i < texts.size(); ++i)
        m_options.at(i)->setText(texts.at(i));
}

void CMultiChoiceDialog::SetTitle(const QString &title)
{
    m_ui->m_pTitle->setText(title);
}

void CMultiChoiceDialog::SlotChoiceClicked()
{
    const int clicked = m_options.indexOf(qobject_cast<QRadioButton *>(sender()));
    // Only the enabled state changes here; the click itself has already switched the button on,
    // and OK reads that state.
    for (int i = 0; i < m_options.size(); ++i)
        m_options.at(i)->setEnabled(i == clicked);
}

void CMultiChoiceDialog::on_m_pOKB_clicked()
{
    // Stays -1 when there are no options. Otherwise the first option starts switched on, so an
    // untouched dialog answers 0.
    m_chosenIndex = -1;
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options.at(i)->isChecked()) {
            m_chosenIndex = i;
            break;
        }
    }
    accept();
}

void CMultiChoiceDialog::on_m_pCancelB_clicked()
{
    m_chosenIndex = -1;
    reject();
}
