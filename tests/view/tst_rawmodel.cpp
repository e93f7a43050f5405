// Vertex arrays on the recording GL functions: buffer slots, uploads, draws
// and who deletes what.

#include "view/rawmodel.h"
#include "view/recordinggl.h"

#include <QtTest>

#include <type_traits>

// Drives raw models against a recorder in place of a driver and compares the logged call names and
// arguments with the expected ones. A model keeps one list of buffer names: index sets sit at the
// front, the attribute at location n sits in slot 5 + n, and name 1 marks a slot without a buffer
// of its own. Uploads fill that list, the draws read it, and a release or a move empties it. Where
// a test clears the log after its setup, the log helpers see the later calls alone.
static_assert(!std::is_copy_constructible<CSurfaceRawModel>::value, "two copies would delete the same buffers");
static_assert(!std::is_copy_assignable<CSurfaceRawModel>::value, "two copies would delete the same buffers");
// With copying deleted, a growing std::vector has no copy to fall back on, so a move that throws
// would leave the elements half moved.
static_assert(std::is_nothrow_move_constructible<CSurfaceRawModel>::value, "models move into containers");

namespace
{
// Four corners of a unit square, three floats each, 48 bytes in total. Stride times count of an
// upload must stay within that, as 12 * 4 and 24 * 2 do.
const float kPositions[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};

QVector<double> Numbers(const SGLCall &call)
{
    return call.numbers;
}

QByteArrayList RawModelNames(const CRecordingGLFunctions &gl)
{
    QByteArrayList names;
    for (const SGLCall &call : gl.Calls())
        names.append(call.name);
    return names;
}

// The names the recorder handed out for buffers, in order.
QVector<GLuint> MadeBuffers(const CRecordingGLFunctions &gl)
{
    QVector<GLuint> names;
    // Number 0 of the call is the count, so the names start at 1. Calls dropped by ClearCalls are
    // not seen: after a clear, the first entry is the first buffer made since.
    for (const SGLCall &call : gl.CallsNamed("glGenBuffers"))
        for (int i = 1; i < call.numbers.size(); ++i)
            names.append(GLuint(call.numbers.at(i)));
    return names;
}

QVector<GLuint> DeletedBuffers(const CRecordingGLFunctions &gl)
{
    QVector<GLuint> names;
    for (const SGLCall &call : gl.CallsNamed("glDeleteBuffers"))
        for (int i = 1; i < call.numbers.size(); ++i)
            names.append(GLuint(call.numbers.at(i)));
    return names;
}
} // namespace

// Qt Test calls a slot once for each row of its _data slot. The tests share no members; the
// recorder is declared before the models that use it, because a model's destructor still calls
// into it.
class TestRawModel : public QObject
{
    Q_OBJECT

private slots:
    void attributeUploadPadsLowerSlots();
    void indexSetFillsPlaceholderSlot();
    void secondUploadReusesBuffer();
    void negativeLocationDoesNothing_data();
    void negativeLocationDoesNothing();
    void indexSetOutOfRangeDoesNothing();
    void bindEnablesAndReleaseDisables();
    void draws_data();
    void draws();
    void drawWithoutIndexBufferDrawsNothing();
    void releaseBuffersDeletesMadeOnes();
    void destructorDeletesBuffersAndArray();
    void unusedModelMakesNoCalls();
    void moveTransfersOwnership();
    void moveAssignmentDeletesOldBuffers();
};

