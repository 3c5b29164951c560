// A broker file of N lines through the broker importer, into a new account and
// again with Overwrite into the account that holds them, next to the transaction
// line parser alone on the same file read by the same text reader (the yardstick:
// the importer should stay within 3x of it), and beside the bare data-tree
// appends of the same records (the floor of what the writes can cost).
//
// The parser, the importer's reading and the whole import run at 10,000, 100,000
// and 1,000,000 contracts in one run: the time per line must stay flat from one
// size to the next (a step that grows faster than the file shows here first).
// The 10,000 case fits the caches and runs faster per line than the larger ones;
// compare 100,000 with 1,000,000. Overwrite and the bare appends run at 10,000
// and 20,000.
#include "FolioBrokerImport.h"
#include "FolioRecords.h"
#include "ImportText.h"
#include "ParsingStyles.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace FolioImportBench_ns {

SParseStyle Commsec()
{
    SParseStyle s;
    CompileTransParsingStyle(QString::fromUtf16(ParsingDefs_TransactionStyle().parse), s);
    return s;
}

// The file of n contracts, written once per size.
const QString& BrokerFile(int n)
{
    static QTemporaryDir dir;
    static QHash<int, QString> files;
    if (!files.contains(n)) {
        const QString path = dir.filePath(QStringLiteral("broker%1.csv").arg(n));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray text = "Code,Company,Date,Type,Quantity,Unit Price,Trade Value,Brokerage,GST,Contract,Total\n";
        for (int i = 0; i < n; ++i) {
            const int day = 1 + i % 28, month = 1 + (i / 28) % 12, year = 2010 + (i / 336) % 15;
            text += QStringLiteral("C%1,\"Company %1 Ltd\",%2/%3/%4,%5,%6,%7.25,\"%8.00\",19.95,1.99,N%9,\"%8.00\"\n")
                        .arg(i % 500)
                        .arg(day, 2, 10, QLatin1Char('0'))
                        .arg(month, 2, 10, QLatin1Char('0'))
                        .arg(year)
                        .arg(i % 3 ? QStringLiteral("Buy") : QStringLiteral("Sell"))
                        .arg(100 + i % 900)
                        .arg(1 + i % 40)
                        .arg(1000 + i)
                        .arg(i)
                        .toLatin1();
        }
        f.write(text);
        files.insert(n, path);
    }
    return files[n];
}

void ParserAlone(benchmark::State& state)
{
    const QString& path = BrokerFile(int(state.range(0)));
    const SParseStyle style = Commsec();
    qint64 kept = 0;
    for (auto _ : state) {
        TransLineParser parser(style, 2024);   // built per file, as the importer builds it
        ImportTextReader reader(kPriceLineMax);
        reader.Open(path);
        STransRecord r;
        while (reader.Next())
            kept += reader.IsAscii() ? parser.ParseLineLatin1(reader.Ascii(), r) : parser.ParseLine(reader.Text(), r);
    }
    benchmark::DoNotOptimize(kept);
    state.counters["per_line_us"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The importer's reading alone: what it adds to the parser (checks, repeated
// contract numbers, the trade list).
void BrokerParseOnly(benchmark::State& state)
{
    const QString& path = BrokerFile(int(state.range(0)));
    const SParseStyle style = Commsec();
    for (auto _ : state) {
        FolioBrokerParse parse(style, 2024);
        parse.ParseFile(path, QStringLiteral("bench"), 50);
        benchmark::DoNotOptimize(parse.Trades().size());
    }
    state.counters["per_line_us"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The second yardstick: the same records' items appended to a fresh account
// with nothing else (names made once, trades already parsed): what the data
// tree itself costs for the nodes the importer must make.
void TreeWritesAlone(benchmark::State& state)
{
    const QString& path = BrokerFile(int(state.range(0)));
    FolioBrokerParse parse(Commsec(), 2024);
    parse.ParseFile(path, QStringLiteral("bench"), 50);
    const QString names[] = {"$Contract", "Cde", "CpyDsc", "CntNum", "Dte", "TrdTyp",
                             "Brkage", "TotVal", "TrdVal", "UntPrc", "Qty", "GST"};
    for (auto _ : state) {
        DovraField account(QStringLiteral("Transactions"));
        QHash<int, DovraField> years;
        for (const SFolioTrade& t : parse.Trades()) {
            DovraField& folder = years[int(t.date) / 365];
            if (!folder)
                folder = account.r_Desc().PushBack(QString::number(int(t.date) / 365), DovraData(t.date));
            const DovraField r = folder.r_Desc().PushBack(t.contractNo, DovraData(t.date));
            r.r_Attr().PushBack(names[0], DovraData(0));
            const DovraDesc items = r.r_Desc();
            items.PushBack(names[1], DovraData(t.code));
            items.PushBack(names[2], DovraData(t.company));
            items.PushBack(names[3], DovraData(t.contractNo));
            items.PushBack(names[4], DovraData(t.date));
            items.PushBack(names[5], DovraData(QString(t.tradeType)));
            for (double v : {t.brokerage, t.totalValue, t.tradeValue, t.unitPrice, t.qty, t.gst})
                items.PushBack(names[6], DovraData(v));
        }
        state.PauseTiming();
        account = DovraField();
        state.ResumeTiming();
    }
    state.counters["per_line_us"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ImportNew(benchmark::State& state)
{
    const QString& path = BrokerFile(int(state.range(0)));
    const SParseStyle style = Commsec();
    for (auto _ : state) {
        DovraField account(QStringLiteral("Transactions"));
        account.r_Attr().DeclareItem(QStringLiteral("$Transaction"), DovraData(0));
        FolioBrokerParse parse(style, 2024);
        parse.ParseFile(path, QStringLiteral("bench"), 50);
        const FolioBrokerWrite w = FolioWriteTrades(account, parse.Trades(), false);
        if (w.nNew != state.range(0))
            state.SkipWithError("not every line was written");
        state.PauseTiming();
        account = DovraField();   // freeing the tree is not the import's cost
        state.ResumeTiming();
    }
    state.counters["per_line_us"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ImportOverwrite(benchmark::State& state)
{
    const QString& path = BrokerFile(int(state.range(0)));
    const SParseStyle style = Commsec();
    DovraField account(QStringLiteral("Transactions"));
    account.r_Attr().DeclareItem(QStringLiteral("$Transaction"), DovraData(0));
    {
        FolioBrokerParse parse(style, 2024);
        parse.ParseFile(path, QStringLiteral("bench"), 50);
        FolioWriteTrades(account, parse.Trades(), false);
    }
    for (auto _ : state) {
        FolioBrokerParse parse(style, 2024);
        parse.ParseFile(path, QStringLiteral("bench"), 50);
        const FolioBrokerWrite w = FolioWriteTrades(account, parse.Trades(), true);
        if (w.nExisting != state.range(0))
            state.SkipWithError("not every contract was found again");
    }
    state.counters["per_line_us"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The least of the repetitions, reported beside their median.
double Fastest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

} // namespace FolioImportBench_ns

using namespace FolioImportBench_ns;
BENCHMARK(ParserAlone)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", FolioImportBench_ns::Fastest);
BENCHMARK(BrokerParseOnly)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", FolioImportBench_ns::Fastest);
BENCHMARK(TreeWritesAlone)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", FolioImportBench_ns::Fastest);
BENCHMARK(ImportNew)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", FolioImportBench_ns::Fastest);
BENCHMARK(ImportOverwrite)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", FolioImportBench_ns::Fastest);
