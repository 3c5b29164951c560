// The trades list on one transactions folder of 10,000 contracts (half of them
// matched): opened to its first paint, and one filter toggle with its repaint,
// beside the cheapest ways to do the same work: walking the folder to the
// records with the three items the filters read, and a bare table view painting
// 10,000 rows of texts made beforehand.
#include "FolioListViews.h"
#include "FolioRecords.h"
#include "VantroMgr.h"
#include "WSWorkspace.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QImage>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace FolioListsBench_ns {

constexpr int kContracts = 10000;

struct Book {
    QTemporaryDir dir;
    std::unique_ptr<VantroMgr> mgr;
    DovraField trans;
    QString path;
};

// One account; pairs of a buy and a sell, every other pair matched.
Book& TenThousand()
{
    static Book b;
    if (b.mgr)
        return b;
    b.mgr.reset(VantroMgr::Factory(b.dir.filePath(QStringLiteral("Bench.Vdeskpfo")), VantroMgr::ModeCreate));
    const DovraField account = b.mgr->GetRoot().DeclareItem(QStringLiteral("Acc"));
    FolioDeclareAccountSkeleton(account);
    b.trans = account.SelectItem(QStringLiteral("Transactions"));
    for (int i = 0; i < kContracts; i += 2) {
        SFolioContract buy;
        buy.code = QStringLiteral("C%1").arg(i % 40);
        buy.company = QStringLiteral("Company %1").arg(i % 40);
        buy.contractNo = QStringLiteral("B%1").arg(i);
        buy.date = 42000 + i / 4;
        buy.qty = 100 + i;
        buy.unitPrice = 1.25;
        const DovraField parcel = FolioInsertContract(b.trans, buy);
        SFolioContract sell = buy;
        sell.contractNo = QStringLiteral("S%1").arg(i);
        sell.tradeType = u'S';
        const DovraField s = FolioInsertContract(b.trans, sell);
        if (i % 4 == 0)
            FolioAllocate(b.trans, s, parcel);
    }
    WS_InsertDStore(b.mgr.get());
    b.path = DocOpenPath(WPARAM(reinterpret_cast<quintptr>(b.mgr.get())), LPARAM(b.trans.GetQelpos()));
    return b;
}

QImage Paint(QWidget* view)
{
    view->resize(900, 600);
    return view->grab().toImage();
}

void BM_TradesListFirstPaint(benchmark::State& state)
{
    Book& b = TenThousand();
    int rows = 0;
    for (auto _ : state) {
        std::unique_ptr<QWidget> view(ListViews_OpenFolioTrans(b.path, DovraField()));
        benchmark::DoNotOptimize(Paint(view.get()));
        rows = static_cast<CWSFolioListView*>(view.get())->Model()->rowCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_TradesListFirstPaint)->Unit(benchmark::kMillisecond);

// Buy off and on again in turn; each toggle rebuilds from the store and repaints.
void BM_TradesFilterToggle(benchmark::State& state)
{
    Book& b = TenThousand();
    std::unique_ptr<CWSFolioListView> view(static_cast<CWSFolioListView*>(ListViews_OpenFolioTrans(b.path, DovraField())));
    Paint(view.get());
    for (auto _ : state) {
        view->OnCommand(FolioListCmd::FilterBuy);
        benchmark::DoNotOptimize(view->grab().toImage());
    }
    state.counters["rows"] = view->Model()->rowCount();
}
BENCHMARK(BM_TradesFilterToggle)->Unit(benchmark::kMillisecond);

// Yardstick: the walk to the records and the items the filters read.
void BM_WalkRecordsReadingFilterItems(benchmark::State& state)
{
    Book& b = TenThousand();
    for (auto _ : state) {
        std::vector<DovraField> records;
        for (VantroRecurs r(b.trans); !r.IsEoRecurs(); ++r) {
            const DovraField item = r.r_item();
            if (!FolioIsContract(item)) {
                r.Push();
                continue;
            }
            const bool sell = item[QStringLiteral("TrdTyp")].r_data().c_wstr() == QLatin1String("S");
            const bool open = item[QStringLiteral("Qty")].r_data().c_double() > item[QStringLiteral("QtyBkd")].r_data().c_double();
            if (sell || open)
                records.push_back(item);
        }
        benchmark::DoNotOptimize(records.data());
    }
}
BENCHMARK(BM_WalkRecordsReadingFilterItems)->Unit(benchmark::kMillisecond);

// Yardstick: a bare table view over 10,000 x 11 texts made beforehand.
class Texts : public QAbstractTableModel
{
public:
    Texts()
    {
        for (int i = 0; i < kContracts * 11; ++i)
            m_texts.push_back(QString::number(i));
    }
    int rowCount(const QModelIndex& = QModelIndex()) const override { return kContracts; }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 11; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(m_texts[size_t(index.row() * 11 + index.column())]) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(QString::number(section)) : QVariant();
    }

private:
    std::vector<QString> m_texts;
};

void BM_BareTableFirstPaint(benchmark::State& state)
{
    Texts texts;
    for (auto _ : state) {
        QTableView view;
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.verticalHeader()->setVisible(false);
        view.setModel(&texts);
        benchmark::DoNotOptimize(Paint(&view));
    }
}
BENCHMARK(BM_BareTableFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace FolioListsBench_ns
