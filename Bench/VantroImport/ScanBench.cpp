// Parsing 100 MB end-of-day files in the "Metastock - TXT" and "CSV - CSV" styles,
// through the compiled style and through the interpreter, beside the limits the
// parse can approach: a hand-written std::from_chars parser of the same format
// (the floor) and merely splitting the file into lines, all over the import's
// text reader. The Ratio benchmarks time
// all of them in the same iteration and report the ratios beside the figures.
#include "EoDImport.h"
#include "ImportText.h"
#include "ParsingStyles.h"
#include "PriceImport.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace ScanBench_detail {

// A lower bound: Write stops after the first line that reaches it, so a file runs over by less
// than one line.
constexpr qint64 kFileBytes = 100LL * 1000 * 1000;
// Fixed instead of taken from the clock, so that two-digit years resolve alike in every run; the
// import's parser and the hand parser both get it.
constexpr int kCurrentYear = 2026;

// The values double as benchmark arguments: 0 is Metastock and 1 is Csv, which is why the argument
// is labelled "csv".
enum Format { Metastock, Csv };

// Owns its folder: QTemporaryDir deletes it on destruction, so path is usable only as long as dir
// lives. The parse benchmarks take lines as the number of records to expect.
struct BenchFile {
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    qint64 bytes = 0;
    qint64 lines = 0;
};

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Written once per process: about 2.2 million lines of codes, dates and prices.
BenchFile Write(Format format)
{
    BenchFile b;
    b.dir = std::make_unique<QTemporaryDir>();
    b.path = b.dir->filePath(format == Metastock ? QStringLiteral("eod.txt") : QStringLiteral("eod.csv"));
    QFile out(b.path);
    if (!out.open(QIODevice::WriteOnly))
        return b;
    QByteArray chunk;
    chunk.reserve(1 << 20);
    char line[160];
    unsigned seed = 12345;
    while (b.bytes < kFileBytes) {
        // The fixed start value and the wrapping unsigned arithmetic give the same file contents
        // in every run.
        seed = seed * 1103515245u + 12345u;
        const int code = int(seed >> 8) % 2000;
        const int day = 1 + int(b.lines % 28);
        const int month = 1 + int((b.lines / 28) % 12);
        const int year = 24 - int((b.lines / 336) % 20);
        const double open = 1.0 + (seed % 10000) / 100.0;
        const unsigned volume = (seed >> 4) % 5000000;
        // Both formats carry the same fields and differ only in the date: the first line has
        // 240101 in one and 01-Jan-2024 in the other.
        const int n = format == Metastock
                          ? std::snprintf(line, sizeof line, "C%04d,%02d%02d%02d,%.2f,%.2f,%.2f,%.2f,%u\n", code,
                                          year, month, day, open, open + 0.35, open - 0.4, open + 0.05, volume)
                          : std::snprintf(line, sizeof line, "C%04d,%02d-%s-%04d,%.2f,%.2f,%.2f,%.2f,%u\n", code, day,
                                          kMonths[month - 1], 2000 + year, open, open + 0.35, open - 0.4, open + 0.05,
                                          volume);
        chunk.append(line, n);
        b.bytes += n;
        ++b.lines;
        // 160 is the size of the line buffer, so adding one more line never takes the chunk past 1
        // << 20 bytes.
        if (chunk.size() > (1 << 20) - 160) {
            out.write(chunk);
            chunk.clear();
        }
    }
    out.write(chunk);
    return b;
}

// The first call writes both files, whichever format is asked for. Callers therefore fetch the
// file before their timing loop. The files last until the process ends.
const BenchFile& File(Format format)
{
    static const BenchFile metastock = Write(Metastock);
    static const BenchFile csv = Write(Csv);
    return format == Metastock ? metastock : csv;
}

const char16_t* StyleName(Format format)
{
    return format == Metastock ? u"Metastock - TXT" : u"CSV - CSV";
}

SParseStyle Style(Format format)
{
    SParseStyle style;
    for (const SParsingStyleDef& def : ParsingDefs_EoDStyles()) {
        if (QStringView(def.name) == QStringView(StyleName(format)))
            CompileParsingStyle(QString::fromUtf16(def.parse), style);
    }
    return style;
}

// What one pass over a file gives: lines, records and a checksum of the closes.
struct Pass {
    qint64 lines = 0;
    qint64 records = 0;
    double sum = 0;
};

