// Editable properties, property sheets loaded by "Name", and data sources
// that find their filter and owner again by reference.

#include "core/dataproperty.h"
#include "core/datasourcelinks.h"

#include <QtTest>

// Lets a test table carry a CDataProperty as a column, since QtTest keeps row values by their meta
// type. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(CDataProperty)

namespace {

// Lists what a property stores, as key=text in insertion order.
class CPropertyProbe : public CDataProperty
{
public:
    // Assigns only the record part, so any CDataPack can be listed, whether it is a property or
    // not. The probe works on its own copy.
    explicit CPropertyProbe(const CDataPack &p) { CDataPack::operator=(p); }
    QStringList Stored() const
    {
        // Keys and values are parallel lists, so one index finds both halves of an entry.
        const TKeyedValues<QString> &s = Values<QString>();
        QStringList out;
        for (int i = 0; i < s.keys.size(); ++i)
            out << s.keys.at(i) + "=" + s.values.at(i);
        return out;
    }
};

QStringList Stored(const CDataPack &p)
{
    return CPropertyProbe(p).Stored();
}

// Two 64-bit integers make a 16-byte reference. The same pair gives the same bytes each time, so a
// fake built later with another id can still be found by it.
QByteArray Reference(qint64 a, qint64 b)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s << a << b;
    return bytes;
}

// A filter whose column ids moved by columnShift since the bytes were saved.
class CFakeFilter : public IDataSourceFilter
{
public:
    // A shift of 0 stands for the state when the bytes were saved, and any other shift for the
    // state after a reload.
    CFakeFilter(qint64 id, QByteArray reference, qint64 columnShift)
        : m_id(id), m_reference(std::move(reference)), m_shift(columnShift)
    {
    }
    qint64 GetId() const override { return m_id; }
    QByteArray GetReference() const override { return m_reference; }
    QByteArray EncodeColumnId(qint64 columnId) const override
    {
        // Takes the shift off, so the encoded text does not depend on where the columns are now.
        // With shift 0, column 1 becomes "column 1".
        return "column " + QByteArray::number(columnId - m_shift);
    }
    qint64 DecodeColumnId(const QByteArray &encoded) const override
    {
        // Skips the seven characters of "column " and adds the current shift: "column 1" read
        // under shift 10 gives 11. Text without a number there converts to 0 and so gives the
        // shift itself.
        return encoded.mid(7).toLongLong() + m_shift;
    }

private:
    qint64 m_id;
    QByteArray m_reference;
    qint64 m_shift;
};

class CFakeFilters : public IDataFilterLookup
{
public:
    // These point to filters on the stack of the running test. The lookup does not own them, and
    // init() empties the list before the next test.
    QVector<CFakeFilter *> filters;
    IDataSourceFilter *GetDataFilter(qint64 id) const override
    {
        for (CFakeFilter *f : filters) {
            if (f->GetId() == id)
                return f;
        }
        return nullptr;
    }
    IDataSourceFilter *FindDataFilterByReference(const QByteArray &reference) const override
    {
        // The bytes must match exactly. An empty reference therefore finds nothing as long as each
        // filter in the list has a non-empty one.
        for (CFakeFilter *f : filters) {
            if (f->GetReference() == reference)
                return f;
        }
        return nullptr;
    }
};

// Stands in for the owner of data sources and writes each call it receives to a list of strings,
// so a test can compare the calls and their order at once.
class CFakeItem : public IDataSourceOwner
{
public:
    CFakeItem(qint64 id, QByteArray reference) : m_id(id), m_reference(std::move(reference)) {}
    qint64 GetId() const override { return m_id; }
    QByteArray GetReference() const override { return m_reference; }
    // Finds a source by its address and gives -1 for one that is not in the list. Two sources with
    // equal ids are still told apart.
    qint64 IndexOfDataSource(const CDataSource *source) const override { return sources.indexOf(source); }
    void OnDataSourceButtonClicked(qint64 index, const QString &key) override
    {
        calls << QString("button %1 %2").arg(index).arg(key);
    }
    void OnDataSourcePropertyChanged(CDataSource *source, const QString &key, const QString &parameter) override
    {
        // This callback is handed the source and not its index, so the index is looked up here to
        // give both kinds of entry the same shape.
        calls << QString("changed %1 %2 %3").arg(sources.indexOf(source)).arg(key, parameter);
    }

