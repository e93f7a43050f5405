#pragma once
// Where commands find the dialogs of areas built apart from them. An area
// registers a factory under its dialog's name; a command asks for the dialog
// by that name, and when nobody has registered one it ends doing nothing.

#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

using DialogFactory = std::function<std::unique_ptr<QDialog>(QWidget *parent)>;

namespace DialogFactories
{
// Registers (or, with an empty factory, removes) the factory of a dialog and
// returns the one it replaces. GUI thread only.
DialogFactory Register(const QString &name, DialogFactory factory);
bool IsRegistered(const QString &name);
// A new dialog from the registered factory, or null (logged) without one.
std::unique_ptr<QDialog> Create(const QString &name, QWidget *parent);
} // namespace DialogFactories