Pass SplitPass(const BenchFile& f)
{
    Pass p;
    ImportTextReader reader(kPriceLineMax);
    if (!reader.Open(f.path))
        return p;
    qint64 chars = 0;
    while (reader.Next()) {
        ++p.lines;
        chars += reader.Ascii().size();
    }
    // Here sum holds the character count, not closes, so it must not be compared with the sums of
    // the other passes.
    p.sum = double(chars);
    return p;
}

// The import's read loop (ParsePriceFile) without its record table.
Pass ScanPass(const BenchFile& f, const SParseStyle& style, bool interpret)
{
    Pass p;
    EoDLineParser parser(style, 0, kCurrentYear);
    parser.UseInterpreter(interpret);
    ImportTextReader reader(kPriceLineMax);
    if (!reader.Open(f.path))
        return p;
    SEoDRecord r;
    while (reader.Next()) {
        ++p.lines;
        // ASCII lines are parsed straight from their bytes; only the others go through the
        // reader's text form.
        const bool kept = reader.IsAscii() ? parser.ParseLineLatin1(reader.Ascii(), r) : parser.ParseLine(reader.Text(), r);
        if (kept) {
            ++p.records;
            p.sum += r.dClose;
        }
    }
    return p;
}

// The floor: the same fields read by hand, numbers with std::from_chars.
struct HandRecord {
    // Points into the line given to HandLine without copying it, so it must not be used once that
    // line's storage changes.
    std::string_view code;
    int year = 0, month = 0, day = 0;
    double open = 0, high = 0, low = 0, close = 0, volume = 0;
};

// Reads exactly n digits and moves p past them only on success; on failure v may already be
// overwritten. With n = 2, "240101" gives 24 and leaves p at "0101".
inline bool Digits(const char*& p, const char* e, int n, int& v)
{
    if (e - p < n)
        return false;
    v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        v = v * 10 + (p[i] - '0');
    }
    p += n;
    return true;
}

inline bool Expect(const char*& p, const char* e, char c)
{
    if (p == e || *p != c)
        return false;
    ++p;
    return true;
}

// Expects p at the comma after the date, since each number is read together with the comma before
// it. Text after the volume is not checked. On failure the fields read so far keep their new
// values.
inline bool Values(const char*& p, const char* e, HandRecord& r)
{
    for (double* v : {&r.open, &r.high, &r.low, &r.close, &r.volume}) {
        if (!Expect(p, e, ','))
            return false;
        const auto res = std::from_chars(p, e, *v);
        if (res.ec != std::errc())
            return false;
        p = res.ptr;
    }
    return true;
}

bool HandLine(Format format, QByteArrayView line, HandRecord& r)
{
    const char* p = line.data();
    const char* e = p + line.size();
    const char* comma = static_cast<const char*>(std::memchr(p, ',', size_t(e - p)));
    if (!comma)
        return false;
    r.code = std::string_view(p, size_t(comma - p));
    p = comma + 1;
    if (format == Metastock) {
        if (!Digits(p, e, 2, r.year) || !Digits(p, e, 2, r.month) || !Digits(p, e, 2, r.day))
            return false;
        r.year = ExpandParsedYear(r.year, 2, kCurrentYear);
    } else {
        // The four characters required here cover the month name and the dash after it, so the
        // comparison and the step of 3 below stay inside the line.
        if (!Digits(p, e, 2, r.day) || !Expect(p, e, '-') || e - p < 4)
            return false;
        r.month = 0;
        // Case is ignored, and 0 remains if no name matches, which is refused below.
        for (int m = 0; m < 12; ++m) {
            if (qstrnicmp(p, kMonths[m], 3) == 0)
                r.month = m + 1;
        }
        p += 3;
        if (!r.month || !Expect(p, e, '-') || !Digits(p, e, 4, r.year))
            return false;
    }
    return Values(p, e, r) && QDate::isValid(r.year, r.month, r.day);
}

// Takes every line as ASCII without asking the reader, which holds for the files Write makes. The
// record is reused, so its fields count only after HandLine returns true.
Pass HandPass(const BenchFile& f, Format format)
{
    Pass p;
    ImportTextReader reader(kPriceLineMax);
    if (!reader.Open(f.path))
        return p;
    HandRecord r;
    while (reader.Next()) {
        ++p.lines;
        if (HandLine(format, reader.Ascii(), r)) {
            ++p.records;
            p.sum += r.close;
        }
    }
    return p;
}

