#include "core/services/process.h"

#include "core/debuglog.h"
#include "core/services/processoutput.h"

#include <QMutexLocker>

CProcess::CProcess()
{
    qRegisterMetaType<QProcess::ProcessState>("QProcess::ProcessState");
}

CProcess::~CProcess()
{
    if (m_local) {
        m_local->disconnect(this);
        if (m_local->state() != QProcess::NotRunning) {
            m_local->kill();
            m_local->waitForFinished(3000);
        }
    }
}

int CProcess::GetProcessState() const
{
    return static_cast<int>(m_state);
}

void CProcess::Kill()
{
    if (m_state == QProcess::NotRunning)
        return;
    if (m_local)
        m_local->kill();
    else if (m_killHandler)
        m_killHandler();
}

bool CProcess::StartLocal(const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    if (m_state != QProcess::NotRunning)
        return false;
    if (!m_local) {
        m_local = new QProcess(this);
        connect(m_local, &QProcess::stateChanged, this, &CProcess::SetState);
        connect(m_local, &QProcess::errorOccurred, this, &CProcess::ReportLocalError);
        connect(m_local, &QProcess::readyReadStandardError, this,
                [this]() { ReceiveStandardError(m_local->readAllStandardError()); });
        connect(m_local, &QProcess::readyReadStandardOutput, this,
                [this]() { ReceiveStandardOutput(m_local->readAllStandardOutput()); });
    }
    {
        QMutexLocker lock(&m_mutex);
        m_errorString.clear();
    }
    m_local->setWorkingDirectory(workingDirectory);
    m_local->start(program, arguments, QIODevice::ReadOnly);
    return true;
}

QByteArray CProcess::TakeStandardError()
{
    QMutexLocker lock(&m_mutex);
    QByteArray bytes;
    bytes.swap(m_standardError);
    return bytes;
}

QByteArray CProcess::TakeStandardOutput()
{
    QMutexLocker lock(&m_mutex);
    QByteArray bytes;
    bytes.swap(m_standardOutput);
    return bytes;
}

void CProcess::ReceiveStandardError(const QByteArray &bytes)
{
    {
        QMutexLocker lock(&m_mutex);
        ProcessOutput::AppendBounded(m_standardError, bytes, kMaxBufferedBytes);
    }
    emit SignalReadyReadStandardError(-1);
}

void CProcess::ReceiveStandardOutput(const QByteArray &bytes)
{
    {
        QMutexLocker lock(&m_mutex);
        ProcessOutput::AppendBounded(m_standardOutput, bytes, kMaxBufferedBytes);
    }
    emit SignalReadyReadStandardOutput(-1);
}

void CProcess::SetState(QProcess::ProcessState state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit SignalStateChanged(-1, state);
}

QString CProcess::GetErrorString() const
{
    QMutexLocker lock(&m_mutex);
    return m_errorString;
}

void CProcess::ReportLocalError(QProcess::ProcessError error)
{
    // A crash or a kill shows in the state; a program that never started, or
    // whose output cannot be read, would otherwise leave no trace.
    if (error == QProcess::Crashed || error == QProcess::Timedout)
        return;
    const QString text = error == QProcess::FailedToStart
        ? QStringLiteral("Failed to start \"%1\": %2").arg(m_local->program(), m_local->errorString())
        : QStringLiteral("\"%1\": %2").arg(m_local->program(), m_local->errorString());
    {
        QMutexLocker lock(&m_mutex);
        m_errorString = text;
    }
    CDebugLog::Instance()->Log(text, 0);
    ReceiveStandardError(text.toLocal8Bit() + '\n');
}
