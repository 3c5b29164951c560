#include "ShellFixture.h"
#include "CVantroOHLCvView.h"
#include "PStoreSample.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "WSAdvisorSample.h"
#include "WSSample.h"
#include "ZQStoreSample.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTabBar>
#include <QToolButton>

namespace {
// The browser engine runs as root here only without its sandbox, and needs
// shared contexts set before the application exists (static initialisation).
const bool g_webEngineReady = [] {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();
} // namespace

namespace ShellTest {

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteSample(const QString& path)
{
    ASSERT_TRUE(WS_WriteSample(path));
    WriteSampleStore(path);
}

QString ShippedSample()
{
    return QStringLiteral(VANTRO_SOURCE_DIR "/Samples/Sample.Vdeskws");
}

void CopySample(const QString& path)
{
    ASSERT_TRUE(QFile::copy(ShippedSample(), path));
    WriteSampleStore(path);
}

void WriteSampleStore(const QString& workspacePath)
{
    ZQStoreSampleShape shape;
    shape.minYears = shape.maxYears = shape.firstChartYears = 1;
    ASSERT_TRUE(ZQStore_WriteSample(workspacePath, shape, true));
    ASSERT_TRUE(PStore_WriteSample(workspacePath, true));
    ASSERT_TRUE(WS_WriteAdvisorSample(workspacePath, true));
}

QString SampleStoreFolder(const QString& workspacePath)
{
    return QFileInfo(workspacePath).absoluteDir().filePath(QStringLiteral("SampleStore"));
}

QMap<QString, QByteArray> FolderBytes(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), Bytes(path));
    }
    return files;
}

QTabBar* ExplorerTabs(CMainFrame* frame)
{
    for (QTabBar* bar : frame->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabToolTip(i) == frame->WorkspaceWnd()->windowTitle() && bar->isVisible())
                return bar;
    return nullptr;
}

void ShellFixture::SetUp()
{
    ASSERT_TRUE(g_webEngineReady);
    QSettings().clear();
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("bin"));
    capture = std::make_unique<QelpeventCapture>();
    promptScope = std::make_unique<VantroPromptScope>(prompt);
}

void ShellFixture::TearDown()
{
    if (app) {
        app->ExitInstance();
        app.reset();
    }
    promptScope.reset();
    capture.reset();
    EXPECT_TRUE(prompt.Problems().isEmpty()) << prompt.Problems().join('\n').toStdString();
    QSettings().clear();
}

void ShellFixture::Start(const QStringList& arguments)
{
    app = std::make_unique<CVantrodeskApp>();
    app->SetProgramDir(m_dir.filePath("bin"));
    ASSERT_TRUE(app->InitInstance(QStringList{QStringLiteral("Vantrodesk")} + arguments));
    Pump();
}

void ShellFixture::Pump(int ms)
{
    VantroTest::PumpUntil([] { return false; }, ms);
}

void ShellFixture::AttachStores(const std::vector<StoreToAttach>& stores)
{
    for (const StoreToAttach& a : stores) {
        const QString path = Path(QString::fromLatin1(a.file));
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeCreate));
        ASSERT_TRUE(mgr);
        mgr->GetRoot().r_Attr().DeclareItem(QString::fromLatin1(a.marker));
        ASSERT_TRUE(mgr->Save());
        mgr.reset();
        prompt.AnswerFile(path);
        app->MainFrame()->OnCommand(a.command);
        Pump();
    }
}

bool ShellFixture::Exit()
{
    const bool left = app->OnAppExit();
    Pump();
    return left;
}

QToolButton* ShellFixture::RibbonButton(int id) const
{
    QAction* action = app->MainFrame()->Action(id);
    QToolButton* found = nullptr;
    for (QToolButton* b : app->MainFrame()->findChildren<QToolButton*>())
        if (b->defaultAction() == action && (!found || (b->isVisible() && !found->isVisible())))
            found = b;
    return found;
}

CVantroOHLCvView* ShellFixture::PriceWindow() const
{
    for (QMdiSubWindow* sub : app->MainFrame()->MdiArea()->subWindowList())
        if (auto* view = qobject_cast<CVantroOHLCvView*>(sub->widget()))
            return view;
    return nullptr;
}

QStringList ShellFixture::ErrorMessages() const
{
    QStringList messages;
    for (const Qelpevent& e : capture->Events())
        messages << e.GetMessage();
    return messages;
}

} // namespace ShellTest