    // The test fills this list, and a source's position in it is the index reported in calls. The
    // sources are not owned.
    QVector<const CDataSource *> sources;
    QStringList calls;

private:
    qint64 m_id;
    QByteArray m_reference;
};

class CFakeItems : public IAnalyzeItemLookup
{
public:
    // Like the filter list, this holds pointers to items that live in the running test and does
    // not own them.
    QVector<CFakeItem *> items;
    IDataSourceOwner *GetAnalyzeItem(qint64 id) const override
    {
        for (CFakeItem *i : items) {
            if (i->GetId() == id)
                return i;
        }
        return nullptr;
    }
    IDataSourceOwner *FindAnalyzeItemByReference(const QByteArray &reference) const override
    {
        for (CFakeItem *i : items) {
            if (i->GetReference() == reference)
                return i;
        }
        return nullptr;
    }
};

// The sheet's bytes with the last property's own bytes replaced by a whole
// block that is not a record (a string count far beyond the bytes).
QByteArray WithLastPropertyCorrupt(const QByteArray &sheetBytes)
{
    // Reads the layout that a sheet writes: the record block, a 64-bit count, then one block per
    // property. The bytes passed in must be a well-formed sheet with at least one property, or
    // nothing gets replaced.
    QDataStream in(sheetBytes);
    QByteArray record;
    qint64 count = 0;
    in >> record >> count;
    QByteArray patched;
    QDataStream out(&patched, QIODevice::WriteOnly);
    out << record << count;
    for (qint64 i = 0; i < count; ++i) {
        QByteArray property;
        in >> property;
        // The bad bytes are streamed as a QByteArray, so their length prefix is right and the
        // blocks around them stay readable. Only the property's own loading can notice them: their
        // first four bytes read as 2147483647.
        out << (i + 1 == count ? QByteArray::fromHex("7fffffff00000000") : property);
    }
    return patched;
}

// Each property gets the value "built " plus its name, so a test can tell a value that came with
// the sheet from one that was loaded.
CDataPropertyPack BuiltSheet(const QStringList &names)
{
    CDataPropertyPack sheet;
    for (const QString &name : names)
        sheet.SetProperty(CDataProperty("General", name, name + " label", DataPropertyLineEdit, "built " + name));
    return sheet;
}

} // namespace

class TestDataProperty : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void storedAttributes_data();
    void storedAttributes();
    void sliderDefaultReadsBackAsEditorDefault();

    void setPropertyReplacesOrAppends();
    void spareProperty();
    void sheetLoadsByName();
    void sheetFindsCopiedAndAddedNames_data();
    void sheetFindsCopiedAndAddedNames();
    void sheetCopyAndCategories();
    void sheetBytesAreBlocks();
    void badSheetBytesChangeNothing_data();
    void badSheetBytesChangeNothing();

    void dataSourceSheet();
    void setIdListGrowsLists();
    void dataSourceRoundTripByReference();
    void dataSourceWithoutFilterFails();
    void badDataSourceBytesChangeNothing();
    void dataSourceWithCorruptPropertyChangesNothing();
    void dataSourceForwardsToOwner();

private:
    // The lookups are installed by address for all data sources, so they are members of the test
    // object and outlive each test that uses them.
    CFakeFilters m_filters;
    CFakeItems m_items;
};

// QtTest calls this before every test function and every data row, so no filter or item from an
// earlier run can be found.
void TestDataProperty::init()
{
    m_filters.filters.clear();
    m_items.items.clear();
    SetDataFilterLookup(&m_filters);
    SetAnalyzeItemLookup(&m_items);
}

// Runs after a failed test too, so the installed lookups do not stay behind.
void TestDataProperty::cleanup()
{
    SetDataFilterLookup(nullptr);
    SetAnalyzeItemLookup(nullptr);
}

