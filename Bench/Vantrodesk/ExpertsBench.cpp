// The Python Experts pane beside its cheapest yardstick: a map of 5,000 scripts
// (50 folders of 100) opened up to its tree shown and painted (as it opens, and
// with every folder expanded), next to a plain
// readdir and stat of the same folders, which any listing of them must do.
#include "CVantroTreeCtrl.h"
#include "CWSEAdvisorView.h"
#include "VantroMgr.h"
#include "Vantrohub.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace ExpertsBench_ns {

constexpr int kFolders = 50;
constexpr int kPerFolder = 100;

QTemporaryDir& Scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString ScriptsFolder()
{
    static QString folder;
    if (!folder.isEmpty())
        return folder;
    folder = Scratch().filePath("scripts");
    for (int d = 0; d < kFolders; ++d) {
        const QString sub = QStringLiteral("%1/f%2").arg(folder).arg(d);
        QDir().mkpath(sub);
        for (int i = 0; i < kPerFolder; ++i) {
            QFile f(QStringLiteral("%1/s%2.pya").arg(sub).arg(i));
            f.open(QIODevice::WriteOnly);
            f.write("pass\n");
        }
    }
    return folder;
}

QString MapFile()
{
    const QString path = Scratch().filePath("Bench.Vdeskpye");
    if (QFile::exists(path))
        return path;
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeCreate));
    mgr->GetRoot().r_name().c_name(QStringLiteral("Bench"));
    mgr->GetRoot().r_Attr().DeclareItem(EAKey::Marker);
    DovraField map = mgr->GetRoot().DeclareItem(QStringLiteral("Scripts"), DovraData(ScriptsFolder()));
    map.r_Attr().DeclareItem(EAKey::Map);
    map.r_Attr().DeclareItem(EAKey::Folder);
    mgr->Save(nullptr, false);
    return path;
}

void BM_MapOpenToTreeShown(benchmark::State& state)
{
    if (!VantroIsStarted())
        StartupVantro(64);
    const QString path = MapFile();
    for (auto _ : state) {
        auto pane = std::make_unique<CWSEAdvisorView>();
        pane->resize(300, 600);
        pane->OpenStoreMgr(path);
        if (state.range(0))
            pane->TreeCtrl()->expandAll();   // every folder open: 5,050 rows laid out
        QImage image = pane->grab().toImage();   // the tree shown
        benchmark::DoNotOptimize(image);
        pane->SetDiscardChanges(true);
    }
}
BENCHMARK(BM_MapOpenToTreeShown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The yardstick: the same folders listed and every entry stat'ed.
void BM_ReaddirStat(benchmark::State& state)
{
    const QByteArray root = QFile::encodeName(ScriptsFolder());
    for (auto _ : state) {
        int files = 0;
        for (int d = 0; d < kFolders; ++d) {
            const QByteArray sub = root + "/f" + QByteArray::number(d);
            DIR* dir = opendir(sub.constData());
            while (dirent* e = readdir(dir)) {
                struct stat st;
                files += stat((sub + '/' + e->d_name).constData(), &st) == 0 && S_ISREG(st.st_mode);
            }
            closedir(dir);
        }
        benchmark::DoNotOptimize(files);
    }
}
BENCHMARK(BM_ReaddirStat)->Unit(benchmark::kMillisecond);

} // namespace ExpertsBench_ns
