// A view's GL start-up on the recording GL functions: the state it sets, the
// driver checks and the fatal report; and the real process end in a child.

#include "core/prompt.h"
#include "core/services/preferences.h"
#include "view/recordinggl.h"
#include "view/shadermanager.h"
#include "view/shaderprogram.h"
#include "view/viewstartup.h"

#include <QProcess>
#include <QtTest>

#include <memory>

namespace
{
// The macro must expand to a string literal, as it is joined to the rest of the path at compile
// time. The program at this path is started by realExitEndsWithCodeOne.
const QString kProbe = QStringLiteral(VORNA_BINARY_DIR "/tests/view/vorna_view_startup_probe");

// Catches the fatal report's output and process end while it lives.
class CCapturedExit
{
public:
    // Puts two functions in place of the real output and process end, and keeps the previous pair.
    // Both capture this, so the object must stay where it is until the destructor has put the old
    // pair back.
    CCapturedExit()
    {
        m_previous = ViewStartup::InstallExit({[this](const QByteArray &text) { written += text; },
                                               [this](int code) { exitCode = code; }});
    }
    // Instances may be nested, as in batchRunLogsTheMessage. Each puts back what it found, so they
    // must end in reverse order, which scopes see to.
    ~CCapturedExit() { ViewStartup::InstallExit(m_previous); }

    QByteArray written;
    // -1 means that no process end was asked for.
    int exitCode = -1;

private:
    SViewStartupExit m_previous;
};

// Answers prompts from a script and keeps a transcript while it lives. The service is declared
// before m_previous, so it is fully constructed by the time it is installed.
class CInstalledPrompts
{
public:
    CInstalledPrompts() : m_previous(Prompt::Install(&service)) {}
    ~CInstalledPrompts() { Prompt::Install(m_previous); }
    CScriptedPromptService service;

private:
    IPromptService *m_previous;
};

// The report is written as bytes, so the expected text is turned into Latin-1 bytes for
// comparison.
QByteArray SystemInfoOf(CRecordingGLFunctions &gl)
{
    return ViewStartup::SystemInfo(gl).toLatin1();
}
} // namespace

class TestViewStartup : public QObject
{
    Q_OBJECT

private slots:
    void successSetsFixedState();
    void compatibilityCallsSkippedWithoutProfile();
    void fatalFailures_data();
    void fatalFailures();
    void batchRunLogsTheMessage();
    void systemInfoLines();
    void realExitEndsWithCodeOne();
};

void TestViewStartup::successSetsFixedState()
{
    CPreferences preferences;
    // The line width 3.5 and point size 5 set here must turn up again as arguments of glLineWidth
    // and glPointSize.
    preferences.SetDouble(QStringLiteral("Display.LineThickness"), 3.5, 2.0);
    preferences.SetInt64(QStringLiteral("Display.PointSize"), 5, 8);
    preferences.ApplyDisplayPreferences();
    CRecordingGLFunctions gl;
    CCapturedExit exit;
    // GL never hands out 0 as a texture name, so 0 can mean that none was created.
    GLuint texture = 0;
    QCOMPARE(ViewStartup::Run(gl, *CShaderManager::Instance(), preferences, &texture), ViewStartup_Ok);

    QByteArrayList names;
    QVector<QVector<double>> numbers;
    // Names and arguments go into two lists with the same index, so numbers.at(6) belongs to the
    // seventh name, glLineWidth.
    for (const SGLCall &call : gl.Calls()) {
        names.append(call.name);
        numbers.append(call.numbers);
    }
    // The complete record in order: a call added, dropped or moved fails here. The two version
    // queries come before the fixed state, so a failed check can stop the start-up early.
    QCOMPARE(names, (QByteArrayList{"glClearColor", "glGetString", "glGetString", "glShadeModel", "glEnable",
                                    "glEnable", "glLineWidth", "glPointSize", "glEdgeFlag", "glGenTextures",
                                    "glActiveTexture", "glBindTexture", "glTexParameteri", "glTexParameteri",
                                    "glTexParameteri"}));
    QCOMPARE(numbers.at(0), (QVector<double>{0, 0, 0, 0}));
    QCOMPARE(numbers.at(1), QVector<double>{GL_VERSION});
    QCOMPARE(numbers.at(2), QVector<double>{GL_SHADING_LANGUAGE_VERSION});
    QCOMPARE(numbers.at(3), QVector<double>{GL_SMOOTH});
    // The record has two glEnable calls that the names alone cannot tell apart: depth test first,
    // then smooth points.
    QCOMPARE(numbers.at(4), QVector<double>{GL_DEPTH_TEST});
    QCOMPARE(numbers.at(5), QVector<double>{GL_POINT_SMOOTH});
    QCOMPARE(numbers.at(6), QVector<double>{3.5});
    QCOMPARE(numbers.at(7), QVector<double>{5});
    QCOMPARE(numbers.at(8), QVector<double>{GL_FALSE});
    QVERIFY(texture != 0);
    // The recorded arguments are the number of textures and the name handed out, which must be the
    // one the caller receives.
    QCOMPARE(numbers.at(9), (QVector<double>{1, double(texture)}));
    QCOMPARE(numbers.at(10), QVector<double>{GL_TEXTURE0});
    // Binding has to come before the parameters, as glTexParameteri acts on the texture bound to
    // the active unit.
    QCOMPARE(numbers.at(11), (QVector<double>{GL_TEXTURE_1D, double(texture)}));
    // GL's default minifying filter wants mipmaps, and a texture without them would count as
    // incomplete. Plain linear filtering needs none.
    QCOMPARE(numbers.at(12), (QVector<double>{GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR}));
    QCOMPARE(numbers.at(13), (QVector<double>{GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR}));
    // Clamping keeps coordinates at one end of the 1D texture from picking up colour from the
    // other end.
    QCOMPARE(numbers.at(14), (QVector<double>{GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE}));
    // A successful start-up neither writes anything nor asks for the process to end.
    QCOMPARE(exit.exitCode, -1);
    QVERIFY(exit.written.isEmpty());
}