// The rows compare whole lists in order, so they also fix which attributes are left out. An
// attribute equal to its default has no entry, and a reader has to supply the same default. The
// kind is stored as its number, so renumbering the kinds would change what saved text means.
void TestDataProperty::storedAttributes_data()
{
    QTest::addColumn<CDataProperty>("property");
    QTest::addColumn<QStringList>("stored");

    // Read-only set to true, the empty place-holder and the validator 999999 leave no entries. The
    // next row changes all three and gets a key for each.
    QTest::newRow("text with its defaults") << CDataProperty::CreateText("Cat", "Title", "Label", true, "", "abc", 999999)
                                            << QStringList{"Category=Cat", "Name=Title", "Text=Label", "Property=0",
                                                           "Value=abc"};
    QTest::newRow("text editable with place-holder and validator")
        << CDataProperty::CreateText("Cat", "Title", "", false, "type here", "", 2)
        << QStringList{"Category=Cat", "Name=Title", "Property=0", "IsReadOnly=0", "PlaceHolder=type here",
                       "Validator=2"};
    QTest::newRow("default kind stores no Property key")
        << CDataProperty("Cat", "N", "T", DataPropertyDefault, "v")
        << QStringList{"Category=Cat", "Name=N", "Text=T", "Value=v"};
    // The choices share one comma-separated text, so a choice that contains a comma would come
    // back as two.
    QTest::newRow("choice") << CDataProperty::CreateChoice("Cat", "Mode", "Mode", {"Fast", "Exact"}, "Exact")
                            << QStringList{"Category=Cat", "Name=Mode", "Text=Mode", "Property=4", "Value=Exact",
                                           "PossibleValues=Fast,Exact"};
    QTest::newRow("text with button")
        << CDataProperty::CreateTextWithButton("Cat", "File", "File", "path", ":/Icons/open.png", "a.txt", false, 999999)
        << QStringList{"Category=Cat", "Name=File", "Text=File", "Property=5", "Value=a.txt",
                       "Icon=:/Icons/open.png", "PlaceHolder=path", "IsReadOnly=0"};
    QTest::newRow("button caption") << CDataProperty::CreateButton("Cat", "ExcludedSamples", "Samples", "Edit...")
                                    << QStringList{"Category=Cat", "Name=ExcludedSamples", "Text=Samples",
                                                   "Property=6", "Value=Edit..."};
    QTest::newRow("spin box") << CDataProperty::CreateSpinBox("Cat", "Count", "Count", QPoint(0, 10), "Auto", "3", false)
                              << QStringList{"Category=Cat", "Name=Count", "Text=Count", "Property=8", "Value=3",
                                             "Range=0,10", "SpecialValueText=Auto", "IncludeSlider=0"};
    // The value goes through the rule for doubles, so it keeps its key with the word Default and
    // does not vanish as an integer would. IsInt is true here and has no entry, while the next row
    // stores it as 0.
    QTest::newRow("slider with unset value stores Default")
        << CDataProperty::CreateSlider("Cat", "Opacity", "Opacity", QPointF(0, 1), 999999.0, true)
        << QStringList{"Category=Cat", "Name=Opacity", "Text=Opacity", "Property=9", "Value=Default", "Range=0,1"};
    QTest::newRow("slider with a real value")
        << CDataProperty::CreateSlider("Cat", "Opacity", "Opacity", QPointF(0, 1), 0.25, false)
        << QStringList{"Category=Cat", "Name=Opacity", "Text=Opacity", "Property=9", "Value=0.25", "Range=0,1",
                       "IsInt=0"};
    // The pair is stored as a real point, lower value first, in the same form as Range.
    QTest::newRow("min/max pair")
        << CDataProperty::CreateRange("Cat", "Clip", "Clip", QPointF(0, 100), QPointF(10, 20.5), false, false)
        << QStringList{"Category=Cat", "Name=Clip", "Text=Clip", "Property=10", "Value=10,20.5", "Range=0,100",
                       "IsInt=0", "IncludeSpinbox=0"};
}