// Location 6 lands in slot 11, so slots 0 to 10 have to be padded before the real buffer can be
// stored.
void TestRawModel::attributeUploadPadsLowerSlots()
{
    CRecordingGLFunctions gl;
    CSurfaceRawModel model(&gl);
    QVERIFY(model.NeedsCreate());
    model.UploadAttribute(6, 3, 12, 4, kPositions, GL_FLOAT, GL_STATIC_DRAW);

    QVERIFY(!model.NeedsCreate());
    const GLuint array = model.GetVertexArray();
    // value(0) gives 0 instead of asserting when no buffer was made, so that failure shows in the
    // comparisons below.
    const GLuint buffer = MadeBuffers(gl).value(0);
    QCOMPARE(model.GetBufferNames().size(), 12);
    QCOMPARE(model.GetBuffersMade().size(), 12);
    // The flags run parallel to the names and tell which slots the model has to delete. A name
    // alone would not do, since 1 could also be a real buffer.
    for (int slot = 0; slot <= 10; ++slot) {
        QCOMPARE(model.GetBufferNames().at(slot), GLuint(1));
        QVERIFY(!model.GetBuffersMade().at(slot));
    }
    QCOMPARE(model.GetBufferNames().at(11), buffer);
    QVERIFY(model.GetBuffersMade().at(11));
    QCOMPARE(model.GetAttributeIndices(), QVector<int>{6});

    // glVertexAttribPointer stores the current GL_ARRAY_BUFFER in the bound vertex array, so both
    // binds have to come before it. That buffer can be unbound before the vertex array because the
    // binding itself is not part of the array's state.
    QCOMPARE(RawModelNames(gl), (QByteArrayList{"glGenVertexArrays", "glBindVertexArray", "glGenBuffers", "glBindBuffer",
                                        "glBufferData", "glVertexAttribPointer", "glBindBuffer",
                                        "glBindVertexArray"}));
    const QVector<SGLCall> &calls = gl.Calls();
    QCOMPARE(Numbers(calls.at(1)), QVector<double>{double(array)});
    QCOMPARE(Numbers(calls.at(3)), (QVector<double>{GL_ARRAY_BUFFER, double(buffer)}));
    // Stride 12 times 4 vertices gives 48 bytes.
    QCOMPARE(Numbers(calls.at(4)), (QVector<double>{GL_ARRAY_BUFFER, 48, GL_STATIC_DRAW}));
    QCOMPARE(Numbers(calls.at(5)), (QVector<double>{6, 3, GL_FLOAT, GL_FALSE, 12, 0}));
    QCOMPARE(Numbers(calls.at(6)), (QVector<double>{GL_ARRAY_BUFFER, 0}));
    QCOMPARE(Numbers(calls.at(7)), QVector<double>{0});
}

// The attribute upload has already padded slot 1. Index set 1 must replace that placeholder with a
// new buffer and set its flag, without growing the list or touching slot 0.
void TestRawModel::indexSetFillsPlaceholderSlot()
{
    CRecordingGLFunctions gl;
    CSurfaceRawModel model(&gl);
    // Three doubles make a stride of 24, and two vertices then cover exactly the 48 bytes of
    // kPositions.
    model.UploadAttribute(6, 3, 24, 2, kPositions, GL_DOUBLE, GL_STATIC_DRAW);
    gl.ClearCalls();
    model.UploadIndices({0, 1, 2}, 1);

    const GLuint buffer = MadeBuffers(gl).value(0);
    QVERIFY(buffer != 0 && buffer != 1);
    QCOMPARE(model.GetBufferNames().at(1), buffer);
    QVERIFY(model.GetBuffersMade().at(1));
    QVERIFY(!model.GetBuffersMade().at(0));
    QCOMPARE(model.GetBufferNames().size(), 12);
    // The element buffer is bound while the vertex array is, so the array
    // keeps it.
    QCOMPARE(RawModelNames(gl), (QByteArrayList{"glBindVertexArray", "glGenBuffers", "glBindBuffer", "glBufferData",
                                        "glBindVertexArray"}));
    QCOMPARE(Numbers(gl.Calls().at(0)), QVector<double>{double(model.GetVertexArray())});
    QCOMPARE(Numbers(gl.Calls().at(2)), (QVector<double>{GL_ELEMENT_ARRAY_BUFFER, double(buffer)}));
    // Three indices of four bytes each are 12 bytes.
    QCOMPARE(Numbers(gl.Calls().at(3)), (QVector<double>{GL_ELEMENT_ARRAY_BUFFER, 12, GL_STATIC_DRAW}));
    QCOMPARE(Numbers(gl.Calls().at(4)), QVector<double>{0});
    // Indices alone never add an attribute.
    QCOMPARE(model.GetAttributeIndices(), QVector<int>{6});
}

