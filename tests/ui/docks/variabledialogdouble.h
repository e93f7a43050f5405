#pragma once
// A variable chooser for the dock tests: it notes how it was set up and
// chooses the id it is given; the scripted dialog runner accepts or
// rejects it.

#include "ui/dialogs/variabledialoginterface.h"
#include "ui/runner/dialogfactories.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class CChoosingVariableDialog : public QDialog, public IVariableDialog
{
public:
    CChoosingVariableDialog(qint64 chosen, QStringList *setUp) : m_chosen(chosen), m_setUp(setUp)
    {
        setWindowTitle(QStringLiteral("Variables"));
    }
    void SetShapeFilter(qint64 shape) override { Note(QStringLiteral("shape %1").arg(shape)); }
    void SetSimulationId(qint64 id) override { Note(QStringLiteral("simulation %1").arg(id)); }
    void SetManageMode(bool manage) override { Note(QStringLiteral("manage %1").arg(manage)); }
    void SetNoneButtonVisible(bool visible) override { Note(QStringLiteral("none %1").arg(visible)); }
    qint64 GetSelectedVariableId() const override { return m_chosen; }

private:
    void Note(const QString &line)
    {
        if (m_setUp)
            m_setUp->append(line);
    }

    qint64 m_chosen;
    QStringList *m_setUp;
};

// Registers a chooser of that id for the scope's life (registers none for
// -2), then puts back what was registered before.
class CVariableDialogScope
{
public:
    CVariableDialogScope(qint64 chosen, QStringList *setUp)
    {
        DialogFactory factory;
        if (chosen != -2) {
            factory = [chosen, setUp](QWidget *) {
                return std::unique_ptr<QDialog>(new CChoosingVariableDialog(chosen, setUp));
            };
        }
        m_previous = DialogFactories::Register(QString::fromLatin1(kVariableDialogName), factory);
    }
    ~CVariableDialogScope() { DialogFactories::Register(QString::fromLatin1(kVariableDialogName), m_previous); }
    CVariableDialogScope(const CVariableDialogScope &) = delete;
    CVariableDialogScope &operator=(const CVariableDialogScope &) = delete;

private:
    DialogFactory m_previous;
};
