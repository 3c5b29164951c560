// The frame's attachment panes in the running program, on the portfolio kind
// the program registers: commands follow the workspace, Attach docks a pane
// beside the Workspace Explorer, close and reopen restore it, Release drops it.
#include "MdiTitles.h"
#include "CWSExplorerView.h"
#include "ShellFixture.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSPaneFrame.h"

#include <QAction>
#include <QSet>
#include <QTabBar>
#include <QFile>

using namespace ShellTest;

namespace {
QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class AttachmentPanes : public ShellFixture
{
protected:
    QString MakeFolio(const QString& name)
    {
        const QString path = Path(name);
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeCreate));
        EXPECT_TRUE(mgr);
        mgr->GetRoot().r_Attr().DeclareItem(QStringLiteral("$WSFolio"));
        EXPECT_TRUE(mgr->Save());
        return path;
    }
    QList<CWSExplorerView*> Folios() const
    {
        QList<CWSExplorerView*> out;
        for (CWSExplorerView* p : app->MainFrame()->Panes()->Panes(QStringLiteral("WSFolio")))
            if (p)
                out.append(p);
        return out;
    }
};
} // namespace

TEST_F(AttachmentPanes, AttachCloseReopenAndRelease)
{
    Start();
    CMainFrame* frame = app->MainFrame();
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->Action(ID_FILE_OPEN_PORTFOLIO)->isEnabled());
    EXPECT_FALSE(frame->Action(ID_FILE_NEW_PORTFOLIO)->isEnabled());

    const QString wsPath = Path(QStringLiteral("Desk.Vdeskws"));
    prompt.AnswerFile(wsPath);
    app->OnFileNewWorkspace();
    Pump();
    frame->UpdateCommandUI();
    EXPECT_TRUE(frame->Action(ID_FILE_OPEN_PORTFOLIO)->isEnabled());

    const QString folio = MakeFolio(QStringLiteral("Book.Vdeskpfo"));
    const QByteArray before = FileBytes(folio);
    prompt.AnswerFile(folio);
    EXPECT_TRUE(frame->OnCommand(ID_FILE_OPEN_PORTFOLIO));
    ASSERT_EQ(Folios().size(), 1);
    EXPECT_EQ(Folios()[0]->objectName(), QStringLiteral("WSF1"));
    EXPECT_EQ(Folios()[0]->windowTitle(), QStringLiteral("Portfolio Attachment - Book"));
    EXPECT_TRUE(frame->tabifiedDockWidgets(frame->WorkspaceWnd()).contains(Folios()[0]));
    app->OnFileSaveWorkspace();

    app->OnFileCloseWorkspace();
    EXPECT_TRUE(Folios().isEmpty());
    EXPECT_EQ(FileBytes(folio), before);   // unchanged: not written

    EXPECT_EQ(app->OpenWorkspace(wsPath), 0);
    Pump();
    ASSERT_EQ(Folios().size(), 1);
    ASSERT_NE(Folios()[0]->GetVantroMgr(), nullptr);
    EXPECT_EQ(Folios()[0]->GetVantroMgr()->GetFilename(), folio);

    prompt.AnswerMessage(IDYES);
    Folios()[0]->OnRelease();
    EXPECT_SOON_TRUE(Folios().isEmpty());
    EXPECT_FALSE(app->m_pWorkspaceMgr->GetRoot().r_Attr().SelectItem(QStringLiteral("WSFolio")).GetCount() > 0);
    EXPECT_EQ(FileBytes(folio), before);
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

namespace {

// Fewest characters of a name a tab keeps before its ellipsis (the stated minimum).
constexpr int kMinShown = 6;

QString Unliteral(QString text)
{
    return text.replace(QStringLiteral("&&"), QStringLiteral("&"));
}
} // namespace