// An upload to a slot that has its buffer keeps the name and replaces the data, so repeated
// updates pile up no buffers.
void TestRawModel::secondUploadReusesBuffer()
{
    CRecordingGLFunctions gl;
    CRawModel model(&gl);
    model.UploadAttribute(0, 3, 12, 4, kPositions, GL_FLOAT, GL_STATIC_DRAW);
    model.UploadAttribute(0, 3, 12, 2, kPositions, GL_FLOAT, GL_DYNAMIC_DRAW);
    model.UploadIndices({0, 1}, 0);
    model.UploadIndices({0, 1, 2, 3}, 0);
    QCOMPARE(gl.CountOf("glGenBuffers"), 2);
    QCOMPARE(gl.CountOf("glGenVertexArrays"), 1);
    QCOMPARE(model.GetAttributeIndices(), QVector<int>{0});
    const QVector<SGLCall> data = gl.CallsNamed("glBufferData");
    QCOMPARE(data.size(), 4);
    // Entry 1 is the second attribute upload, 12 * 2 = 24 bytes with the new usage. Entry 3 is the
    // second index upload, 4 * 4 = 16 bytes.
    QCOMPARE(data.at(1).numbers, (QVector<double>{GL_ARRAY_BUFFER, 24, GL_DYNAMIC_DRAW}));
    QCOMPARE(data.at(3).numbers, (QVector<double>{GL_ELEMENT_ARRAY_BUFFER, 16, GL_STATIC_DRAW}));
    // Asking for a slot that is already filled returns its name and makes nothing, hence the same
    // count again.
    QCOMPARE(model.GetBuffer(5), model.GetBufferNames().at(5));
    QCOMPARE(gl.CountOf("glGenBuffers"), 2);
}

void TestRawModel::negativeLocationDoesNothing_data()
{
    QTest::addColumn<int>("location");
    // By 5 + location, -1 gives slot 4 and -3 gives slot 2. Both are valid positions in the list,
    // so checking the slot alone would let them through.
    QTest::newRow("-1") << -1;
    QTest::newRow("-3, which would land on an index set") << -3;
}

void TestRawModel::negativeLocationDoesNothing()
{
    QFETCH(int, location);
    CRecordingGLFunctions gl;
    CRawModel model(&gl);
    model.UploadAttribute(location, 3, 12, 4, kPositions, GL_FLOAT, GL_STATIC_DRAW);
    QCOMPARE(gl.Calls().size(), 0);
    QVERIFY(model.NeedsCreate());
    QVERIFY(model.GetBufferNames().isEmpty());
    QVERIFY(model.GetAttributeIndices().isEmpty());
}

// The surface model takes index sets 0 to 2. Slot 3 exists in the list, below the first attribute
// in slot 5, but is refused as an index set all the same.
void TestRawModel::indexSetOutOfRangeDoesNothing()
{
    CRecordingGLFunctions gl;
    CSurfaceRawModel model(&gl);
    model.UploadIndices({0, 1, 2}, 3);
    model.UploadIndices({0, 1, 2}, -1);
    QCOMPARE(gl.Calls().size(), 0);
    QVERIFY(model.GetBufferNames().isEmpty());
}

// Attributes are enabled in the order of their upload, here 2 and then 0. Release has to disable
// them before it binds array 0, since the enabled flags belong to the vertex array that is bound.
void TestRawModel::bindEnablesAndReleaseDisables()
{
    CRecordingGLFunctions gl;
    CRawModel model(&gl);
    model.UploadAttribute(2, 1, 4, 4, kPositions, GL_FLOAT, GL_STATIC_DRAW);
    model.UploadAttribute(0, 3, 12, 4, kPositions, GL_FLOAT, GL_STATIC_DRAW);
    gl.ClearCalls();
    model.Bind();
    QCOMPARE(RawModelNames(gl), (QByteArrayList{"glBindVertexArray", "glEnableVertexAttribArray",
                                        "glEnableVertexAttribArray"}));
    QCOMPARE(Numbers(gl.Calls().at(0)), QVector<double>{double(model.GetVertexArray())});
    QCOMPARE(Numbers(gl.Calls().at(1)), QVector<double>{2});
    QCOMPARE(Numbers(gl.Calls().at(2)), QVector<double>{0});
    gl.ClearCalls();
    model.Release();
    QCOMPARE(RawModelNames(gl), (QByteArrayList{"glDisableVertexAttribArray", "glDisableVertexAttribArray",
                                        "glBindVertexArray"}));
    QCOMPARE(Numbers(gl.Calls().at(2)), QVector<double>{0});

    // Binding a model with nothing uploaded makes its vertex array first.
    CRecordingGLFunctions fresh;
    CRawModel empty(&fresh);
    empty.Bind();
    QCOMPARE(RawModelNames(fresh), (QByteArrayList{"glGenVertexArrays", "glBindVertexArray"}));
    // Bind has just made the array, so a further request reports that nothing was created.
    QVERIFY(!empty.CreateVertexArray());
}

