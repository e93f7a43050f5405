#pragma once
// Editable properties: one property, a property sheet, and the data source
// that links an analysis item to a data filter's output.

#include "core/datapack.h"

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>

// The editor kind stored under "Property"; 1 and 11 are not used.
enum DataPropertyType_e {
    DataPropertyLineEdit = 0,
    DataPropertyColor = 2,
    DataPropertyFont = 3,
    DataPropertyComboBox = 4,
    DataPropertyLineEditButton = 5,
    DataPropertyPushButton = 6,
    DataPropertyCheckBox = 7,
    DataPropertySpinBox = 8,
    DataPropertySlider = 9,
    DataPropertyMinMax = 10,
    DataPropertyDefault = 12
};

// One editable property: a text-mode record whose attributes ("Category",
// "Name", "Text", "Property", "Value", ...) differ from their defaults.
class CDataProperty : public CDataPack
{
public:
    CDataProperty();
    CDataProperty(const QString &category, const QString &name, const QString &text, int kind,
                  const QString &value);
    CDataProperty(const CDataProperty &other) = default;
    CDataProperty(CDataProperty &&other) noexcept = default;
    CDataProperty &operator=(const CDataProperty &other) = default;
    CDataProperty &operator=(CDataProperty &&other) noexcept = default;
    ~CDataProperty() override;

    static CDataProperty CreateText(const QString &category, const QString &name, const QString &text,
                                    bool isReadOnly, const QString &placeHolder, const QString &value,
                                    qint64 validator);
    static CDataProperty CreateChoice(const QString &category, const QString &name, const QString &text,
                                      const QStringList &possibleValues, const QString &value);
    static CDataProperty CreateTextWithButton(const QString &category, const QString &name, const QString &text,
                                              const QString &placeHolder, const QString &icon,
                                              const QString &value, bool isReadOnly, qint64 validator);
    static CDataProperty CreateButton(const QString &category, const QString &name, const QString &text,
                                      const QString &buttonText);
    static CDataProperty CreateSpinBox(const QString &category, const QString &name, const QString &text,
                                       const QPoint &range, const QString &specialValueText, const QString &value,
                                       bool includeSlider);
    static CDataProperty CreateSlider(const QString &category, const QString &name, const QString &text,
                                      const QPointF &range, double value, bool isInt);
    static CDataProperty CreateRange(const QString &category, const QString &name, const QString &text,
                                     const QPointF &range, const QPointF &value, bool isInt, bool includeSpinbox);
};

// An ordered sheet of properties, itself a property. Owners build the sheet;
// loading only updates the properties the built sheet has, found by "Name".
class CDataPropertyPack : public CDataProperty
{
public:
    CDataPropertyPack();
    CDataPropertyPack(const CDataPropertyPack &other);
    // Copies the record part and the properties; the spare property and the
    // categories stay as they are.
    CDataPropertyPack &operator=(const CDataPropertyPack &other);
    ~CDataPropertyPack() override;

    // The record part's bytes, then a 64-bit count and each property's bytes.
    QByteArray Save() const override;
    // Bytes that are cut off or corrupted, the bytes of any one property
    // included, give false and change nothing.
    bool Load(const QByteArray &bytes, double version) override;

    // Replaces the first property with the same "Name", or appends.
    virtual void SetProperty(const CDataProperty &property);
    virtual void OnPropertyButtonClicked(const QString &key);
    virtual void OnPropertyParameterChanged(const QString &key, const QString &parameter);

    int IndexOfProperty(const QString &name) const;
    // The named property, or a spare one (not saved) when none has the name.
    // The sheet finds its properties by the names they were added under: the
    // reference is for the other attributes, never for "Name".
    CDataProperty &GetProperty(const QString &name);
    const CDataProperty &GetPropertyConst(const QString &name) const;
    const QVector<CDataProperty> &GetProperties() const { return m_properties; }

