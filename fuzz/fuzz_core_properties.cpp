// Fuzzes property sheets and data sources: bytes that do not load leave the
// sheet or source as it was; bytes that load save and load again to the same
// bytes. The data-source lookups know one filter and one owner, found by any
// reference that starts with their tag.

#include "fuzz_core_checks.h"
#include "core/dataproperty.h"
#include "core/datasourcelinks.h"


namespace
{
using FuzzCore::Require;

class CFilter : public IDataSourceFilter
{
public:
    qint64 GetId() const override { return 21; }
    QByteArray GetReference() const override { return QByteArrayLiteral("filter"); }
    QByteArray EncodeColumnId(qint64 columnId) const override { return QByteArray::number(columnId); }
    qint64 DecodeColumnId(const QByteArray &encoded) const override
    {
        bool ok = false;
        const qint64 id = encoded.toLongLong(&ok);
        return ok ? id : -1;
    }
};

class COwner : public IDataSourceOwner
{
public:
    qint64 GetId() const override { return 33; }
    QByteArray GetReference() const override { return QByteArrayLiteral("owner"); }
    qint64 IndexOfDataSource(const CDataSource *) const override { return 0; }
    void OnDataSourceButtonClicked(qint64, const QString &) override {}
    void OnDataSourcePropertyChanged(CDataSource *, const QString &, const QString &) override {}
};

class CLookups : public IDataFilterLookup, public IAnalyzeItemLookup
{
public:
    IDataSourceFilter *GetDataFilter(qint64 id) const override { return id == m_filter.GetId() ? &m_filter : nullptr; }
    IDataSourceFilter *FindDataFilterByReference(const QByteArray &reference) const override
    {
        return reference.startsWith(m_filter.GetReference()) ? &m_filter : nullptr;
    }
    IDataSourceOwner *GetAnalyzeItem(qint64 id) const override { return id == m_owner.GetId() ? &m_owner : nullptr; }
    IDataSourceOwner *FindAnalyzeItemByReference(const QByteArray &reference) const override
    {
        return reference.startsWith(m_owner.GetReference()) ? &m_owner : nullptr;
    }

private:
    mutable CFilter m_filter;
    mutable COwner m_owner;
};

CDataPropertyPack BuiltSheet()
{
    CDataPropertyPack sheet;
    sheet.SetProperty(CDataProperty::CreateText(QStringLiteral("General"), QStringLiteral("Title"),
                                                QStringLiteral("Title"), false, QString(), QStringLiteral("t"), 3));
    sheet.SetProperty(CDataProperty::CreateSlider(QStringLiteral("General"), QStringLiteral("Level"),
                                                  QStringLiteral("Level"), QPointF(0, 10), 4.0, true));
    sheet.SetProperty(CDataProperty::CreateChoice(QStringLiteral("Look"), QStringLiteral("Mode"),
                                                  QStringLiteral("Mode"), {QStringLiteral("A")}, QStringLiteral("A")));
    return sheet;
}

// Bytes that load save and load again into a fresh one to the same bytes.
template <typename Loadable>
void RequireStableSave(const Loadable &loaded, Loadable &&fresh)
{
    const QByteArray saved = loaded.Save();
    Require(fresh.Load(saved, -1.0));
    Require(fresh.Save() == saved);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static CLookups lookups;
    static const bool installed = (SetDataFilterLookup(&lookups), SetAnalyzeItemLookup(&lookups), true);
    Q_UNUSED(installed);
    const QByteArray bytes = FuzzCore::Input(data, size);

    CDataPropertyPack sheet = BuiltSheet();
    const QByteArray sheetBefore = sheet.Save();
    if (sheet.Load(bytes, -1.0))
        RequireStableSave(sheet, BuiltSheet());
    else
        Require(sheet.Save() == sheetBefore);

    // A whole source whose filter reference matches no filter loads its sheet
    // and loses its filter; any other refusal changes nothing.
    CDataSource source(33, 21);
    source.SetIdList({1, 2}, 1);
    const QByteArray sourceBefore = source.Save();
    if (source.Load(bytes, -1.0))
        RequireStableSave(source, CDataSource(-1, -1));
    else if (source.GetDataFilterId() != -1)
        Require(source.Save() == sourceBefore);
    return 0;
}