void TestViewStartup::compatibilityCallsSkippedWithoutProfile()
{
    CRecordingGLFunctions gl;
    // glShadeModel and glEdgeFlag exist only with the compatibility functions. Without them the
    // start-up must leave out these two and still succeed, with both glEnable calls and the
    // texture in place.
    gl.SetCompatibilityFunctions(false);
    GLuint texture = 0;
    QCOMPARE(ViewStartup::Run(gl, *CShaderManager::Instance(), CPreferences(), &texture), ViewStartup_Ok);
    QCOMPARE(gl.CountOf("glShadeModel"), 0);
    QCOMPARE(gl.CountOf("glEdgeFlag"), 0);
    QCOMPARE(gl.CountOf("glEnable"), 2);
    QVERIFY(texture != 0);
}

void TestViewStartup::fatalFailures_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("shadingVersion");
    QTest::addColumn<bool>("unbuildableProgram");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QByteArray>("line");

    // No string and an empty string are separate rows, a null and an empty byte array, and both
    // must end in the same status. The space before the line end is part of the expected bytes.
    QTest::newRow("no version string") << QByteArray() << QByteArray("1.20") << false
                                       << int(ViewStartup_NoVersion) << "Invalid OpenGL Version"
                                       << QByteArray("Invalid OpenGL Version \n");
    QTest::newRow("empty version") << QByteArray("") << QByteArray("1.20") << false << int(ViewStartup_NoVersion)
                                   << "Invalid OpenGL Version" << QByteArray("Invalid OpenGL Version \n");
    // The box and the written line word this failure differently, so each has its own column.
    QTest::newRow("no shading version") << QByteArray("4.5") << QByteArray() << false
                                        << int(ViewStartup_NoShadingVersion) << "Invalid OpenGL Shader Version"
                                        << QByteArray("Invalid GLSL Version: \n");
    QTest::newRow("empty shading version") << QByteArray("4.5") << QByteArray("") << false
                                           << int(ViewStartup_NoShadingVersion) << "Invalid OpenGL Shader Version"
                                           << QByteArray("Invalid GLSL Version: \n");
    // Without a context no program compiles.
    QTest::newRow("program does not link") << QByteArray("4.5") << QByteArray("4.50") << true
                                           << int(ViewStartup_LinkFailed) << "Failed to link shaders"
                                           << QByteArray("Failed to link shaders\n");
}