// With the sample's stores and five more attachment panes stacked with the Workspace
// Explorer, every tab names its pane readably: the store's name in full, or its first
// characters (never fewer than kMinShown) and an ellipsis, with room for that text, an
// icon, and the pane's whole caption as tooltip; the Explorer's tab comes first and
// is in view, and so is every other tab, in a tall window and in a low one.
TEST_F(AttachmentPanes, ManyPanesKeepReadableTabs)
{
    const QString wsPath = Path(QStringLiteral("Sample.Vdeskws"));
    CopySample(wsPath);
    Start({wsPath});
    CMainFrame* frame = app->MainFrame();
    frame->resize(1280, 1000);
    frame->show();
    Pump();
    AttachStores({
        {ID_FILE_OPEN_PORTFOLIO, "Household Portfolio.Vdeskpfo", "$WSFolio"},
        {ID_FILE_OPEN_PORTFOLIO, "Superannuation Fund.Vdeskpfo", "$WSFolio"},
        {ID_FILE_OPEN_WSMODEL, "Strategy Models 2026.Vdeskmdl", "$WSModel"},
        {ID_FILE_OPEN_WSMODEL, "Backtests.Vdeskmdl", "$WSModel"},
        {ID_FILE_OPEN_PORTFOLIO, "Overflow.Vdeskpfo", "$WSFolio"},   // over the limit: refused
    });
    capture->Clear();

    QStringList captions;   // the left side's attachment panes
    for (CWSExplorerView* pane : frame->Panes()->AllPanes())
        if (frame->dockWidgetArea(pane) == Qt::LeftDockWidgetArea)
            captions << pane->windowTitle();
    ASSERT_GE(captions.size(), 6) << qPrintable(captions.join(u'\n'));

    for (const QSize size : {QSize(1280, 1000), QSize(1100, 940)}) {
        SCOPED_TRACE(QStringLiteral("window %1x%2").arg(size.width()).arg(size.height()).toStdString());
        frame->resize(size);
        Pump();
        frame->grab();   // paints the tab bars
        Pump();
        QTabBar* bar = ExplorerTabs(frame);
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->count(), captions.size() + 1);
        EXPECT_EQ(bar->tabToolTip(0), QStringLiteral("Workspace Explorer")) << "the Explorer's tab comes first";
        const bool vertical = bar->shape() == QTabBar::RoundedWest || bar->shape() == QTabBar::RoundedEast;
        const QFontMetrics fm = bar->fontMetrics();
        int elided = 0;
        QStringList tooltips;
        for (int i = 0; i < bar->count(); ++i) {
            const QString caption = bar->tabToolTip(i);
            const QString text = Unliteral(MdiTitles_DockTabShown(bar, i));
            SCOPED_TRACE(caption.toStdString() + " shown as " + text.toStdString());
            tooltips << caption;
            // The name a reader looks for: the store's, after the kind's words.
            const QString name = caption.contains(QStringLiteral(" - ")) ? caption.section(QStringLiteral(" - "), -1) : caption;
            if (text != name) {
                ++elided;
                ASSERT_TRUE(text.endsWith(QChar(0x2026)));
                const QString kept = text.chopped(1);
                EXPECT_GE(kept.size(), std::min<qsizetype>(kMinShown, name.size()));
                EXPECT_TRUE(name.startsWith(kept));
            }
            const QRect r = bar->tabRect(i);
            EXPECT_TRUE(bar->rect().contains(r)) << "tab in view: " << r.y() << "+" << r.height() << " of " << bar->height();
            EXPECT_GE(vertical ? r.height() : r.width(), fm.horizontalAdvance(text) + bar->iconSize().width())
                << "room for the text and the icon";
            EXPECT_FALSE(bar->tabIcon(i).isNull());
        }
        tooltips.removeFirst();
        EXPECT_EQ(QSet<QString>(tooltips.begin(), tooltips.end()), QSet<QString>(captions.begin(), captions.end()))
            << "every pane's whole caption as its tab's tooltip";
        if (size.height() < 960)
            EXPECT_GT(elided, 0) << "a low window elides the longest names";
    }
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}