// The set column is the index set whose buffer and count the draw must use, and mode is the
// primitive that must reach glDrawElements.
void TestRawModel::draws_data()
{
    QTest::addColumn<int>("draw");
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("mode");

    QTest::newRow("elements use set 0") << 0 << 0 << int(GL_LINES);
    QTest::newRow("points of set 0") << 1 << 0 << int(GL_POINTS);
    QTest::newRow("points of the line strips") << 2 << 2 << int(GL_POINTS);
    QTest::newRow("triangles") << 3 << 1 << int(GL_TRIANGLES);
    QTest::newRow("line strips") << 4 << 2 << int(GL_LINE_STRIP);
}

// The three index sets share one vertex array, which remembers a single element buffer. A draw
// therefore binds the buffer of its own set first, whatever was uploaded last.
void TestRawModel::draws()
{
    QFETCH(int, draw);
    QFETCH(int, set);
    QFETCH(int, mode);
    CRecordingGLFunctions gl;
    CSurfaceRawModel model(&gl);
    // The counts differ so that a draw using another set's count fails. For triangles the call
    // must carry counts[1], which is 6.
    const int counts[3] = {4, 6, 5};
    for (int s = 0; s < 3; ++s) {
        model.UploadIndices(QVector<quint32>(counts[s], 0), s);
        model.SetIndexCount(s, counts[s]);
    }
    model.Bind();
    gl.ClearCalls();
    switch (draw) {
    case 0:
        model.DrawElements(GL_LINES);
        break;
    case 1:
        model.DrawPoints(0);
        break;
    case 2:
        model.DrawPoints(2);
        break;
    case 3:
        model.DrawTriangles();
        break;
    default:
        model.DrawLineStrips();
        break;
    }
    QCOMPARE(RawModelNames(gl), (QByteArrayList{"glBindBuffer", "glDrawElements"}));
    QCOMPARE(Numbers(gl.Calls().at(0)),
             (QVector<double>{GL_ELEMENT_ARRAY_BUFFER, double(model.GetBufferNames().at(set))}));
    QCOMPARE(Numbers(gl.Calls().at(1)), (QVector<double>{double(mode), double(counts[set]), GL_UNSIGNED_INT, 0}));

    gl.ClearCalls();
    model.SetVertexCount(9);
    model.DrawArrays(GL_TRIANGLE_STRIP);
    QCOMPARE(Numbers(gl.CallsNamed("glDrawArrays").value(0)), (QVector<double>{GL_TRIANGLE_STRIP, 0, 9}));
}

// The attribute in slot 5 leaves placeholders in slots 0 to 4. Sets 1 and 2 have a count of 3, so
// it is the missing buffer, not a zero count, that must stop their draws.
void TestRawModel::drawWithoutIndexBufferDrawsNothing()
{
    CRecordingGLFunctions gl;
    CSurfaceRawModel model(&gl);
    model.UploadAttribute(0, 3, 12, 4, kPositions, GL_FLOAT, GL_STATIC_DRAW);
    model.SetIndexCount(1, 3);
    model.SetIndexCount(2, 3);
    model.Bind();
    gl.ClearCalls();
    model.DrawTriangles();
    model.DrawLineStrips();
    model.DrawPoints(2);
    model.DrawElements(GL_TRIANGLES);
    QCOMPARE(gl.Calls().size(), 0);
}

// Location 3 takes slot 8 and index set 2 takes slot 2. Passing the placeholders between them to
// glDeleteBuffers would delete a buffer named 1 that the model did not make.
void TestRawModel::releaseBuffersDeletesMadeOnes()
{
    CRecordingGLFunctions gl;
    CSurfaceRawModel model(&gl);
    model.UploadAttribute(3, 3, 12, 4, kPositions, GL_FLOAT, GL_STATIC_DRAW);
    model.UploadIndices({0, 1, 2}, 2);
    model.SetVertexCount(4);
    model.ReleaseBuffers();
    // Both made buffers and none of the placeholders.
    QVector<GLuint> deleted = DeletedBuffers(gl);
    // The index buffer was made last but sits in the lower slot, so both lists are sorted and the
    // order of deletion stays open.
    std::sort(deleted.begin(), deleted.end());
    QVector<GLuint> made = MadeBuffers(gl);
    std::sort(made.begin(), made.end());
    QCOMPARE(deleted, made);
    QVERIFY(model.GetBufferNames().isEmpty());
    QVERIFY(model.GetBuffersMade().isEmpty());
    QVERIFY(model.GetAttributeIndices().isEmpty());
    QCOMPARE(model.GetVertexCount(), 0);
    // A draw after the release finds no element buffer.
    gl.ClearCalls();
    model.DrawLineStrips();
    QCOMPARE(gl.CountOf("glDrawElements"), 0);
    // The vertex array stays for the next upload.
    QVERIFY(!model.NeedsCreate());
}

