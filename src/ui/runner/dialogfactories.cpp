#include "ui/runner/dialogfactories.h"

#include "core/debuglog.h"

#include <QDialog>
#include <QHash>

namespace
{
QHash<QString, DialogFactory> &Factories()
{
    static QHash<QString, DialogFactory> factories;
    return factories;
}
} // namespace

namespace DialogFactories
{
DialogFactory Register(const QString &name, DialogFactory factory)
{
    DialogFactory previous = Factories().take(name);
    if (factory)
        Factories().insert(name, std::move(factory));
    return previous;
}

bool IsRegistered(const QString &name)
{
    return Factories().contains(name);
}

std::unique_ptr<QDialog> Create(const QString &name, QWidget *parent)
{
    const auto found = Factories().constFind(name);
    std::unique_ptr<QDialog> dialog = found != Factories().constEnd() ? found.value()(parent) : nullptr;
    // The batch road registers none on purpose: its callers go on without
    // the dialog, so this is a trace, not a failure.
    if (!dialog)
        CDebugLog::Instance()->Log(QStringLiteral("No dialog \"%1\" is available").arg(name), 1);
    return dialog;
}
} // namespace DialogFactories