// Call it after the timing loop, when state.iterations() is final: lines is the total over all
// iterations, while f.bytes is that of one pass.
void Report(benchmark::State& state, const BenchFile& f, qint64 lines)
{
    state.SetItemsProcessed(lines);
    state.SetBytesProcessed(f.bytes * state.iterations());
}

void SplitLines(benchmark::State& state)
{
    const BenchFile& f = File(Metastock);
    qint64 lines = 0;
    for (auto _ : state) {
        const Pass p = SplitPass(f);
        benchmark::DoNotOptimize(p.sum);
        lines += p.lines;
    }
    Report(state, f, lines);
}

// state.range(0): the format; state.range(1): 1 interpreted, 0 compiled.
void Parse(benchmark::State& state)
{
    const Format format = Format(state.range(0));
    const BenchFile& f = File(format);
    const SParseStyle style = Style(format);
    qint64 lines = 0;
    for (auto _ : state) {
        const Pass p = ScanPass(f, style, state.range(1) != 0);
        benchmark::DoNotOptimize(p.sum);
        // Every line written is a valid record, so a single refused line marks the run as failed.
        if (p.records != f.lines)
            state.SkipWithError("records lost");
        lines += p.lines;
    }
    Report(state, f, lines);
}

void HandParse(benchmark::State& state)
{
    const Format format = Format(state.range(0));
    const BenchFile& f = File(format);
    qint64 lines = 0;
    for (auto _ : state) {
        const Pass p = HandPass(f, format);
        benchmark::DoNotOptimize(p.sum);
        if (p.records != f.lines)
            state.SkipWithError("records lost");
        lines += p.lines;
    }
    Report(state, f, lines);
}

// One iteration: the compiled parse, the interpreted parse, the hand parser and the
// line splitting of the same file, each timed; the compiled parse is the figure,
// the others and the ratios are counters. The checksums of the closes must agree.
void Ratio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const Format format = Format(state.range(0));
    const BenchFile& f = File(format);
    const SParseStyle style = Style(format);
    double compiled = 0, interpreted = 0, hand = 0, split = 0;
    auto timed = [](double& total, auto&& run) {
        const auto t0 = Clock::now();
        const Pass p = run();
        total += std::chrono::duration<double>(Clock::now() - t0).count();
        return p;
    };
    for (auto _ : state) {
        // Timed without the helper because this single duration is also needed as the iteration's
        // time.
        const auto t0 = Clock::now();
        const Pass c = ScanPass(f, style, false);
        const double tc = std::chrono::duration<double>(Clock::now() - t0).count();
        compiled += tc;
        const Pass i = timed(interpreted, [&] { return ScanPass(f, style, true); });
        const Pass h = timed(hand, [&] { return HandPass(f, format); });
        timed(split, [&] { return SplitPass(f); });
        // Exact comparison of doubles works because each pass adds the closes in file order; one
        // close parsed to a different double can change the sum.
        if (c.records != f.lines || c.sum != i.sum || c.sum != h.sum || h.records != c.records)
            state.SkipWithError("the parsers disagree");
        state.SetIterationTime(tc);
    }
    const double mb = double(f.bytes) * double(state.iterations()) / 1e6;
    state.counters["compiled_MBps"] = mb / compiled;
    state.counters["interpreted_MBps"] = mb / interpreted;
    state.counters["hand_MBps"] = mb / hand;
    state.counters["split_MBps"] = mb / split;
    // The times are divided the other way round, so these are speed ratios. If the hand parser
    // takes 0.2 s and the compiled parse 0.5 s, the result is 0.4; 1 would mean equally fast.
    state.counters["compiled_to_hand"] = hand / compiled;
    state.counters["interpreted_to_hand"] = hand / interpreted;
    state.counters["compiled_to_interpreted"] = interpreted / compiled;
    Report(state, f, f.lines * state.iterations());
}

} // namespace ScanBench_detail

using namespace ScanBench_detail;

BENCHMARK(SplitLines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Parse)
    ->ArgNames({"csv", "interpreted"})
    ->Args({Metastock, 0})
    ->Args({Metastock, 1})
    ->Args({Csv, 0})
    ->Args({Csv, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(HandParse)->ArgName("csv")->Arg(Metastock)->Arg(Csv)->Unit(benchmark::kMillisecond)->UseRealTime();
// Manual time is needed here: the iteration also runs the other three passes, and only the time
// set by Ratio leaves them out.
BENCHMARK(Ratio)->ArgName("csv")->Arg(Metastock)->Arg(Csv)->Unit(benchmark::kMillisecond)->UseManualTime();
