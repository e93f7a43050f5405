#pragma once
// A TCP relay on 127.0.0.1 in front of the test server, run by the event
// loop of the thread that owns it (the nested wait of a job runs it too).
// It can hold what the client sends and cut every connection, so a test
// decides exactly when the server stops answering or goes away.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

class CTcpRelay
{
public:
    CTcpRelay() = default;
    CTcpRelay(const CTcpRelay &) = delete;
    CTcpRelay &operator=(const CTcpRelay &) = delete;
    ~CTcpRelay()
    {
        // The sockets' handlers point into the pairs: silence them first.
        for (const auto &pair : m_pairs) {
            if (pair->upstream)
                pair->upstream->disconnect();
            if (pair->client) {
                pair->client->disconnect();
                delete pair->client;
            }
        }
    }

    bool Listen(quint16 targetPort)
    {
        m_targetPort = targetPort;
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this]() { Accept(); });
        return m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 Port() const { return m_server.serverPort(); }

    // Holds the client's bytes from now on; Resume sends them on.
    void Pause() { m_paused = true; }
    void Resume()
    {
        m_paused = false;
        m_passLeft = -1;
        for (const auto &pair : m_pairs)
            Forward(*pair);
    }
    // Sends this many more of the client's bytes on, then holds the rest as
    // Pause does.
    void PassThenPause(qint64 bytes)
    {
        m_paused = false;
        m_passLeft = bytes;
        for (const auto &pair : m_pairs)
            Forward(*pair);
    }
    qint64 HeldBytes() const
    {
        qint64 held = 0;
        for (const auto &pair : m_pairs)
            held += pair->held.size();
        return held;
    }
    // Bytes passed from the server to the client so far.
    qint64 BytesToClient() const { return m_toClient; }
    // Ends every connection at once and takes no new ones.
    void Cut()
    {
        m_server.close();
        for (const auto &pair : m_pairs) {
            if (pair->client)
                pair->client->abort();
            if (pair->upstream)
                pair->upstream->abort();
        }
    }

private:
    struct SPair
    {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
        QByteArray held; // client to server, not sent yet
        bool upstreamReady = false;
    };

    void Accept()
    {
        while (QTcpSocket *client = m_server.nextPendingConnection()) {
            auto pair = std::make_shared<SPair>();
            pair->client = client;
            pair->upstream = new QTcpSocket(client);
            SPair *raw = pair.get();
            QObject::connect(client, &QTcpSocket::readyRead, client, [this, raw]() {
                raw->held += raw->client->readAll();
                Forward(*raw);
            });
            QObject::connect(raw->upstream, &QTcpSocket::connected, client, [this, raw]() {
                raw->upstreamReady = true;
                Forward(*raw);
            });
            QObject::connect(raw->upstream, &QTcpSocket::readyRead, client, [this, raw]() {
                const QByteArray bytes = raw->upstream->readAll();
                m_toClient += bytes.size();
                raw->client->write(bytes);
            });
            QObject::connect(client, &QTcpSocket::disconnected, client, [raw]() {
                if (raw->upstream)
                    raw->upstream->disconnectFromHost();
            });
            QObject::connect(raw->upstream, &QTcpSocket::disconnected, client,
                             [raw]() { raw->client->disconnectFromHost(); });
            raw->upstream->connectToHost(QHostAddress::LocalHost, m_targetPort);
            m_pairs.append(pair);
        }
    }

    void Forward(SPair &pair)
    {
        if (m_paused || !pair.upstreamReady || !pair.upstream || pair.held.isEmpty())
            return;
        const qint64 sent = m_passLeft < 0 ? pair.held.size() : qMin<qint64>(m_passLeft, pair.held.size());
        pair.upstream->write(pair.held.left(int(sent)));
        pair.held.remove(0, int(sent));
        if (m_passLeft >= 0) {
            m_passLeft -= sent;
            m_paused = m_passLeft == 0;
        }
    }

    QTcpServer m_server;
    quint16 m_targetPort = 0;
    bool m_paused = false;
    qint64 m_passLeft = -1; // -1: no limit
    qint64 m_toClient = 0;
    QList<std::shared_ptr<SPair>> m_pairs;
};
