#pragma once
// What the preferences dialog asks of the dialog that edits one remote
// server, which is made through the dialog factories under
// kRemoteComputerDialogName. Without one, adding and editing servers does
// nothing.

#include <QString>

inline constexpr char kRemoteComputerDialogName[] = "CRemoteComputerDialog";

struct SRemoteComputerValues
{
    QString name;
    QString host;
    qint64 port = 0;
    QString user;
    qint64 authenticationType = 0; // 0 password, 1 key file
    QString password;              // shown masked, never stored in the record
    QString keyFile;
};

class IRemoteComputerDialog
{
public:
    virtual ~IRemoteComputerDialog() = default;

    // Pre-fills the fields.
    virtual void SetValues(const SRemoteComputerValues &values) = 0;
    // The entered values once the dialog was accepted.
    virtual SRemoteComputerValues GetValues() const = 0;
};
