// The advisor maps as their files hold them: a map file the workspace lists
// (relative to the workspace), a map folder relative to the map file, script
// paths resolved below it, and the mapped-script rule on the result.
#include "WSScriptMaps.h"

#include "VantroMgr.h"
#include "WSWorkspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class MapFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("maps"))));
        // The map "Experts" with map item "Samples" mapping "scripts" beside the map file.
        std::unique_ptr<VantroMgr> map(VantroMgr::Factory(m_dir.filePath(QStringLiteral("maps/Experts.Vdeskpye")),
                                                          VantroMgr::ModeCreateKind, VantroMgr::KindSingleFile, 0));
        ASSERT_TRUE(map);
        DovraField root = map->GetRoot();
        root.r_Attr().DeclareItem(QStringLiteral("$WSAdvisors"));
        DovraField item = root.DeclareItem(QStringLiteral("Samples"));
        item.r_Attr().DeclareItem(QStringLiteral("$EAMap"));
        item.r_Attr().DeclareItem(QStringLiteral("$Folder"));
        item.r_data() = QStringLiteral("scripts");
        ASSERT_TRUE(map->Save());
        Write(m_dir.filePath(QStringLiteral("maps/scripts/sel.pys")), "x = 1\n");
        m_ws.reset(VantroMgr::Factory(m_dir.filePath(QStringLiteral("Work.Vdeskws")), VantroMgr::ModeCreateKind,
                                      VantroMgr::KindSingleFile, 0));
        ASSERT_TRUE(m_ws);
        ASSERT_TRUE(m_ws->Save());
        m_ws->GetRoot().r_Attr().DeclareItem(WSKey::WSAdvisor).DeclareItem(QStringLiteral("WSA")).r_data() =
            QStringLiteral("maps/Experts.Vdeskpye");
    }

    QTemporaryDir m_dir;
    std::unique_ptr<VantroMgr> m_ws;
    WSAdvisorMapFiles m_maps{[this] { return m_ws.get(); }};
};

TEST_F(MapFiles, ResolvesScriptsBelowTheMappedFolderOfAListedMap)
{
    const QString scripts = QDir::cleanPath(m_dir.filePath(QStringLiteral("maps/scripts")));
    EXPECT_EQ(m_maps.MappedDirs(), QStringList{scripts});
    QString why;
    std::optional<WSMappedScript> s = m_maps.FindScript(QStringLiteral("Experts\\Samples\\sel.pys"), why);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->file, scripts + QStringLiteral("/sel.pys"));
    EXPECT_EQ(s->mappedDir, scripts);
    EXPECT_TRUE(WS_ScriptRefusal(*s, WSScriptUse::Scan).isEmpty());

    // A path leaving the folder resolves, and the rule refuses it.
    Write(m_dir.filePath(QStringLiteral("maps/out.pys")), "x = 2\n");
    s = m_maps.FindScript(QStringLiteral("Experts\\Samples\\..\\out.pys"), why);
    ASSERT_TRUE(s);
    EXPECT_TRUE(WS_ScriptRefusal(*s, WSScriptUse::Scan).contains(QStringLiteral("outside")));

    // A map item that does not exist names the path; an unknown map root says nothing.
    EXPECT_FALSE(m_maps.FindScript(QStringLiteral("Experts\\Other\\sel.pys"), why));
    EXPECT_EQ(why, QStringLiteral("Scanner path [Experts\\Other\\sel.pys] does not exist in Python Experts[Experts]"));
    EXPECT_FALSE(m_maps.FindScript(QStringLiteral("Nobody\\Samples\\sel.pys"), why));
    EXPECT_TRUE(why.isEmpty());
}

TEST_F(MapFiles, TheFileRuleLooksInEveryMappedFolder)
{
    WSAdvisorMaps* old = WS_SetAdvisorMaps(&m_maps);
    const QString scripts = QDir::cleanPath(m_dir.filePath(QStringLiteral("maps/scripts")));
    Write(scripts + QStringLiteral("/chart.pya"), "x = 1\n");
    Write(m_dir.filePath(QStringLiteral("loose.pya")), "x = 1\n");
    EXPECT_TRUE(WS_ScriptFileRefusal(scripts + QStringLiteral("/chart.pya"), WSScriptUse::Chart).isEmpty());
    EXPECT_TRUE(WS_ScriptFileRefusal(scripts + QStringLiteral("/sel.pys"), WSScriptUse::Chart).contains(QStringLiteral("not a chart script")));
    EXPECT_TRUE(WS_ScriptFileRefusal(m_dir.filePath(QStringLiteral("loose.pya")), WSScriptUse::Chart)
                    .contains(QStringLiteral("not inside a folder mapped")));
    WS_SetAdvisorMaps(old);
    EXPECT_TRUE(WS_ScriptFileRefusal(scripts + QStringLiteral("/chart.pya"), WSScriptUse::Chart)
                    .contains(QStringLiteral("not inside a folder mapped")));
}

} // namespace
