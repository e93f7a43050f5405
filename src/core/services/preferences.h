#pragma once
// The user's preferences: one typed record stored in the platform settings
// store, with cached display values, the view's input bindings, remote
// servers (passwords kept outside the record) and user variable definitions.

#include "core/datapack.h"
#include "core/services/inputbindings.h"

#include <QBrush>
#include <QColor>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

class ISecretStore;

// One row of the preference key table; "%1" in a key stands for an index or
// a server id.
struct SPreferenceKey
{
    QString key;
    QVariant defaultValue; // its type is the key's type
};

class CPreferences : public CDataPack
{
public:
    CPreferences();
    ~CPreferences() override;

    static CPreferences *Instance();

    // Every preference key with its type and default.
    static const QVector<SPreferenceKey> &KeyTable();

    using CDataPack::Load;
    using CDataPack::Save;
    // Reads the record and the user variables from the settings store of
    // organisation and application; missing keys keep the current values.
    void Load(const QString &organisation, const QString &application);
    // Writes them; false when the store could not be written, after telling
    // the user (through the prompt seam) which file and why.
    bool Save(const QString &organisation, const QString &application);

    void CopyFrom(const CDataPack &other) override;
    // Rebuilds the background brush and the cached values below.
    virtual void ApplyDisplayPreferences();

    QColor GetBackgroundColor(qint64 index) const;

    // Adds a server under the next id and returns the id. The password is
    // kept for this session and in the secret store, never in the record.
    qint64 AddRemoteServer(const QString &name, const QString &host, qint64 port, const QString &user,
                           qint64 authenticationType, const QString &password, const QString &keyFile);
    void RemoveRemoteServer(qint64 id);
    // The server's password from this session or the secret store; empty when
    // neither has it, and then the caller asks the user.
    QString GetRemotePassword(qint64 id);
    // Keeps the password for this session and in the secret store; false when
    // the store could not keep it, so that it lasts only until the program
    // quits.
    bool SetRemotePassword(qint64 id, const QString &password);
    // Keeps a password the user typed when connecting for this session only:
    // nothing is written anywhere.
    void KeepSessionPassword(qint64 id, const QString &password);
    // Where passwords are kept beyond the session (the platform store by default).
    void SetSecretStore(std::shared_ptr<ISecretStore> store);

    static QString GetBindingText(const SInputBinding &binding);
    const QVector<SInputBinding> &GetBindings() const { return m_bindings; }
    // The binding of an interaction in a preset; an empty one out of range.
    SInputBinding GetBinding(int interaction, int preset) const;

    // The points "Data.FontInc" adds to fonts when apply is set, else 0; the
    // widget side (frame/fontincrease.h) applies it.
    qint64 FontIncrease(bool apply) const;

    // Cached values (filled by ApplyDisplayPreferences).
    const QBrush &GetBackgroundBrush() const { return m_backgroundBrush; }
    bool GetUseDisplayLists() const { return m_useDisplayLists; }
    bool GetHighlightSelectInAnalyze() const { return m_highlightSelectInAnalyze; }
    bool GetHighlightSelectOutline() const { return m_highlightSelectOutline; }
    qint64 GetPointSize() const { return m_pointSize; }
    double GetLineThickness() const { return m_lineThickness; }
    qint64 GetSelectionArea() const { return m_selectionArea; }
    bool GetShowAxes() const { return m_showAxes; }
    int GetRotationAxisVisibility() const { return m_rotationAxisVisibility; }
    bool GetShowScaling() const { return m_showScaling; }
    QColor GetAxesColor() const { return m_axesColor; }
    QColor GetHighlightColor() const { return m_highlightColor; }
    QColor GetSelectColor() const { return m_selectColor; }
    QColor GetOutlineColor() const { return m_outlineColor; }
    QColor GetPreviewColor() const { return m_previewColor; }
    bool GetUseOutlineColor() const { return m_useOutlineColor; }
    double GetMouseSensitivity() const { return m_mouseSensitivity; }
    double GetKeyboardSensitivity() const { return m_keyboardSensitivity; }
    qint64 GetZoomSensitivity() const { return m_zoomSensitivity; }
    bool GetZoomOnMouse() const { return m_zoomOnMouse; }
    bool GetFlipZoomDirection() const { return m_flipZoomDirection; }
    qint64 GetKeyPreset() const { return m_keyPreset; }
    qint64 GetDefaultColormap() const { return m_defaultColormap; }

    // Size factor of off-screen rendering; not stored.
    double GetRenderScale() const { return m_renderScale; }
    void SetRenderScale(double scale) { m_renderScale = scale; }

    // User variables: parallel lists, one entry per variable.
    QStringList GetVariableIds() const { return m_variableIds; }
    QStringList GetVariablePositions() const { return m_variablePositions; }
    QStringList GetVariableNames() const { return m_variableNames; }
    QStringList GetVariableFormulas() const { return m_variableFormulas; }
    QVector<QStringList> GetUsedVariables() const { return m_usedVariables; }
    void SetVariables(const QStringList &ids, const QStringList &positions, const QStringList &names,
                      const QStringList &formulas, const QVector<QStringList> &usedVariables);

private:
    // Moves any password found in the record into the session and the secret store.
    void TakePasswordsOutOfRecord();
    static QString SecretKey(qint64 id);

    QVector<QColor> m_builtInBackgrounds;
    QBrush m_backgroundBrush;
    bool m_useDisplayLists = true;
    bool m_highlightSelectInAnalyze = false;
    bool m_highlightSelectOutline = false;
    qint64 m_pointSize = 8;
    double m_lineThickness = 2.0;
    qint64 m_selectionArea = 4;
    bool m_showAxes = true;
    int m_rotationAxisVisibility = 1;
    bool m_showScaling = false;
    QColor m_axesColor;
    QColor m_highlightColor;
    QColor m_selectColor;
    QColor m_outlineColor;
    QColor m_previewColor;
    bool m_useOutlineColor = true;
    double m_mouseSensitivity = 0.06;
    double m_keyboardSensitivity = 0.1;
    qint64 m_zoomSensitivity = 50;
    bool m_zoomOnMouse = true;
    bool m_flipZoomDirection = false;
    qint64 m_keyPreset = 0;
    qint64 m_defaultColormap = 17;
    double m_renderScale = 1.0;
    QVector<SInputBinding> m_bindings;
    QStringList m_variableIds;
    QStringList m_variablePositions;
    QStringList m_variableNames;
    QStringList m_variableFormulas;
    QVector<QStringList> m_usedVariables;

    QHash<qint64, QString> m_sessionPasswords;
    std::shared_ptr<ISecretStore> m_secretStore;
};
