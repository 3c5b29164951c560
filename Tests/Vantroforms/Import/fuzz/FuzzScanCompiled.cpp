// The compiled form of a style against the interpreter, on arbitrary templates,
// fragments and lines: both must give the same records (or trades), counts, cursor
// and stored values, or raise the same error. The first byte picks the mode; the
// rest holds a template (or fragment) and a line, split at the first line feed. End-
// of-day lines are also taken one by one at their own line feeds, as a file's are.
#include "CLParser.h"
#include "CompiledScan.h"
#include "EoDImport.h"
#include "ParsingStyles.h"
#include "Qelpevent.h"
#include "TransImport.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace FuzzScanCompiled_detail {

[[noreturn]] void Differ()
{
    __builtin_trap();
}

bool SameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A run's outcome: what it returned or the text of the error it raised.
template <class T>
struct Outcome {
    std::optional<QString> error;
    T value{};
};

template <class T, class F>
Outcome<T> Catch(F&& run)
{
    Outcome<T> o;
    try {
        o.value = run();
    } catch (const Qelpevent& e) {
        o.error = e.GetModule() + u'|' + e.GetMessage();
    }
    return o;
}

struct EoDResult {
    bool kept = false;
    SEoDRecord r;
    QStringList cells;
};

void Same(const EoDResult& a, const EoDResult& b)
{
    if (a.kept != b.kept || a.r.nDay != b.r.nDay || a.r.nMonth != b.r.nMonth || a.r.nYear != b.r.nYear
        || a.r.nYearDigits != b.r.nYearDigits || a.r.sCode != b.r.sCode || a.r.date != b.r.date
        || !SameDouble(a.r.dOpen, b.r.dOpen)
        || !SameDouble(a.r.dHigh, b.r.dHigh) || !SameDouble(a.r.dLow, b.r.dLow) || !SameDouble(a.r.dClose, b.r.dClose)
        || !SameDouble(a.r.dVolume, b.r.dVolume) || a.cells != b.cells)
        Differ();
}

struct TransResult {
    bool kept = false;
    STransRecord r;
    QStringList cells;
};

void Same(const TransResult& a, const TransResult& b)
{
    if (a.kept != b.kept || a.r.nDay != b.r.nDay || a.r.nMonth != b.r.nMonth || a.r.nYear != b.r.nYear
        || a.r.nYearDigits != b.r.nYearDigits || a.r.sCode != b.r.sCode || a.r.sCompany != b.r.sCompany || a.r.sContractNo != b.r.sContractNo
        || a.r.cTradeType != b.r.cTradeType || a.r.date != b.r.date || !SameDouble(a.r.dQuantity, b.r.dQuantity)
        || !SameDouble(a.r.dUnitPrice, b.r.dUnitPrice) || !SameDouble(a.r.dTradeValue, b.r.dTradeValue)
        || !SameDouble(a.r.dBrokerage, b.r.dBrokerage) || !SameDouble(a.r.dGST, b.r.dGST)
        || !SameDouble(a.r.dTotalValue, b.r.dTotalValue) || a.cells != b.cells)
        Differ();
}

template <class T>
void Same(const Outcome<T>& a, const Outcome<T>& b)
{
    if (a.error != b.error)
        Differ();
    if (!a.error)
        Same(a.value, b.value);
}

// Two parsers of one style, one compiled and one interpreting, fed the same lines
// (the single-byte line, then the same bytes read as UTF-8 into a wide line), with
// a preview row and without one (the bulk import's path).
template <class Parser, class Result>
void CompareLines(QByteArrayView bytes, Parser& compiled, Parser& interpreted)
{
    interpreted.UseInterpreter(true);
    const QString wide = QString::fromUtf8(bytes);
    for (int pass = 0; pass < 4; ++pass) {
        auto run = [&](Parser& p) {
            return Catch<Result>([&] {
                Result res;
                QStringList* const cells = pass & 2 ? nullptr : &res.cells;
                res.kept = pass & 1 ? p.ParseLine(wide, res.r, cells) : p.ParseLineLatin1(bytes, res.r, cells);
                return res;
            });
        };
        Same(run(compiled), run(interpreted));
    }
}

