#pragma once
// What the remote tests share: connections on throwaway known-hosts files,
// scripted answers for the prompt seam, waiting with the event loop running.

#include "core/prompt.h"
#include "core/services/preferences.h"
#include "remote/botanconnection.h"
#include "sshd/loopbacksshd.h"
#include "tcprelay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QTimer>

#include <memory>

namespace RemoteTest
{
// Generous: the tests share a loaded machine.
constexpr int kWaitMs = 60000;

inline SRemoteConnectionOptions Options(const QString &knownHostsFile, int timeoutSeconds = 60)
{
    SRemoteConnectionOptions options;
    options.knownHostsFile = knownHostsFile;
    options.globalKnownHostsFile = knownHostsFile + QStringLiteral(".global");
    options.timeoutSeconds = timeoutSeconds;
    return options;
}

inline std::unique_ptr<CBotanConnection> MakeConnection(const QString &knownHostsFile, int timeoutSeconds = 60)
{
    return std::make_unique<CBotanConnection>(Options(knownHostsFile, timeoutSeconds));
}

// Writes the server's key into the known-hosts file, as an earlier Yes would;
// for a relay's port when one is given.
inline bool Trust(const CLoopbackSshd &sshd, const QString &knownHostsFile, quint16 port = 0)
{
    QFile file(knownHostsFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return file.write((sshd.KnownHostsLine(port) + QLatin1Char('\n')).toLatin1()) > 0;
}

// Installs a scripted prompt service for its lifetime.
class CPromptScope
{
public:
    CPromptScope() { m_previous = Prompt::Install(&m_service); }
    ~CPromptScope() { Prompt::Install(m_previous); }
    CScriptedPromptService &Service() { return m_service; }
    int Count(const QString &title) const
    {
        int count = 0;
        for (const auto &asked : m_service.Transcript())
            count += asked.title == title ? 1 : 0;
        return count;
    }
    QString TextOf(const QString &title) const
    {
        for (const auto &asked : m_service.Transcript()) {
            if (asked.title == title)
                return asked.text;
        }
        return QString();
    }

private:
    CScriptedPromptService m_service;
    IPromptService *m_previous = nullptr;
};

// Collects what the debug log writes (at every level) for its lifetime.
class CLogCapture
{
public:
    CLogCapture()
    {
        Lines().clear();
        m_level = CPreferences::Instance()->GetInt64(QStringLiteral("Data.DebugLevel"), 0);
        CPreferences::Instance()->SetInt64(QStringLiteral("Data.DebugLevel"), 100, 0);
        m_previous = qInstallMessageHandler(&CLogCapture::Capture);
    }
    ~CLogCapture()
    {
        qInstallMessageHandler(m_previous);
        CPreferences::Instance()->SetInt64(QStringLiteral("Data.DebugLevel"), m_level, 0);
    }
    static QStringList &Lines()
    {
        static QStringList lines;
        return lines;
    }
    // The lines holding every one of the given texts.
    static QStringList Matching(const QStringList &texts)
    {
        QStringList found;
        for (const QString &line : Lines()) {
            bool all = true;
            for (const QString &text : texts)
                all = all && line.contains(text);
            if (all)
                found.append(line);
        }
        return found;
    }

private:
    static void Capture(QtMsgType, const QMessageLogContext &, const QString &message) { Lines().append(message); }

    QtMessageHandler m_previous = nullptr;
    qint64 m_level = 0;
};

// Runs the event loop until done() holds; false after kWaitMs.
template <typename Done>
bool WaitFor(Done done, int timeoutMs = kWaitMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Waits for events, woken every few milliseconds: done() may ask what
    // sends no event here (another process's state). A loop that never
    // waits would take the processor from the processes it waits for.
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

inline QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
} // namespace RemoteTest