void TestDataProperty::storedAttributes()
{
    QFETCH(CDataProperty, property);
    QFETCH(QStringList, stored);
    QVERIFY(property.IsTextMode());
    QCOMPARE(Stored(property), stored);
    // Everything travels as text: no typed list holds anything.
    QCOMPARE(property.GetDoubleKeys(""), QStringList());
}

// A stored Default leaves the choice of value to whoever reads it, here 0.5. The number 999999
// given at creation does not come back.
void TestDataProperty::sliderDefaultReadsBackAsEditorDefault()
{
    const CDataProperty p = CDataProperty::CreateSlider("Cat", "S", "S", QPointF(0, 1), 999999.0, true);
    QCOMPARE(p.GetDouble("Value", 0.5), 0.5);
    QCOMPARE(p.GetBool("IsInt", false), false); // absent: the caller's default
    QCOMPARE(p.GetPointF("Range", QPointF()), QPointF(0, 1));
}

// Properties are matched by their Name text. "B" exists and is replaced where it stands, at index
// 1, even though its category differs. "D" is new and goes to the end, at index 3.
void TestDataProperty::setPropertyReplacesOrAppends()
{
    CDataPropertyPack sheet = BuiltSheet({"A", "B", "C"});
    sheet.SetProperty(CDataProperty("Other", "B", "New B", DataPropertyColor, "#ff0000"));
    sheet.SetProperty(CDataProperty("Other", "D", "D", DataPropertyLineEdit, ""));
    QStringList names;
    for (const CDataProperty &p : sheet.GetProperties())
        names << p.GetString("Name", "");
    QCOMPARE(names, QStringList({"A", "B", "C", "D"}));
    QCOMPARE(sheet.GetProperty("B").GetString("Text", ""), QString("New B"));
    QCOMPARE(sheet.GetProperty("B").GetColor("Value", QColor()), QColor(255, 0, 0));
    QCOMPARE(sheet.IndexOfProperty("D"), 3);
    QCOMPARE(sheet.IndexOfProperty("Z"), -1);
}

// Asking for an unknown name gives a spare property that is shared by all unknown names: what is
// written through "Missing" is read back through "Other". It is not part of the sheet, so the
// saved bytes stay the same.
void TestDataProperty::spareProperty()
{
    CDataPropertyPack sheet = BuiltSheet({"A"});
    const QByteArray before = sheet.Save();
    sheet.GetProperty("Missing").SetString("Value", "scratch", "");
    QVERIFY(sheet.GetProperty("Missing").IsChanged());
    QCOMPARE(sheet.GetProperty("Other").GetString("Value", ""), QString("scratch"));
    QCOMPARE(sheet.Save(), before);
    // A known name gives a reference into the sheet itself, so this edit shows in GetProperties()
    // as well.
    sheet.GetProperty("A").SetString("Value", "edited", "");
    QVERIFY(sheet.GetProperty("A").IsChanged());
    QCOMPARE(sheet.GetProperties().at(0).GetString("Value", ""), QString("edited"));
}

void TestDataProperty::sheetLoadsByName()
{
    // An older build's sheet had A, Old and B; the newer one has B, A and New.
    CDataPropertyPack older = BuiltSheet({"A", "Old", "B"});
    older.GetProperty("A").SetString("Value", "saved A", "");
    older.GetProperty("B").SetString("Value", "saved B", "");
    older.SetString("SheetKey", "sheet", "");

    CDataPropertyPack newer = BuiltSheet({"B", "A", "New"});
    // The loading sheet decides which properties exist and in which order, and the bytes only
    // supply content by name. "A" moves from index 0 to 1 and keeps its saved value, "Old" is
    // dropped, and "New" keeps its built value.
    QVERIFY(newer.Load(older.Save(), 1.0));
    QCOMPARE(newer.GetProperties().size(), 3);
    QCOMPARE(newer.GetProperties().at(0).GetString("Value", ""), QString("saved B"));
    QCOMPARE(newer.GetProperties().at(1).GetString("Value", ""), QString("saved A"));
    QCOMPARE(newer.GetProperties().at(2).GetString("Value", ""), QString("built New"));
    QCOMPARE(newer.IndexOfProperty("Old"), -1);
    QCOMPARE(newer.GetString("SheetKey", ""), QString("sheet"));
    QVERIFY(newer.GetProperties().at(1).GetParent() == nullptr);
}

