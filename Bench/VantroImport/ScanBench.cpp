// Parsing a 100 MB end-of-day file in the Metastock style, next to merely
// splitting the same file into lines (the limit the parse can approach).
#include "EoDImport.h"
#include "ParsingStyles.h"
#include "ScanLineReader.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace ScanBench_detail {

constexpr qint64 kFileBytes = 100LL * 1000 * 1000;

struct BenchFile {
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    qint64 bytes = 0;
    qint64 lines = 0;
};

// Written once per process: about 2.2 million lines of codes, dates and prices.
const BenchFile& File()
{
    static BenchFile f = [] {
        BenchFile b;
        b.dir = std::make_unique<QTemporaryDir>();
        b.path = b.dir->filePath(QStringLiteral("eod.txt"));
        QFile out(b.path);
        if (!out.open(QIODevice::WriteOnly))
            return b;
        QByteArray chunk;
        chunk.reserve(1 << 20);
        char line[128];
        unsigned seed = 12345;
        while (b.bytes < kFileBytes) {
            seed = seed * 1103515245u + 12345u;
            const int code = int(seed >> 8) % 2000;
            const int day = 1 + int(b.lines % 28);
            const int month = 1 + int((b.lines / 28) % 12);
            const int year = 24 - int((b.lines / 336) % 20);
            const double open = 1.0 + (seed % 10000) / 100.0;
            const int n = std::snprintf(line, sizeof line, "C%04d,%02d%02d%02d,%.2f,%.2f,%.2f,%.2f,%u\n", code, year,
                                        month, day, open, open + 0.35, open - 0.4, open + 0.05, (seed >> 4) % 5000000);
            chunk.append(line, n);
            b.bytes += n;
            ++b.lines;
            if (chunk.size() > (1 << 20) - 128) {
                out.write(chunk);
                chunk.clear();
            }
        }
        out.write(chunk);
        return b;
    }();
    return f;
}

void SplitLines(benchmark::State& state)
{
    const BenchFile& f = File();
    qint64 lines = 0;
    for (auto _ : state) {
        ScanLineReader reader;
        if (!reader.Open(f.path)) {
            state.SkipWithError("cannot open the file");
            return;
        }
        QByteArrayView line;
        qint64 n = 0;
        qint64 chars = 0;
        while (reader.Next(line)) {
            ++n;
            chars += line.size();
        }
        benchmark::DoNotOptimize(chars);
        lines += n;
    }
    state.SetItemsProcessed(lines);
    state.SetBytesProcessed(f.bytes * state.iterations());
}

void ParseMetastock(benchmark::State& state)
{
    const BenchFile& f = File();
    SParseStyle style;
    CompileParsingStyle(QString::fromUtf16(ParsingDefs_EoDStyles()[1].parse), style);   // "Metastock - TXT"
    qint64 lines = 0;
    for (auto _ : state) {
        EoDLineParser parser(style, 0, 2026);
        qint64 records = 0;
        double sum = 0;
        lines += ParseEoDFile(f.path, parser, QStringLiteral("ScanBench"), [&](const SEoDRecord& r) {
            ++records;
            sum += r.dClose;
        });
        benchmark::DoNotOptimize(sum);
        if (records != f.lines)
            state.SkipWithError("records lost");
    }
    state.SetItemsProcessed(lines);
    state.SetBytesProcessed(f.bytes * state.iterations());
}

} // namespace ScanBench_detail

BENCHMARK(ScanBench_detail::SplitLines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ScanBench_detail::ParseMetastock)->Unit(benchmark::kMillisecond)->UseRealTime();
