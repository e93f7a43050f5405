#pragma once
// The one road by which the program hands an address to the desktop (a
// manual page in the system browser, say). The interactive program installs
// the desktop opener; without one (the batch road) nothing is opened and a
// log line says so; tests install a recording opener.

#include <QList>
#include <QUrl>

class IUrlOpener
{
public:
    virtual ~IUrlOpener() = default;
    // True when the address was handed on.
    virtual bool OpenUrl(const QUrl &url) = 0;
};

// QDesktopServices::openUrl.
class CDesktopUrlOpener : public IUrlOpener
{
public:
    bool OpenUrl(const QUrl &url) override;
};

// Notes each address and opens nothing.
class CRecordingUrlOpener : public IUrlOpener
{
public:
    bool OpenUrl(const QUrl &url) override
    {
        m_opened.append(url);
        return true;
    }
    const QList<QUrl> &Opened() const { return m_opened; }

private:
    QList<QUrl> m_opened;
};

namespace UrlOpener
{
// Installs the opener used from now on (not owned; null: none) and returns
// the one it replaces. GUI thread only.
IUrlOpener *Install(IUrlOpener *opener);
// False at once, with a log line, when none is installed.
bool Open(const QUrl &url);
} // namespace UrlOpener

// Installs an opener for the scope's life and then puts the previous one back.
class CUrlOpenerScope
{
public:
    explicit CUrlOpenerScope(IUrlOpener *opener) : m_previous(UrlOpener::Install(opener)) {}
    ~CUrlOpenerScope() { UrlOpener::Install(m_previous); }
    CUrlOpenerScope(const CUrlOpenerScope &) = delete;
    CUrlOpenerScope &operator=(const CUrlOpenerScope &) = delete;

private:
    IUrlOpener *m_previous;
};