void TestDataProperty::sheetFindsCopiedAndAddedNames_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("few properties") << 3;
    // A filter's sheet: hundreds of series slots.
    QTest::newRow("many properties") << 520;
}

void TestDataProperty::sheetFindsCopiedAndAddedNames()
{
    QFETCH(int, count);
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QString("Series%1").arg(i);
    CDataPropertyPack sheet = BuiltSheet(names);
    // A name added twice stays where it was first added.
    sheet.SetProperty(CDataProperty("Other", names.first(), "again", DataPropertyLineEdit, "replaced"));

    // The copy and the original each get one more name afterwards. Both land at index count, and
    // neither sheet may find the other's name, so the name lookup must not be shared between them.
    CDataPropertyPack copy(sheet);
    copy.SetProperty(CDataProperty("Other", "Extra", "Extra", DataPropertyLineEdit, "extra"));
    sheet.SetProperty(CDataProperty("Other", "Own", "Own", DataPropertyLineEdit, "own"));
    QCOMPARE(copy.IndexOfProperty("Extra"), count);
    QCOMPARE(copy.IndexOfProperty("Own"), -1);
    QCOMPARE(sheet.IndexOfProperty("Own"), count);
    QCOMPARE(sheet.IndexOfProperty("Extra"), -1);
    // Samples the names and does not test each one. With 3 names the step is 1, and with 520 it is
    // 74, which checks the eight indexes 0 to 518.
    for (int i = 0; i < count; i += qMax(1, count / 7)) {
        QCOMPARE(sheet.IndexOfProperty(names.at(i)), i);
        QCOMPARE(copy.IndexOfProperty(names.at(i)), i);
    }
    QCOMPARE(copy.GetPropertyString(names.first(), ""), QString("replaced"));

    // An assigned sheet finds by its new names only, and loads by them.
    CDataPropertyPack assigned = BuiltSheet({"Gone"});
    assigned = copy;
    QCOMPARE(assigned.IndexOfProperty("Gone"), -1);
    QCOMPARE(assigned.IndexOfProperty("Extra"), count);
    // Changes the last of the original names, so the load below has to match a name far down the
    // list to pass.
    copy.SetPropertyValue(names.last(), "saved last");
    QVERIFY(assigned.Load(copy.Save(), 1.0));
    QCOMPARE(assigned.GetPropertyString(names.last(), ""), QString("saved last"));
    // The one property more than count is "Extra", which came with the copy.
    QCOMPARE(assigned.GetProperties().size(), count + 1);
}

void TestDataProperty::sheetCopyAndCategories()
{
    CDataPropertyPack sheet = BuiltSheet({"A"});
    sheet.AddCategory("General", ":/Icons/a.png");
    sheet.AddCategory("Range", ":/Icons/b.png");
    // Adding a category again replaces its icon and keeps its position, so "General" stays first
    // but now has c.png.
    sheet.AddCategory("General", ":/Icons/c.png");
    QCOMPARE(sheet.GetCategoryNames(), QStringList({"General", "Range"}));
    QCOMPARE(sheet.GetCategoryIcons(), QStringList({":/Icons/c.png", ":/Icons/b.png"}));

    CDataPropertyPack copy;
    // Assignment takes over the properties and the record but not the categories. The saved bytes
    // are equal all the same, so categories are not part of them.
    copy = sheet;
    QCOMPARE(copy.Save(), sheet.Save());
    QVERIFY(copy.GetCategoryNames().isEmpty());
    QVERIFY(copy.IsTextMode());
}

