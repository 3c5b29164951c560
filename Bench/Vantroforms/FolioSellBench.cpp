// The sell dialog on an account of N contracts of one stock code (half of the
// buys matched by sells; 500: an account of the 20-account store, 10,000: the
// whole store in one account): the parcel list filled again, and Allocate with
// the refill it makes, next to their yardsticks measured in the same run: the
// same walk filling a bare list widget with the same texts, and the booking
// alone on the records.
#include "DovrauiDate.h"
#include "DovrauiPrompt.h"
#include "FolioContractDialogs.h"
#include "FolioRecords.h"

#include <QTreeWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>
#include <map>
#include <memory>

namespace FolioSellBench_ns {

constexpr double kFirstDay = 42000;

// A sell of N parcels' worth dated after every buy, and N/2 buys in pairs,
// every other pair booked against a sell of its own.
struct Account
{
    DovraField root{QStringLiteral("Portfolio")};
    DovraField trans, sell;
    QList<DovraField> open;   // parcels with units left
    explicit Account(int n)
    {
        trans = root.DeclareItem(QStringLiteral("Transactions"));
        trans.r_Attr().DeclareItem(QStringLiteral("$Transaction"), DovraData(0));
        auto add = [&](const QString& id, QChar type, double qty, double date) {
            SFolioContract c;
            c.code = QStringLiteral("BHP");
            c.contractNo = id;
            c.date = date;
            c.tradeType = type;
            c.qty = qty;
            c.unitPrice = 1.25;
            return FolioInsertContract(trans, c);
        };
        for (int i = 0; i < n / 2; i += 2) {
            const DovraField b = add(QStringLiteral("B%1").arg(i), u'B', 100, kFirstDay + i);
            const DovraField s = add(QStringLiteral("S%1").arg(i), u'S', 100, kFirstDay + i + 1);
            FolioAllocate(trans, s, b);
            open << add(QStringLiteral("B%1").arg(i + 1), u'B', 100, kFirstDay + i + 1);
            add(QStringLiteral("X%1").arg(i), u'B', 100, kFirstDay + i);   // another buy, listed too
        }
        sell = add(QStringLiteral("SELL"), u'S', 1e6, kFirstDay + n);
    }
};

// Made once per size (each insert checks the account for its id); every
// benchmark leaves it as it found it.
Account& Shared(int n)
{
    static std::map<int, std::unique_ptr<Account>> made;
    std::unique_ptr<Account>& a = made[n];
    if (!a)
        a = std::make_unique<Account>(n);
    return *a;
}

// Runs `body` while the sell dialog is open on the account's sell.
void InSellDialog(Account& a, const std::function<void(CWSFolioTradeSellDlg&)>& body)
{
    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    prompt.AnswerDialog([&](QDialog& d) { body(static_cast<CWSFolioTradeSellDlg&>(d)); });
    CWSFolioTradeSellDlg dlg(&a.sell, &a.sell, nullptr);
    dlg.SetEditMode(1);
    dlg.DoModal();
}

void SellParcelList(benchmark::State& state)
{
    Account& a = Shared(int(state.range(0)));
    qsizetype rows = 0;
    InSellDialog(a, [&](CWSFolioTradeSellDlg& d) {
        for (auto _ : state)
            d.PopulateTradeItems();
        rows = d.Parcels().size();
    });
    state.counters["rows"] = double(rows);
}

// Allocate on an open parcel (the list filled again after it); the booking is
// taken off again outside the timing.
void SellAllocateWithRefill(benchmark::State& state)
{
    Account& a = Shared(int(state.range(0)));
    InSellDialog(a, [&](CWSFolioTradeSellDlg& d) {
        const int row = int(d.Parcels().indexOf(a.open.value(a.open.size() / 2)));
        if (row < 0) {
            state.SkipWithError("the open parcel is not listed");
            return;
        }
        for (auto _ : state) {
            d.SelectParcel(row);
            d.OnBtnClickedAllocate();
            state.PauseTiming();
            FolioUndo(a.trans, a.sell, d.Parcels()[row]);
            state.ResumeTiming();
        }
    });
}

// Yardstick of the list: the same walk, the same cell texts, a bare list widget.
void BareParcelRows(benchmark::State& state)
{
    Account& a = Shared(int(state.range(0)));
    QTreeWidget list;
    list.setColumnCount(8);
    for (auto _ : state) {
        list.clear();
        QList<QTreeWidgetItem*> rows;
        for (VantroRecurs r(a.trans); !r.IsEoRecurs(); ++r) {
            const DovraField item = r.r_item();
            if (!FolioIsContract(item)) {
                r.Push();
                continue;
            }
            if (item["Cde"].r_data().c_wcsicmp(QStringLiteral("BHP")) != 0 || item["TrdTyp"].r_data().c_wstr() != u"B")
                continue;
            const double price = item["UntPrc"].r_data().c_double(), total = item["TotVal"].r_data().c_double();
            const double booked = item["QtyBkd"].r_data().c_double();
            rows << new QTreeWidgetItem(QStringList{
                item.GetName(), item["Cde"].r_data().c_wstr(), DATE_Format(item["Dte"].r_data().c_double(), "%Y-%m-%d"),
                QString::asprintf("%.2f", price), QString::asprintf("%.0f", item["Qty"].r_data().c_double()),
                QString::asprintf("%.02f", total), QString::asprintf("%.0f", booked),
                QString::asprintf("%.0f", total - price * booked)});
        }
        list.addTopLevelItems(rows);
    }
    state.counters["rows"] = double(list.topLevelItemCount());
}

// Yardstick of Allocate: the booking alone on the two records.
void BareAllocate(benchmark::State& state)
{
    Account& a = Shared(int(state.range(0)));
    const DovraField parcel = a.open.value(a.open.size() / 2);
    for (auto _ : state) {
        FolioAllocate(a.trans, a.sell, parcel);
        state.PauseTiming();
        FolioUndo(a.trans, a.sell, parcel);
        state.ResumeTiming();
    }
}

// The least of the repetitions, reported beside their median.
double Fastest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

} // namespace FolioSellBench_ns

using namespace FolioSellBench_ns;
BENCHMARK(SellParcelList)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", FolioSellBench_ns::Fastest);
BENCHMARK(BareParcelRows)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", FolioSellBench_ns::Fastest);
BENCHMARK(SellAllocateWithRefill)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", FolioSellBench_ns::Fastest);
BENCHMARK(BareAllocate)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", FolioSellBench_ns::Fastest);