void TestRawModel::destructorDeletesBuffersAndArray()
{
    CRecordingGLFunctions gl;
    GLuint array = 0;
    {
        CSurfaceRawModel model(&gl);
        model.UploadAttribute(0, 3, 12, 4, kPositions, GL_FLOAT, GL_STATIC_DRAW);
        model.UploadIndices({0, 1, 2}, 1);
        // Read while the model exists, to be compared later with the name that follows the count 1
        // in the delete call.
        array = model.GetVertexArray();
    }
    QCOMPARE(DeletedBuffers(gl).size(), 2);
    QCOMPARE(gl.CallsNamed("glDeleteVertexArrays").size(), 1);
    QCOMPARE(gl.CallsNamed("glDeleteVertexArrays").at(0).numbers, (QVector<double>{1, double(array)}));
}

// GL objects are made on first use, so a model that was never filled has nothing to delete,
// neither on release nor on destruction.
void TestRawModel::unusedModelMakesNoCalls()
{
    CRecordingGLFunctions gl;
    {
        CSurfaceRawModel model(&gl);
        model.ReleaseBuffers();
    }
    QCOMPARE(gl.Calls().size(), 0);
    // Without functions and without a context nothing is made or called.
    CSurfaceRawModel orphan;
    orphan.UploadIndices({0, 1}, 0);
    orphan.Bind();
    QVERIFY(orphan.NeedsCreate());
    QCOMPARE(orphan.GetBuffer(3), GLuint(0));
}

// Nested scopes keep the two destructors apart: target goes first and deletes two buffers and the
// array, then source goes and must leave the cleared log empty.
void TestRawModel::moveTransfersOwnership()
{
    CRecordingGLFunctions gl;
    {
        CSurfaceRawModel source(&gl);
        source.UploadAttribute(0, 3, 12, 4, kPositions, GL_FLOAT, GL_STATIC_DRAW);
        source.UploadIndices({0, 1, 2}, 1);
        source.SetIndexCount(1, 3);
        {
            CSurfaceRawModel target(std::move(source));
            QCOMPARE(target.GetAttributeIndices(), QVector<int>{0});
            QCOMPARE(target.GetIndexCount(1), 3);
            // The moved-from model must hold no names and no vertex array, or its destructor would
            // delete what target now owns.
            QVERIFY(source.GetBufferNames().isEmpty());
            QVERIFY(source.NeedsCreate());
            gl.ClearCalls();
            target.DrawTriangles();
            QCOMPARE(gl.CountOf("glDrawElements"), 1);
        }
        QCOMPARE(DeletedBuffers(gl).size(), 2);
        QCOMPARE(gl.CountOf("glDeleteVertexArrays"), 1);
        gl.ClearCalls();
    }
    // The moved-from model deletes nothing.
    QCOMPARE(gl.Calls().size(), 0);
}

// The assigned-to model already owns a buffer, which has to be deleted before its name is
// overwritten. The buffers sit in slot 5 for location 0 and slot 6 for location 1.
void TestRawModel::moveAssignmentDeletesOldBuffers()
{
    CRecordingGLFunctions gl;
    CRawModel first(&gl);
    first.UploadAttribute(0, 3, 12, 4, kPositions, GL_FLOAT, GL_STATIC_DRAW);
    const GLuint firstBuffer = first.GetBufferNames().at(5);
    CRawModel second(&gl);
    second.UploadAttribute(1, 3, 12, 4, kPositions, GL_FLOAT, GL_STATIC_DRAW);
    const GLuint secondBuffer = second.GetBufferNames().at(6);
    gl.ClearCalls();
    first = std::move(second);
    // One delete and no more: the buffer taken over from second has to survive.
    QCOMPARE(DeletedBuffers(gl), QVector<GLuint>{firstBuffer});
    QCOMPARE(first.GetBufferNames().at(6), secondBuffer);
    QCOMPARE(first.GetAttributeIndices(), QVector<int>{1});
}

// Runs on a QCoreApplication, so no window system is needed and no GL context is current, which
// the model without functions counts on.
QTEST_GUILESS_MAIN(TestRawModel)
#include "tst_rawmodel.moc"