// The sheet's bytes: its record and then each property's, every one in
// QByteArray's stream form, as files already written hold them.
void TestDataProperty::sheetBytesAreBlocks()
{
    CDataPropertyPack sheet = BuiltSheet({"A", "B"});
    sheet.SetString("Group.Key", "in a sub-pack", "");
    sheet.GetProperty("A").SetStringList("PossibleValues", {"x", "y"}, {});
    sheet.GetProperty("B").SetString("Deep.Key", "in a property's sub-pack", "");
    QByteArray expected;
    QDataStream out(&expected, QIODevice::WriteOnly);
    // The qualified call saves the sheet's own record alone, while sheet.Save() also appends the
    // properties. The count has to be a 64-bit integer to match the layout.
    out << sheet.CDataPack::Save() << qint64(2);
    for (const CDataProperty &p : sheet.GetProperties())
        out << p.Save();
    // Compared as hex so that a mismatch can be read in the test output.
    QCOMPARE(sheet.Save().toHex(), expected.toHex());

    CDataPropertyPack loaded = BuiltSheet({"A", "B"});
    QVERIFY(loaded.Load(expected, 1.0));
    QCOMPARE(loaded.GetString("Group.Key", ""), QString("in a sub-pack"));
    QCOMPARE(loaded.GetProperty("B").GetString("Deep.Key", ""), QString("in a property's sub-pack"));
    QCOMPARE(loaded.Save(), expected);
}

// A positive cut keeps that many bytes, -1 cuts three bytes into the count, and any other negative
// value takes that many bytes off the end. A non-empty countPatch wins over the cut. It overwrites
// the count, except for the text "corrupt property", which selects the damaged last block.
void TestDataProperty::badSheetBytesChangeNothing_data()
{
    QTest::addColumn<int>("cut");
    QTest::addColumn<QByteArray>("countPatch");
    QTest::newRow("cut inside the record part") << 50 << QByteArray();
    QTest::newRow("cut inside the property count") << -1 << QByteArray();
    QTest::newRow("cut inside the last property") << -5 << QByteArray();
    QTest::newRow("property count beyond the data") << 0 << QByteArray::fromHex("00000000ffffffff");
    QTest::newRow("negative property count") << 0 << QByteArray::fromHex("ffffffffffffffff");
    // A property is not dropped quietly: the sheet would keep its built value.
    QTest::newRow("a property's own bytes corrupt") << 0 << QByteArray("corrupt property");
}

void TestDataProperty::badSheetBytesChangeNothing()
{
    QFETCH(int, cut);
    QFETCH(QByteArray, countPatch);
    CDataPropertyPack saved = BuiltSheet({"A", "B"});
    saved.GetProperty("A").SetString("Value", "saved", "");
    QByteArray bytes = saved.Save();
    // Offset of the property count: the four-byte length that QByteArray streams first, then the
    // record's own bytes.
    const int recordBlock = 4 + saved.CDataPack::Save().size();
    // This has to be tested before the check for a non-empty patch, or the marker text itself
    // would be written over the count.
    if (countPatch == "corrupt property")
        bytes = WithLastPropertyCorrupt(bytes);
    else if (!countPatch.isEmpty())
        bytes.replace(recordBlock, countPatch.size(), countPatch);
    else if (cut > 0)
        bytes.truncate(cut);
    else if (cut == -1)
        bytes.truncate(recordBlock + 3);
    else
        bytes.chop(-cut);

    // The target still holds "built A" where the bytes hold "saved", so a load that fails after
    // applying the first property would show in the comparison.
    CDataPropertyPack target = BuiltSheet({"A", "B"});
    const QByteArray before = target.Save();
    QVERIFY(!target.Load(bytes, 1.0));
    QCOMPARE(target.Save(), before);
}

// The arguments are the owner's id and the filter's id, in that order. Both lookups are empty
// here, so building a source does not depend on finding either. "Name" starts without a Value
// entry, while "Color" starts with one.
void TestDataProperty::dataSourceSheet()
{
    CDataSource source(4, 9);
    QCOMPARE(source.GetOwnerId(), Q_INT64_C(4));
    QCOMPARE(source.GetDataFilterId(), Q_INT64_C(9));
    QCOMPARE(Stored(source.GetProperty("Name")),
             QStringList({"Category=Hidden", "Name=Name", "Text=Display Name", "Property=0", "IsHiddenData=1"}));
    QCOMPARE(Stored(source.GetProperty("Color")),
             QStringList({"Category=Hidden", "Name=Color", "Text=Color", "Property=2", "Value=#00aaff",
                          "IsHiddenData=1"}));
    QVERIFY(source.GetIdLists().isEmpty());
}