void TestViewStartup::fatalFailures()
{
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, shadingVersion);
    QFETCH(bool, unbuildableProgram);
    QFETCH(int, status);
    QFETCH(QString, boxText);
    QFETCH(QByteArray, line);

    CRecordingGLFunctions gl;
    gl.SetString(GL_VERSION, version);
    gl.SetString(GL_SHADING_LANGUAGE_VERSION, shadingVersion);
    std::unique_ptr<CSurfaceShaderProgram> program;
    if (unbuildableProgram)
        program = std::make_unique<CSurfaceShaderProgram>();
    CInstalledPrompts prompts;
    CCapturedExit exit;
    GLuint texture = 0;

    // Prompts and exit are already captured, so the checks below show that Run only returns a
    // status: it creates no texture, sets no shade model and does not end the process. Reporting
    // is left to ReportFatal.
    const ViewStartup_e result = ViewStartup::Run(gl, *CShaderManager::Instance(), CPreferences(), &texture);
    QCOMPARE(int(result), status);
    QCOMPARE(texture, GLuint(0));
    QCOMPARE(gl.CountOf("glShadeModel"), 0);
    QCOMPARE(gl.CountOf("glGenTextures"), 0);
    QCOMPARE(exit.exitCode, -1);

    ViewStartup::ReportFatal(result, gl);
    // Exactly one question, so the failure is not reported twice.
    QCOMPARE(prompts.service.Transcript().size(), 1);
    const CScriptedPromptService::SAsked asked = prompts.service.Transcript().first();
    QCOMPARE(asked.kind, QStringLiteral("message"));
    QCOMPARE(asked.icon, PromptIcon_Critical);
    QCOMPARE(asked.title, QStringLiteral("Error!"));
    QCOMPARE(asked.text, boxText);
    // The system info itself has no line end, so the report adds one after it.
    QCOMPARE(exit.written, line + SystemInfoOf(gl) + '\n');
    // A start-up that cannot draw is a failure to the caller.
    QCOMPARE(exit.exitCode, 1);
}

void TestViewStartup::batchRunLogsTheMessage()
{
    // Without a service to ask (the batch road), the message is logged.
    CRecordingGLFunctions gl;
    CCapturedExit exit;
    // Has to be announced before the call. The test also fails if the warning never comes; the
    // pattern is tied to the start only, so more text may follow.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error!: Failed to link shaders")));
    ViewStartup::ReportFatal(ViewStartup_LinkFailed, gl);
    QCOMPARE(exit.exitCode, 1);

    // Success reports nothing.
    CCapturedExit quiet;
    // The second capture sits on top of the first, so anything this call wrote or ended would land
    // in quiet.
    ViewStartup::ReportFatal(ViewStartup_Ok, gl);
    QCOMPARE(quiet.exitCode, -1);
    QVERIFY(quiet.written.isEmpty());
}

void TestViewStartup::systemInfoLines()
{
    CRecordingGLFunctions gl;
    // Each field gets a text of its own, so two swapped fields would show up.
    gl.SetString(GL_VENDOR, "Vendor V");
    gl.SetString(GL_RENDERER, "Renderer R");
    gl.SetString(GL_VERSION, "9.9 Test");
    gl.SetString(GL_SHADING_LANGUAGE_VERSION, "9.90");
    gl.SetString(GL_EXTENSIONS, "GL_A GL_B");
    const QStringList lines = ViewStartup::SystemInfo(gl).split(QLatin1Char('\n'));
    QCOMPARE(lines, (QStringList{"System Info:", "OpenGL Vendor: Vendor V", "OpenGL Renderer: Renderer R",
                                 "OpenGL Version: 9.9 Test", "OpenGL Shader Version: 9.90",
                                 "Extensions: GL_A GL_B"}));
    // A driver that answers nothing leaves the fields empty.
    CRecordingGLFunctions silent;
    // The recorder has answers of its own, as start-ups that set no strings succeed, so all five
    // must be emptied one by one. Labels and their trailing spaces stay.
    for (const GLenum name : {GLenum(GL_VENDOR), GLenum(GL_RENDERER), GLenum(GL_VERSION),
                              GLenum(GL_SHADING_LANGUAGE_VERSION), GLenum(GL_EXTENSIONS)})
        silent.SetString(name, QByteArray());
    QCOMPARE(ViewStartup::SystemInfo(silent),
             QStringLiteral("System Info:\nOpenGL Vendor: \nOpenGL Renderer: \nOpenGL Version: \n"
                            "OpenGL Shader Version: \nExtensions: "));
}

// A real process end would take the test program with it, so it happens in a child process, judged
// by its exit code and output.
void TestViewStartup::realExitEndsWithCodeOne()
{
    QProcess probe;
    probe.start(kProbe, QStringList());
    QVERIFY2(probe.waitForStarted(), qPrintable(kProbe));
    QVERIFY(probe.waitForFinished(60000));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 1);
    const QByteArray out = probe.readAllStandardOutput();
    QVERIFY2(out.startsWith("Invalid GLSL Version: \nSystem Info:\nOpenGL Vendor: Recorder\n"), out.constData());
    // The last line with its line end must have arrived, so the output was flushed in full before
    // the process ended.
    QVERIFY2(out.endsWith("Extensions: GL_ARB_vertex_array_object\n"), out.constData());
    // The process ended where the report did.
    QVERIFY(!out.contains("returned"));
}

// A core application is enough: the GL calls are only recorded and the prompts are scripted, so no
// display is needed.
QTEST_GUILESS_MAIN(TestViewStartup)
#include "tst_viewstartup.moc"
