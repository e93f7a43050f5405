// A drawable's legacy display lists on a real context: they are deleted
// when the drawable goes, from the event loop with no context current.

#include "doubles/testdrawable.h"
#include "../view/gltestsupport.h"

#include <QPointer>

namespace
{
constexpr GLenum kGLDisplayListsCompile = 0x1300;
using GenListsFunction = GLuint(QOPENGLF_APIENTRYP)(GLsizei);
using NewListFunction = void(QOPENGLF_APIENTRYP)(GLuint, GLenum);
using EndListFunction = void(QOPENGLF_APIENTRYP)();
using IsListFunction = GLboolean(QOPENGLF_APIENTRYP)(GLuint);

template <typename Function>
Function Resolve(QOpenGLContext &context, const char *name)
{
    return reinterpret_cast<Function>(context.getProcAddress(name));
}
} // namespace

class TestGLDisplayLists : public QObject
{
    Q_OBJECT

private slots:
    void listsAreDeletedWithTheirContextCurrent();
};

void TestGLDisplayLists::listsAreDeletedWithTheirContextCurrent()
{
    CGLTestTarget target;
    QVERIFY(target.Create(QSize(8, 8)));
    const auto genLists = Resolve<GenListsFunction>(target.Context(), "glGenLists");
    const auto newList = Resolve<NewListFunction>(target.Context(), "glNewList");
    const auto endList = Resolve<EndListFunction>(target.Context(), "glEndList");
    const auto isList = Resolve<IsListFunction>(target.Context(), "glIsList");
    if (!genLists || !newList || !endList || !isList)
        QSKIP("The context has no display lists.");

    // A kind compiles its lists while it draws, with the view's context
    // current.
    const GLuint list = genLists(1);
    newList(list, kGLDisplayListsCompile);
    endList();
    QVERIFY(isList(list));
    auto *drawable = new CTestDrawable;
    drawable->HoldDisplayList(CDrawable::DisplayList_Shaded, list);
    QPointer<QObject> alive(drawable);

    target.Context().doneCurrent();
    QVERIFY(!QOpenGLContext::currentContext());
    drawable->Dispose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!alive);

    QVERIFY(target.MakeCurrent());
    QVERIFY(!isList(list));
}

VORNA_GL_TEST_MAIN(TestGLDisplayLists)
#include "tst_gl_displaylists.moc"