// Setting list 2 first creates lists 0 and 1 as empty ones. Filling list 0 later must leave the
// others alone.
void TestDataProperty::setIdListGrowsLists()
{
    CDataSource source(1, 1);
    source.SetIdList({5, 6}, 2);
    QCOMPARE(source.GetIdLists(), QVector<QVector<qint64>>({{}, {}, {5, 6}}));
    source.SetIdList({7}, 0);
    QCOMPARE(source.GetIdLists(), QVector<QVector<qint64>>({{7}, {}, {5, 6}}));
}

void TestDataProperty::dataSourceRoundTripByReference()
{
    CFakeFilter filterBefore(9, Reference(100, 200), 0);
    CFakeItem itemBefore(4, Reference(300, 400));
    // The lookups must be filled before Save(), which asks the filter and the item for their
    // references and the filter for the encoded columns.
    m_filters.filters = {&filterBefore};
    m_items.items = {&itemBefore};

    CDataSource source(4, 9);
    source.GetProperty("Name").SetString("Value", "Lift", "");
    source.SetIdList({1, 2}, 0);
    source.SetIdList({3}, 2);
    const QByteArray bytes = source.Save();

    // After a reload the filter and the item have new ids and columns moved.
    CFakeFilter filterAfter(21, Reference(100, 200), 10);
    CFakeItem itemAfter(33, Reference(300, 400));
    m_filters.filters = {&filterAfter};
    m_items.items = {&itemAfter};

    // Starts from ids that match nothing, so 33 and 21 below can only have been found through the
    // references.
    CDataSource loaded(-1, -1);
    QVERIFY(loaded.Load(bytes, 1.0));
    QCOMPARE(loaded.GetOwnerId(), Q_INT64_C(33));
    QCOMPARE(loaded.GetDataFilterId(), Q_INT64_C(21));
    // Column 1 was saved as "column 1" and is decoded with shift 10 to 11. The empty list in the
    // middle is kept, so the list after it stays at index 2.
    QCOMPARE(loaded.GetIdLists(), QVector<QVector<qint64>>({{11, 12}, {}, {13}}));
    QCOMPARE(loaded.GetProperty("Name").GetString("Value", ""), QString("Lift"));

    // A copy carries the sheet, the ids and the lists.
    CDataSource copy(loaded);
    QCOMPARE(copy.GetDataFilterId(), Q_INT64_C(21));
    QCOMPARE(copy.GetIdLists(), loaded.GetIdLists());
    QCOMPARE(copy.GetProperty("Name").GetString("Value", ""), QString("Lift"));
}

void TestDataProperty::dataSourceWithoutFilterFails()
{
    CFakeFilter filter(9, Reference(100, 200), 0);
    m_filters.filters = {&filter};
    CDataSource source(4, 9); // no analysis item knows id 4
    source.SetIdList({1}, 0);
    const QByteArray bytes = source.Save();

    m_filters.filters.clear();
    CDataSource loaded(7, 8);
    loaded.SetIdList({42}, 0);
    // These bytes are well formed, but their filter cannot be found. The load fails and sets both
    // ids to -1, while the id lists keep {42}. This differs from damaged bytes, which leave the
    // ids as they were.
    QVERIFY(!loaded.Load(bytes, 1.0));
    QCOMPARE(loaded.GetDataFilterId(), Q_INT64_C(-1));
    QCOMPARE(loaded.GetOwnerId(), Q_INT64_C(-1));
    QCOMPARE(loaded.GetIdLists(), QVector<QVector<qint64>>({{42}}));

    // Saved while the filter was gone: the empty reference matches no filter.
    CDataSource orphan(4, 9);
    orphan.SetIdList({1, 2}, 0);
    const QByteArray orphanBytes = orphan.Save();
    m_filters.filters = {&filter};
    CDataSource reloaded(-1, -1);
    // The filter is available again, but the saved reference is empty and does not equal its 16
    // bytes, so the load still fails.
    QVERIFY(!reloaded.Load(orphanBytes, 1.0));
    QCOMPARE(reloaded.GetDataFilterId(), Q_INT64_C(-1));
}

