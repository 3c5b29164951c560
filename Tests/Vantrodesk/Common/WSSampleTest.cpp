// The shipped sample is exactly what the generator writes, and it holds what
// the program expects of a sample: a workspace, a chart tree, and one scan naming
// the sample advisor map's scan script (no other script anywhere).
#include "VantroMgr.h"
#include "WSAdvisorSample.h"
#include "WSSample.h"
#include "WSWorkspace.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kShipped = QStringLiteral(VANTRO_SOURCE_DIR "/Samples/Sample.Vdeskws");

} // namespace

TEST(WSSample, RegeneratingGivesTheShippedBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Sample.Vdeskws");
    ASSERT_TRUE(WS_WriteSample(path));
    const QByteArray shipped = Bytes(kShipped);
    ASSERT_FALSE(shipped.isEmpty());
    EXPECT_EQ(Bytes(path), shipped) << "run VantrodeskSampleGen Samples/Sample.Vdeskws after changing the generator";
}

TEST(WSSample, HoldsAWorkspaceOfChartsAndOneScanWithAMappedScript)
{
    std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(kShipped, VantroMgr::ModeOpen));
    ASSERT_TRUE(ws);
    EXPECT_TRUE(WS_IsWorkspace(ws.get()));
    EXPECT_FALSE(WS_ConfigText(ws.get(), WSKey::Description).isEmpty());
    int charts = 0, pfigures = 0, scans = 0, folders = 0;
    for (VantroRecurs r(ws->GetRoot()); !r.IsEoRecurs(); ++r) {
        DovraAttr attrs = r.r_item().r_Attr();
        charts += attrs.Exists(WSKey::Charts);
        pfigures += attrs.Exists(WSKey::PFigure);
        scans += attrs.Exists(WSKey::EAscan);
        folders += attrs.Exists(WSKey::Folder);
        if (r.r_item().GetName() == WSAdvisorSample::ScanNode) {
            EXPECT_TRUE(attrs.Exists(WSKey::EAscan));
            EXPECT_EQ(attrs.SelectItem(WSKey::DatasetFolder).r_data().c_wstr(), WSAdvisorSample::ScanFolder);
            EXPECT_EQ(attrs.SelectItem(WSKey::EAdvisorScan).r_data().c_wstr(),
                      "SampleAdvisors\\Sample scripts\\Mean20over50.pys");
            r.Push();
            continue;
        }
        for (const QString& script : {WSKey::EA1, WSKey::EAdvisorFile, WSKey::EAdvisorGlobal})
            EXPECT_FALSE(attrs.Exists(script) || r.r_item().Exists(script)) << Dovra_GetPath(r.r_item()).toStdString();
        if (attrs.Exists(WSKey::Charts)) {
            EXPECT_TRUE(attrs.SelectItem(WSKey::DataSetPath).r_data().c_wstr().startsWith("SampleStore\\"));
        }
        r.Push();
    }
    EXPECT_EQ(folders, 6);
    EXPECT_EQ(charts, 24);
    EXPECT_EQ(pfigures, 12);
    EXPECT_EQ(scans, 7);
    // Store entries are relative to the workspace's own folder.
    EXPECT_EQ(ws->GetRoot().r_Attr().SelectItem(WSKey::ZQStore).Child(0).r_data().c_wstr(), "SampleStore");
    const DovraField personal = ws->GetRoot().r_Attr().SelectItem(WSKey::ZAZezoz);
    ASSERT_EQ(personal.GetCount(), 1);
    EXPECT_EQ(personal.Child(0).GetName(), "PDS");
    EXPECT_EQ(personal.Child(0).r_data().c_wstr(), "SamplePDS.Vdeskpds");
    const DovraField maps = ws->GetRoot().r_Attr().SelectItem(WSKey::WSAdvisor);
    ASSERT_EQ(maps.GetCount(), 1);
    EXPECT_EQ(maps.Child(0).r_data().c_wstr(), "SampleAdvisors.Vdeskpye");
    // Every list the frame reads exists, so opening the sample changes nothing.
    for (const WSStoreList& list : WS_StoreLists())
        EXPECT_TRUE(ws->GetRoot().r_Attr().Exists(list.attribute)) << list.attribute.toStdString();
}

TEST(WSSample, BenchmarkShapeHasTwentyThousandNodes)
{
    QTemporaryDir dir;
    std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(dir.filePath("Big.Vdeskws"), VantroMgr::ModeCreateKind));
    WSSampleShape shape;
    shape.folders = 40;
    shape.subfolders = 4;
    shape.chartsPerFolder = 28;
    shape.storeEntries = 8;
    shape.allStoreLists = true;
    WS_FillSample(ws.get(), shape);
    // Each of the 40 x 5 folders: itself, 28 charts with their OHLCv item, 14
    // point-and-figure nodes with ViewList/PFigure, one scan: 1 + 56 + 42 + 1 = 100.
    // The first chart's markups add 11: the time-line group, its markup, one time line
    // with its six values, the event group and its markup.
    EXPECT_EQ(WS_CountNodes(ws.get()), 40 * 5 * 100 + 11);
}
