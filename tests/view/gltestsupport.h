#pragma once
// What the GL tests share: an application set up as the program sets it up
// for its views, an off-screen target to draw into and pixel checks.

#include "view/surfaceformat.h"

#include <QApplication>
#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QProcessEnvironment>
#include <QtTest>

#include <cstdlib>
#include <dlfcn.h>
#include <memory>

// Mesa unloads its driver before the leak check runs at exit, which leaves
// the driver's allocations without a module name to suppress; keeping it
// loaded lets the suppressions apply.
inline void KeepGLDriverLoaded()
{
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
}

// The environment of a child program that draws on the X display: this
// one's, without the off-screen platform, and with the driver preloaded for
// the same reason.
inline QProcessEnvironment GLChildEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const QString driver = QStringLiteral("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so");
    if (QFileInfo::exists(driver)) {
        env.insert(QStringLiteral("LD_PRELOAD"), driver);
        QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        asan += (asan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("verify_asan_link_order=0");
        env.insert(QStringLiteral("ASAN_OPTIONS"), asan);
    }
    return env;
}

// Shared contexts and the views' default format, set before the application
// exists as the program's entry does.
#define VORNA_GL_TEST_MAIN(TestClass)                                                                              \
    VORNA_TEST_ENTRY([](int argc, char **argv) -> int {                                                           \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);                                          \
        QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL, true);                                             \
        QSurfaceFormat::setDefaultFormat(ViewSurfaceFormat());                                                     \
        KeepGLDriverLoaded();                                                                                      \
        QApplication application(argc, argv);                                                                      \
        TestClass test;                                                                                            \
        return QTest::qExec(&test, argc, argv);                                                                    \
    });

// A context of the default format, current on an off-screen surface, drawing
// into a frame buffer of a given size.
class CGLTestTarget
{
public:
    bool Create(const QSize &size)
    {
        m_context.setFormat(QSurfaceFormat::defaultFormat());
        m_context.setShareContext(QOpenGLContext::globalShareContext());
        if (!m_context.create())
            return false;
        m_surface.setFormat(m_context.format());
        m_surface.create();
        if (!m_context.makeCurrent(&m_surface))
            return false;
        m_frameBuffer = std::make_unique<QOpenGLFramebufferObject>(size, QOpenGLFramebufferObject::Depth);
        if (!m_frameBuffer->isValid() || !m_frameBuffer->bind())
            return false;
        // The viewport starts as the surface's size, not the buffer's.
        m_context.functions()->glViewport(0, 0, size.width(), size.height());
        return true;
    }

    QOpenGLContext &Context() { return m_context; }
    bool MakeCurrent() { return m_context.makeCurrent(&m_surface); }
    QSize Size() const { return m_frameBuffer->size(); }
    // What was drawn, top row first.
    QImage Grab() { return m_frameBuffer->toImage(); }

private:
    QOpenGLContext m_context;
    QOffscreenSurface m_surface;
    std::unique_ptr<QOpenGLFramebufferObject> m_frameBuffer;
};

// True when every channel of the pixel at (x, y) is within tolerance of
// expected; says what was found otherwise.
inline bool PixelIs(const QImage &image, int x, int y, const QColor &expected, int tolerance = 2)
{
    const QColor found = image.pixelColor(x, y);
    const bool near = std::abs(found.red() - expected.red()) <= tolerance &&
                      std::abs(found.green() - expected.green()) <= tolerance &&
                      std::abs(found.blue() - expected.blue()) <= tolerance;
    if (!near)
        qWarning("pixel (%d, %d) is (%d, %d, %d), expected (%d, %d, %d)", x, y, found.red(), found.green(),
                 found.blue(), expected.red(), expected.green(), expected.blue());
    return near;
}
