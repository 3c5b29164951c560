#pragma once
// A frame side without the program: a main window with a Workspace Explorer
// dock, the hub "MFC", a workspace store in a temporary folder, a scripted
// prompt, captured error events and three fake pane kinds (limits 8, 2, 1).
#include "CWSExplorerView.h"
#include "DovrauiPrompt.h"
#include "HubSettled.h"
#include "Qelpevent.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "Vantrohub.h"
#include "WSPaneFrame.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace PaneTest {

// A pane of a single-file store kind; its validity can be forced false.
class FakePane : public CWSExplorerView
{
    QELP_DECLARE_MSGMAP()
public:
    FakePane() { ++s_live; }
    ~FakePane() override { --s_live; }
    void RefreshView() override { BindTreeToRoot(); }
    bool IsStoreValid() const override { return m_valid && CWSExplorerView::IsStoreValid(); }
    void SetValid(bool valid) { m_valid = valid; }

    static int s_live;   // panes alive now

private:
    bool m_valid = true;
};

// A folder kind: the store is "<folder>/Root.fake" and New makes the folder.
class FakeFolderPane : public FakePane
{
public:
    QString StorePath() const override;
    void NewStoreMgr(const QString& path) override;
    void OpenStoreMgr(const QString& path) override;
};

inline const QString kStore = QStringLiteral("FakeStore");     // limit 8, "PDS%1", 221..228
inline const QString kFolio = QStringLiteral("FakeFolio");     // limit 2
inline const QString kMap = QStringLiteral("FakeMap");         // limit 1
inline const QString kFolder = QStringLiteral("FakeFolder");   // folder chooser, limit 8
inline constexpr UINT kStoreDrop = WM_APP + 901;

// The registration of a fake kind (commands 61000 + 10 * n, drop WM_APP + 901 + n).
WSPaneKind FakeKind(const QString& listItem, int limit, int firstId, const QString& caption, int n);

// The registry of pane kinds as it was when made, put back when destroyed: kinds
// registered since go, and the ones there (a library's own, registered as it loaded for
// the whole process) come back as they were, although a test registered them again or
// removed them.
class PaneKindsKept
{
public:
    PaneKindsKept();
    ~PaneKindsKept();
    PaneKindsKept(const PaneKindsKept&) = delete;
    PaneKindsKept& operator=(const PaneKindsKept&) = delete;

private:
    QList<WSPaneKind> m_kinds;
};

// Registers the fake kinds; a test may register the real kinds of its library too, and
// TearDown leaves the registry as SetUp found it.
class PaneFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // A store file of the fake kind with that root name (default: file base name).
    QString MakeStore(const QString& name, const QString& rootName = QString());
    void AddEntry(const QString& kind, const QString& path);
    QStringList Entries(const QString& kind) const;
    QList<CWSExplorerView*> PanesOf(const QString& kind) const;
    QStringList ErrorMessages() const;
    // Lets what was posted run (the hub's traffic, the frame's messages, what they
    // posted in turn); no fixed time, so a check that something did not happen follows
    // the program's chance to do it.
    void Pump();

    QTemporaryDir m_dir;
    VantroMgr* ws = nullptr;
    QMainWindow* frame = nullptr;
    QDockWidget* explorer = nullptr;
    std::unique_ptr<QelpeerHub> hub;
    WSPaneFrame* panes = nullptr;
    VantroScriptedPrompt prompt;
    std::unique_ptr<VantroPromptScope> promptScope;
    std::unique_ptr<QelpeventCapture> capture;
    std::unique_ptr<PaneKindsKept> kindsKept;
};

// Everything posted has run: the hub's traffic, what it posted (a store's change
// announcements, from which the panes publish) and the traffic that made in turn.
inline bool Settled()
{
    return VantroTest::HubSettled();
}

} // namespace PaneTest
