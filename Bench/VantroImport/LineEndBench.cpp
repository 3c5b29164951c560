// A million price lines in one file per kind of line end (LF, CR, CRLF, and the
// three in turn), read as the import dialogs read them. The reading must not
// depend on the kind: LF is the yardstick, and ImportEveryLineEnd imports every
// file in the same iteration and reports each kind's time over LF's.
#include "ImportText.h"
#include "ParsingStyles.h"
#include "PriceImport.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>

namespace LineEndBench_detail {

constexpr int kLines = 1000 * 1000;
constexpr int kCurrentYear = 2026;

enum Ending { Lf, Cr, CrLf, Mixed, kEndings };
const char* const kEndingNames[] = {"lf", "cr", "crlf", "mixed"};

struct BenchFile {
    QString path;
    qint64 bytes = 0;
};

// Written once per process into one temporary folder.
const BenchFile& File(Ending ending)
{
    static const auto dir = std::make_unique<QTemporaryDir>();
    static BenchFile files[kEndings];
    BenchFile& b = files[ending];
    if (!b.path.isEmpty())
        return b;
    b.path = dir->filePath(QString::fromLatin1(kEndingNames[ending]) + QStringLiteral(".txt"));
    QFile out(b.path);
    if (!out.open(QIODevice::WriteOnly))
        return b;
    const char* const ends[] = {"\n", "\r", "\r\n"};
    QByteArray chunk;
    char line[128];
    unsigned seed = 12345;
    for (int i = 0; i < kLines; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double open = 1.0 + (seed % 10000) / 100.0;
        const int n = std::snprintf(line, sizeof line, "C%04d,%02d%02d%02d,%.2f,%.2f,%.2f,%.2f,%u", i % 2000,
                                    24 - (i / 336) % 20, 1 + (i / 28) % 12, 1 + i % 28, open, open + 0.35,
                                    open - 0.4, open + 0.05, (seed >> 4) % 5000000);
        chunk.append(line, n);
        chunk.append(ends[ending == Mixed ? i % 3 : int(ending)]);
        if (chunk.size() > (1 << 20)) {
            b.bytes += out.write(chunk);
            chunk.clear();
        }
    }
    b.bytes += out.write(chunk);
    return b;
}

SParseStyle MetastockStyle()
{
    SParseStyle style;
    for (const SParsingStyleDef& def : ParsingDefs_EoDStyles()) {
        if (QStringView(def.name) == QStringView(u"Metastock - TXT"))
            CompileParsingStyle(QString::fromUtf16(def.parse), style);
    }
    return style;
}

// The file through the import's parse into a record table, as the dialog of
// one data set does; returns the records.
qsizetype Import(const BenchFile& f, const SParseStyle& style)
{
    EoDLineParser parser(style, 0, kCurrentYear);
    EoDRecordTable table(false);
    ImportParseSummary summary;
    ParsePriceFile(f.path, parser, table, QStringLiteral("LineEndBench"), summary, 0);
    return table.Size();
}

} // namespace LineEndBench_detail

// The reader alone: lines and their characters.
void ReadLines(benchmark::State& state)
{
    using namespace LineEndBench_detail;
    const BenchFile& f = File(Ending(state.range(0)));
    qint64 lines = 0;
    for (auto _ : state) {
        ImportTextReader reader(kPriceLineMax);
        if (!reader.Open(f.path)) {
            state.SkipWithError("cannot open");
            break;
        }
        qint64 n = 0, chars = 0;
        while (reader.Next()) {
            ++n;
            chars += reader.Ascii().size();
        }
        benchmark::DoNotOptimize(chars);
        if (n != kLines)
            state.SkipWithError("lines lost");
        lines += n;
    }
    state.SetItemsProcessed(lines);
    state.SetBytesProcessed(f.bytes * state.iterations());
}

// One iteration imports every file; the figure is the LF import, the others are
// counters, as seconds and as ratios to LF.
void ImportEveryLineEnd(benchmark::State& state)
{
    using namespace LineEndBench_detail;
    using Clock = std::chrono::steady_clock;
    const SParseStyle style = MetastockStyle();
    double seconds[kEndings] = {};
    for (auto _ : state) {
        for (int e = 0; e < kEndings; ++e) {
            const BenchFile& f = File(Ending(e));
            const auto t0 = Clock::now();
            const qsizetype records = Import(f, style);
            const double t = std::chrono::duration<double>(Clock::now() - t0).count();
            seconds[e] += t;
            if (records != kLines)
                state.SkipWithError("records lost");
            if (e == Lf)
                state.SetIterationTime(t);
        }
    }
    const double n = double(state.iterations());
    for (int e = 0; e < kEndings; ++e) {
        state.counters[std::string(kEndingNames[e]) + "_s"] = seconds[e] / n;
        if (e != Lf)
            state.counters[std::string(kEndingNames[e]) + "_to_lf"] = seconds[e] / seconds[Lf];
    }
    state.SetItemsProcessed(qint64(kLines) * state.iterations());
}

BENCHMARK(ReadLines)
    ->ArgName("lf_cr_crlf_mixed")
    ->DenseRange(LineEndBench_detail::Lf, LineEndBench_detail::Mixed)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ImportEveryLineEnd)->Unit(benchmark::kMillisecond)->UseManualTime();
