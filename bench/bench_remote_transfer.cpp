// LIBS: vorna_remote vorna_test_sshd
// Upload and download of one large file over SSH on loopback: the remote
// connection beside OpenSSH's own "sftp -b" on the same file and the same
// server (the tests' throwaway sshd; needs root). Each iteration runs the
// four transfers alternately (the order flips every round), and the counters
// are the medians in MB/s. compare_remote_sftp.py runs it and states the
// machine's load.
//
//   VORNA_BENCH_REMOTE_MB       file size in MiB (default 1024)
//   VORNA_BENCH_REMOTE_ROUNDS   rounds of the four transfers (default 5)
#include "loopbacksshd.h"
#include "remote/botanconnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{
// Compares transfer rates against one throwaway server that is set up once and shared through a
// static SBenchServer, whose error text stays empty on success. BM_RemoteVsSftp checks that text
// first, then keeps one CBotanConnection open for its rounds, while SftpBatch starts a new sftp
// process for each transfer. Within each half the upload must come before the download, because
// the download fetches the remote file just written. The rates collect in vectors that are reduced
// by Median after the last round.
struct SBenchServer
{
    CLoopbackSshd sshd;
    QString knownHosts;
    QString localFile;
    QString remoteFile;
    QString fetchedFile;
    qint64 bytes = 0;
    QString error;
};

// Builds the fixture on the first call and returns the same object afterwards. A failed setup is
// kept too: later calls get the stored error back and do not try again.
SBenchServer *Server()
{
    static std::unique_ptr<SBenchServer> server;
    if (server)
        return server.get();
    server = std::make_unique<SBenchServer>();
    if (!server->sshd.Start()) {
        server->error = server->sshd.ErrorText();
        return server.get();
    }
    const QString scratch = server->sshd.LocalScratch();
    server->knownHosts = scratch + QStringLiteral("/known_hosts");
    QFile hosts(server->knownHosts);
    if (!hosts.open(QIODevice::WriteOnly) || hosts.write((server->sshd.KnownHostsLine() + '\n').toLatin1()) <= 0) {
        server->error = QStringLiteral("cannot write known_hosts");
        return server.get();
    }
    // QFile buffers its writes, so the file is closed here to get the host key line on disk before
    // either client reads it.
    hosts.close();
    // Unset gives 1024; a value that is not a number reads as 0 and is raised to 1. The shift
    // turns MiB into bytes in 64 bits: 1024 becomes 1073741824.
    const qint64 mebibytes =
        qEnvironmentVariableIsSet("VORNA_BENCH_REMOTE_MB") ? qMax(1, qEnvironmentVariableIntValue("VORNA_BENCH_REMOTE_MB")) : 1024;
    server->bytes = mebibytes << 20;
    server->localFile = scratch + QStringLiteral("/payload.bin");
    server->remoteFile = server->sshd.Home() + QStringLiteral("/payload.bin");
    server->fetchedFile = scratch + QStringLiteral("/fetched.bin");
    // Random bytes: nothing on the way can make them smaller.
    QFile payload(server->localFile);
    if (!payload.open(QIODevice::WriteOnly)) {
        server->error = QStringLiteral("cannot write the payload");
        return server.get();
    }
    // 2^18 words of 4 bytes make a 1 MiB block, refilled with new random data on every pass so
    // that the payload does not repeat itself.
    std::vector<quint32> block(1 << 18);
    for (qint64 written = 0; written < server->bytes;) {
        QRandomGenerator::global()->fillRange(block.data(), block.size());
        const qint64 size = qMin<qint64>(qint64(block.size()) * 4, server->bytes - written);
        payload.write(reinterpret_cast<const char *>(block.data()), size);
        written += size;
    }
    return server.get();
}

// Takes a copy, so sorting leaves the caller's round order alone. {10, 30, 20} gives 20, {10, 30,
// 20, 40} gives (20 + 30) / 2 = 25, and an empty list gives 0.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : (n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
}

