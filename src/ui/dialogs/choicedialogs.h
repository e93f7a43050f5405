#pragma once
// Two small modal questions that offer a few options as radio buttons under
// a question and hand back the position of the pick, counted from 0 in the
// caller's order.

#include <QDialog>
#include <QList>
#include <QStringList>

#include <memory>

class QRadioButton;

namespace Ui
{
class CChooseDialog;
class CMultiChoiceDialog;
} // namespace Ui

// The options come from the caller; the first starts switched on, so OK on
// an untouched dialog chooses 0, and without options -1. Read the chosen
// index only once the dialog was accepted.
class CChooseDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CChooseDialog(QWidget *parent = nullptr);
    ~CChooseDialog() override;

    // The question above the options.
    void SetTitle(const QString &title);
    // Appends one option per text below those there are.
    void SetOptions(const QStringList &options);
    // Switches the option on as a click on it would; an index the dialog
    // has no option for changes nothing.
    void SetChosenIndex(qint64 index);
    qint64 GetChosenIndex() const { return m_chosenIndex; }

private slots:
    void SlotOptionClicked(bool checked);
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();

private:
    std::unique_ptr<Ui::CChooseDialog> m_ui;
    qint64 m_chosenIndex = -1;
    QList<QRadioButton *> m_options;
};

// Made with a number of placeholder options ("Choice 1", ...) that the
// caller may rename all at once. The first click on an option leaves only
// that one enabled. The chosen index is -1 after Cancel.
class CMultiChoiceDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CMultiChoiceDialog(QWidget *parent = nullptr);
    ~CMultiChoiceDialog() override;

    // Appends count placeholder options; nothing for a count below 1.
    void SetChoiceCount(qint64 count);
    // Renames every option; a list of another length changes nothing.
    void SetChoiceTexts(const QStringList &texts);
    // The question above the options.
    void SetTitle(const QString &title);
    qint64 GetChosenIndex() const { return m_chosenIndex; }

private slots:
    void SlotChoiceClicked();
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();

private:
    std::unique_ptr<Ui::CMultiChoiceDialog> m_ui;
    qint64 m_chosenIndex = -1;
    QList<QRadioButton *> m_options;
};