    // The named property's "Value" read as a type; the default when the
    // property or its value is missing or does not read as that type.
    QString GetPropertyString(const QString &name, const QString &defaultValue) const;
    qint64 GetPropertyInt(const QString &name, qint64 defaultValue) const;
    bool GetPropertyBool(const QString &name, bool defaultValue) const;
    double GetPropertyDouble(const QString &name, double defaultValue) const;
    QColor GetPropertyColor(const QString &name, const QColor &defaultValue) const;
    DVector3D GetPropertyDVector3D(const QString &name, const DVector3D &defaultValue) const;
    QPointF GetPropertyPointF(const QString &name, const QPointF &defaultValue) const;

    // Store the named property's "Value"; a value equal to the setter's own
    // default (empty text, 999999, 999999.0 or (999999.0, ...), opaque
    // black) removes the key. When the write changed the property,
    // OnPropertyParameterChanged(name, "Value") follows. A name no property
    // has writes to the spare property and notifies nothing.
    void SetPropertyValue(const QString &name, const QString &value);
    void SetPropertyInt(const QString &name, qint64 value);
    void SetPropertyDouble(const QString &name, double value);
    void SetPropertyColor(const QString &name, const QColor &value);
    void SetPropertyDVector3D(const QString &name, const DVector3D &value);
    void SetPropertyPointF(const QString &name, const QPointF &value);
    // Stores "IsVisible" (default true); a change notifies (name, "IsVisible").
    void SetPropertyVisible(const QString &name, bool visible);
    // The choices of a combo-box property ("PossibleValues"); notifies nothing.
    void SetChoiceValues(const QString &name, const QStringList &choices);

    void AddCategory(const QString &name, const QString &icon);
    const QStringList &GetCategoryNames() const { return m_categoryNames; }
    const QStringList &GetCategoryIcons() const { return m_categoryIcons; }

private:
    // Runs write on the named property (or the spare one) and notifies a
    // change of a listed property as (name, parameter).
    template <typename Write>
    void WriteProperty(const QString &name, const QString &parameter, Write write);

    CDataProperty m_spare;
    QVector<CDataProperty> m_properties;
    // Each property's name, in sheet order: filters build and load sheets of
    // hundreds of series slots, each found by name.
    QStringList m_names;
    CFirstMatchIndex m_nameIndex;
    QStringList m_categoryNames;
    QStringList m_categoryIcons;
};

// The link from an analysis item to one data filter's output: a sheet with a
// display name and a colour, the two ids, and lists of the filter's column
// ids. The links are saved by reference so that they survive changed ids.
class CDataSource : public CDataPropertyPack
{
public:
    CDataSource(qint64 ownerId, qint64 dataFilterId);
    CDataSource(const CDataSource &other);
    CDataSource &operator=(const CDataSource &other);
    ~CDataSource() override;

    QByteArray Save() const override;
    // False when the bytes are bad (nothing changes) or when no data filter
    // matches the stored reference (the filter id becomes -1).
    bool Load(const QByteArray &bytes, double version) override;
    void OnPropertyButtonClicked(const QString &key) override;
    void OnPropertyParameterChanged(const QString &key, const QString &parameter) override;

    // Stores ids as the list at index, adding empty lists before it as needed.
    void SetIdList(const QVector<qint64> &ids, qint64 index);
    const QVector<QVector<qint64>> &GetIdLists() const { return m_columnIds; }

    qint64 GetOwnerId() const { return m_ownerId; }
    qint64 GetDataFilterId() const { return m_dataFilterId; }
    // The owning item sets these; use counts are the item's business.
    void SetOwnerId(qint64 ownerId) { m_ownerId = ownerId; }
    void SetDataFilterId(qint64 dataFilterId) { m_dataFilterId = dataFilterId; }

private:
    qint64 m_ownerId;
    qint64 m_dataFilterId;
    QVector<QVector<qint64>> m_columnIds;
};