void TestDataProperty::badDataSourceBytesChangeNothing()
{
    CFakeFilter filter(9, Reference(100, 200), 0);
    m_filters.filters = {&filter};
    CDataSource source(4, 9);
    source.SetIdList({1, 2, 3}, 1);
    const QByteArray bytes = source.Save();

    // Tries cuts after 1, 8, 15 and so on, always short of the full length, so that they fall in
    // different parts of the layout. Each round uses a new target, so one failed load cannot hide
    // the effect of another.
    for (int cut = 1; cut < bytes.size(); cut += 7) {
        CDataSource target(5, 6);
        target.SetIdList({8}, 0);
        target.GetProperty("Name").SetString("Value", "kept", "");
        const QByteArray before = target.Save();
        if (target.Load(bytes.left(cut), 1.0))
            QFAIL(qPrintable(QString("a cut after %1 bytes loaded").arg(cut)));
        // Neither lookup knows the ids 5 and 6, so they are compared directly and not left to the
        // comparison of saved bytes.
        QCOMPARE(target.GetOwnerId(), Q_INT64_C(5));
        QCOMPARE(target.GetDataFilterId(), Q_INT64_C(6));
        QCOMPARE(target.Save(), before);
    }
}

void TestDataProperty::dataSourceWithCorruptPropertyChangesNothing()
{
    CFakeFilter filter(9, Reference(100, 200), 0);
    m_filters.filters = {&filter};
    CDataSource source(4, 9);
    source.GetProperty("Name").SetString("Value", "stored", "");
    source.SetIdList({1, 2}, 0);
    // Takes the saved source apart. It begins with the sheet, the owner's reference and the
    // filter's reference, each as one block.
    QDataStream in(source.Save());
    QByteArray sheet, owner, filterReference;
    in >> sheet >> owner >> filterReference;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << WithLastPropertyCorrupt(sheet) << owner << filterReference;
    QByteArray rest = source.Save();
    // Each of the three blocks takes four bytes of length plus its content, and what remains is
    // the data of the id lists. The owner's reference is empty here, as no item is installed, but
    // its length still counts.
    rest.remove(0, int(4 + sheet.size() + 4 + owner.size() + 4 + filterReference.size()));
    bytes.append(rest);

    CDataSource target(5, 6);
    target.SetIdList({8}, 0);
    const QByteArray before = target.Save();
    // The filter is known and everything after the sheet is intact, so only the damaged property
    // can make this fail. The ids must not have been replaced by then.
    QVERIFY(!target.Load(bytes, 1.0));
    QCOMPARE(target.GetDataFilterId(), Q_INT64_C(6));
    QCOMPARE(target.Save(), before);
}

void TestDataProperty::dataSourceForwardsToOwner()
{
    CFakeItem item(4, Reference(1, 2));
    m_items.items = {&item};
    CDataSource other(4, 9);
    CDataSource source(4, 9);
    // Both sources have the same ids, so index 1 in the calls shows that the item told them apart
    // by address.
    item.sources = {&other, &source};
    source.OnPropertyButtonClicked("Color");
    source.OnPropertyParameterChanged("Color", "Value");
    CDataSource stranger(4, 9); // not among the item's sources
    // The owner with id 4 exists but does not list this source, so the click is not passed on.
    stranger.OnPropertyButtonClicked("Name");
    CDataSource ownerless(77, 9);
    // No item has the id 77, so the change goes nowhere. Only the two calls made through the
    // listed source may be recorded.
    ownerless.OnPropertyParameterChanged("Name", "Value");
    QCOMPARE(item.calls, QStringList({"button 1 Color", "changed 1 Color Value"}));
}

QTEST_GUILESS_MAIN(TestDataProperty)
#include "tst_dataproperty.moc"