// One "sftp -b" transfer with the client key; seconds, or < 0 on failure.
double SftpBatch(const SBenchServer &server, const QString &command)
{
    const QString batch = server.sshd.LocalScratch() + QStringLiteral("/batch");
    QFile file(batch);
    if (!file.open(QIODevice::WriteOnly))
        return -1.0;
    file.write((command + '\n').toUtf8());
    file.close();
    QProcess sftp;
    QElapsedTimer clock;
    // The clock starts before the process does, so the result includes sftp's launch, handshake
    // and login as well as the copy.
    clock.start();
    // BatchMode and strict host key checking make a login problem end the process with an error,
    // where a prompt would wait forever.
    sftp.start(QStringLiteral("sftp"),
               {QStringLiteral("-q"), QStringLiteral("-b"), batch, QStringLiteral("-i"), server.sshd.ClientKeyFile(),
                QStringLiteral("-o"), QStringLiteral("IdentitiesOnly=yes"), QStringLiteral("-o"),
                QStringLiteral("UserKnownHostsFile=") + server.knownHosts, QStringLiteral("-o"),
                QStringLiteral("StrictHostKeyChecking=yes"), QStringLiteral("-o"), QStringLiteral("BatchMode=yes"),
                QStringLiteral("-P"), QString::number(server.sshd.Port()),
                server.sshd.User() + QStringLiteral("@127.0.0.1")});
    // -1 lifts QProcess's default 30 second limit, which a large file could exceed. In batch mode
    // a failed put or get ends sftp with a non-zero exit code, so the code covers the transfer as
    // well as the login.
    if (!sftp.waitForFinished(-1) || sftp.exitCode() != 0)
        return -1.0;
    return clock.nsecsElapsed() * 1e-9;
}

void BM_RemoteVsSftp(benchmark::State &state)
{
    SBenchServer *server = Server();
    if (!server->error.isEmpty()) {
        state.SkipWithError(qPrintable(server->error));
        return;
    }
    // The lambda is called on the spot to fill the options for the constructor. Both host key
    // lists are paths in the scratch folder, and nothing here writes the ".global" one.
    CBotanConnection connection([&]() {
        SRemoteConnectionOptions options;
        options.knownHostsFile = server->knownHosts;
        options.globalKnownHostsFile = server->knownHosts + QStringLiteral(".global");
        return options;
    }());
    if (!connection.ConnectWithKeyFile(QStringLiteral("127.0.0.1"), server->sshd.Port(), server->sshd.User(),
                                       server->sshd.ClientKeyFile())) {
        state.SkipWithError("cannot connect");
        return;
    }
    // Rates use decimal megabytes although the size is set in MiB: 1024 MiB counts as about 1073.7
    // MB.
    const double megabytes = server->bytes / 1.0e6;
    std::vector<double> ourUp, ourDown, sftpUp, sftpDown;
    bool ourFirst = true;
    for (auto _ : state) {
        const auto ours = [&]() {
            QElapsedTimer clock;
            clock.start();
            const bool up = connection.UploadFile(server->localFile, server->remoteFile, true) == 1;
            const double upSeconds = clock.nsecsElapsed() * 1e-9;
            clock.restart();
            const bool down = connection.DownloadFile(server->remoteFile, server->fetchedFile, true) == 1;
            const double downSeconds = clock.nsecsElapsed() * 1e-9;
            // Rates are stored only after both directions succeed and the fetched size matches, so
            // the up and down lists stay equally long.
            if (!up || !down || QFileInfo(server->fetchedFile).size() != server->bytes)
                return false;
            ourUp.push_back(megabytes / upSeconds);
            ourDown.push_back(megabytes / downSeconds);
            return true;
        };
        const auto theirs = [&]() {
            const double up = SftpBatch(*server, QStringLiteral("put \"%1\" \"%2\"").arg(server->localFile, server->remoteFile));
            const double down =
                SftpBatch(*server, QStringLiteral("get \"%1\" \"%2\"").arg(server->remoteFile, server->fetchedFile));
            // SftpBatch reports failure as -1, which this test catches before the value is used as
            // a divisor.
            if (up <= 0 || down <= 0 || QFileInfo(server->fetchedFile).size() != server->bytes)
                return false;
            sftpUp.push_back(megabytes / up);
            sftpDown.push_back(megabytes / down);
            return true;
        };
        // Odd rounds run the connection first, even rounds sftp first, so neither side always gets
        // the caches the other has warmed. The && skips the second half once the first has failed.
        const bool done = ourFirst ? (ours() && theirs()) : (theirs() && ours());
        ourFirst = !ourFirst;
        if (!done) {
            state.SkipWithError("a transfer failed");
            return;
        }
    }
    state.counters["vorna_up_MBps"] = Median(ourUp);
    state.counters["vorna_down_MBps"] = Median(ourDown);
    state.counters["sftp_up_MBps"] = Median(sftpUp);
    state.counters["sftp_down_MBps"] = Median(sftpDown);
    state.counters["MB"] = megabytes;
}
// Called while the benchmark is registered, before main runs, so the variable must be set in the
// environment beforehand. Zero, negative or non-numeric values give one round.
int Rounds()
{
    return qEnvironmentVariableIsSet("VORNA_BENCH_REMOTE_ROUNDS")
               ? qMax(1, qEnvironmentVariableIntValue("VORNA_BENCH_REMOTE_ROUNDS"))
               : 5;
}
// Wall time is needed because sftp works in a child process, whose CPU time is not counted as this
// process's own.
BENCHMARK(BM_RemoteVsSftp)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(Rounds());
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