// The bulk import's order: each line of bytes (split at line feeds) in turn through
// one pair of parsers, without a preview row, so what a line leaves behind (a longer
// line's bytes, the last date, the code's text) meets the lines after it.
void CompareSequence(QByteArrayView bytes, const SParseStyle& style, int width)
{
    EoDLineParser compiled(style, width & SynthAll, 2026), interpreted(style, width & SynthAll, 2026);
    interpreted.UseInterpreter(true);
    for (qsizetype start = 0; start <= bytes.size();) {
        qsizetype nl = bytes.indexOf('\n', start);
        if (nl < 0)
            nl = bytes.size();
        const QByteArrayView one = bytes.sliced(start, nl - start);
        auto run = [&](EoDLineParser& p) {
            return Catch<EoDResult>([&] {
                EoDResult res;
                res.kept = p.ParseLineLatin1(one, res.r);
                return res;
            });
        };
        Same(run(compiled), run(interpreted));
        start = nl + 1;
    }
}

struct Scanned {
    int count = 0;
    qsizetype cursor = 0;
    int i = 0x5a5a5a5a;
    double d = 0.25;
    QString text = QStringLiteral("unset");
    bool operator==(const Scanned& o) const
    {
        return count == o.count && cursor == o.cursor && i == o.i && SameDouble(d, o.d) && text == o.text;
    }
};

void Same(const Scanned& a, const Scanned& b)
{
    if (!(a == b))
        Differ();
}

ScanFieldArg ArgInt(int) { return ScanFieldArg::Int; }
ScanFieldArg ArgDouble(int) { return ScanFieldArg::Double; }
ScanFieldArg ArgText(int) { return ScanFieldArg::Text; }

// One fragment, scanned twice in a row (the second from where the first left the
// cursor), by the compiled form and by CLParser::Scanf.
void CompareFragment(const QString& fragment, QByteArrayView bytes, int mode, int width)
{
    static ScanFieldArg (*const kArgs[])(int) = {ArgInt, ArgDouble, ArgText};
    SParseStyle style;
    SParseItem item;
    item.nKind = 1;
    item.sFragment = fragment;
    style.items.append(item);
    CompiledScan compiled(style, kArgs[mode]);
    if (!compiled.Ready())
        return;
    const QString wide = QString::fromUtf8(bytes);
    for (int pass = 0; pass < 2; ++pass) {
        CLParser parser;
        if (pass == 0) {
            parser.SetLineLatin1(bytes);
            compiled.SetLineLatin1(bytes);
        } else {
            parser.SetLine(wide);
            compiled.SetLine(wide);
        }
        for (int round = 0; round < 2; ++round) {
            Scanned a, b;
            auto viaCompiled = Catch<int>([&] {
                switch (mode) {
                case 0: return compiled.ScanInt(0, a.i);
                case 1: return compiled.ScanDouble(0, a.d);
                default: return compiled.ScanText(0, width, a.text);
                }
            });
            auto viaParser = Catch<int>([&] {
                switch (mode) {
                case 0: return parser.Scanf(fragment, {&b.i});
                case 1: return parser.Scanf(fragment, {&b.d});
                default: return parser.Scanf(fragment, {width, &b.text});
                }
            });
            if (viaCompiled.error != viaParser.error)
                Differ();
            if (viaCompiled.error)
                break;   // the callers give the line up after an error
            a.count = viaCompiled.value;
            b.count = viaParser.value;
            a.cursor = compiled.Cursor();
            b.cursor = parser.Cursor();
            Same(a, b);
        }
    }
}

} // namespace FuzzScanCompiled_detail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FuzzScanCompiled_detail;
    if (size < 2)
        return 0;
    const int mode = data[0] % 5;
    const int width = data[1] % 48;
    const QByteArrayView rest(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const qsizetype nl = rest.indexOf('\n');
    const QString head = QString::fromLatin1(nl < 0 ? rest : rest.first(nl));
    const QByteArrayView line = nl < 0 ? QByteArrayView() : rest.sliced(nl + 1);

    if (mode == 0) {
        SParseStyle style;
        CompileParsingStyle(head, style);
        EoDLineParser compiled(style, width & SynthAll, 2026), interpreted(style, width & SynthAll, 2026);
        compiled.SetHaveRecords(width & 16);
        interpreted.SetHaveRecords(width & 16);
        CompareLines<EoDLineParser, EoDResult>(line, compiled, interpreted);
        CompareSequence(line, style, width);
    } else if (mode == 1) {
        SParseStyle style;
        CompileTransParsingStyle(head, style);
        TransLineParser compiled(style, 2026), interpreted(style, 2026);
        CompareLines<TransLineParser, TransResult>(line, compiled, interpreted);
    } else {
        CompareFragment(head, line, mode - 2, width);
    }
    return 0;
}
