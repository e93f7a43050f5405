#pragma once
// A modal chooser of one file or directory on the configured remote servers:
// it lists one server at a time through its own connection, keeps a back and
// forward history that may cross servers, and makes and deletes folders.

#include <QDialog>
#include <QStringList>
#include <QVector>

#include <memory>

class IRemoteConnection;
class QListWidgetItem;
class QTreeWidgetItem;

namespace Ui
{
class CRemoteBrowser;
}

class CRemoteBrowser : public QDialog
{
    Q_OBJECT

public:
    explicit CRemoteBrowser(QWidget *parent = nullptr);
    ~CRemoteBrowser() override;

    // serverId -1 lets the user choose in the location tree. The filter text
    // has no effect. An empty string when no server answers or on Cancel.
    static QString GetOpenFileName(qint64 serverId, QWidget *parent, const QString &caption,
                                   const QString &startDirectory, const QString &filter);
    static QString GetExistingDirectory(qint64 serverId, QWidget *parent, const QString &caption,
                                        const QString &startDirectory);

    void SetServerId(qint64 serverId) { m_serverId = serverId; }
    void SetStartDirectory(const QString &directory) { m_startDirectory = directory; }
    void SetDirectoryMode(bool on) { m_directoryMode = on; }
    // Connects to the given server, or to the first configured one that
    // accepts; whether a server is connected.
    bool Initialise();
    const QStringList &ChosenPaths() const { return m_chosenPaths; }

    void done(int result) override;

private slots:
    void on_m_pPathE_returnPressed();
    void on_m_pList_itemActivated(QListWidgetItem *item);
    void on_m_pSelectB_clicked();
    void on_m_pCancelB_clicked();
    void on_m_pLocationTree_itemClicked(QTreeWidgetItem *item, int column);
    void on_m_pList_itemClicked(QListWidgetItem *item);
    void on_m_pList_itemSelectionChanged();
    void on_m_pBackB_clicked();
    void on_m_pForwardB_clicked();
    void on_m_pUpB_clicked();
    void on_m_pRefreshB_clicked();
    void on_m_pNewB_clicked();
    void on_m_pDeleteB_clicked();
    void on_m_pFileTypeCB_currentIndexChanged(int index);
    void on_m_pChangePathB_clicked();

private:
    bool IsConnected() const;
    // Whether the user cancelled the connection's last wait.
    bool WasCancelled() const;
    // An "Invalid Path" box, unless the failure came from a cancelled wait.
    void Critical(const QString &text);
    // The names the name field holds, as Select reads them.
    QStringList NamesInField() const;
    static QString FileNotFolderText(const QString &path);
    bool ConnectTo(qint64 serverId);
    bool HasLocation() const { return !m_historyPaths.isEmpty(); }
    qint64 CurrentServer() const;
    QString CurrentPathText() const;
    void EnterPathText();
    // Appends the location to the history, empties the forward list, refreshes.
    void GoTo(qint64 serverId, const QStringList &components);
    void RefreshListing();

    std::unique_ptr<Ui::CRemoteBrowser> m_ui;
    std::unique_ptr<IRemoteConnection> m_connection;
    QVector<QTreeWidgetItem *> m_serverItems;
    QVector<qint64> m_serverIds;
    QVector<QStringList> m_historyPaths;
    QVector<qint64> m_historyServers;
    QVector<QStringList> m_forwardPaths;
    QVector<qint64> m_forwardServers;
    qint64 m_serverId = -1;
    QString m_startDirectory;
    bool m_multipleSelection = false;
    bool m_mustExist = true;
    bool m_confirmOverwrite = false;
    bool m_directoryMode = false;
    QStringList m_chosenPaths;
    // Return in the path field also clicks the default button: one entry.
    bool m_pathJustEntered = false;
};
