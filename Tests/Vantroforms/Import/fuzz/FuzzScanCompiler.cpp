// Arbitrary templates through both compilers, each compiled style applied to a
// few lines; and arbitrary formats straight through the scanner, with a
// destination of the right type for every field the format asks for.
#include "CLParser.h"
#include "EoDImport.h"
#include "ParsingStyles.h"
#include "Qelpevent.h"

#include <cstdint>
#include <vector>

namespace FuzzScanCompiler_detail {

// Destinations in the order the format's directives take them.
struct Destinations {
    // Holds pointers into the arrays below, so the object must stay where it is while args is in
    // use.
    std::vector<ScanArg> args;
    int ints[64] = {};
    unsigned uints[64] = {};
    double doubles[64] = {};
    QString texts[64];
    QChar chars[64];
    int n = 0;

    explicit Destinations(QStringView f)
    {
        // Each directive takes at most one slot, so checking n before each one keeps the index
        // inside the 64-element arrays.
        for (qsizetype p = 0; p < f.size() && n < 64; ++p) {
            const QChar c = f[p];
            if (c == u'\\') {
                // An escaped character is literal text: \%f asks for no destination.
                ++p;
            } else if (c == u'$' && p + 1 < f.size() && (f[p + 1] == u'E' || f[p + 1] == u'J')) {
                args.emplace_back(&ints[n++]);
            } else if (c == u'%') {
                ++p;
                if (p < f.size() && f[p] == u'*') {
                    // A star takes its width from an int argument ahead of the field's own
                    // pointer, 0 to 39 here: a format of 45 characters gives 5.
                    args.emplace_back(int(f.size() % 40));
                    ++p;
                }
                while (p < f.size() && f[p].isDigit())
                    ++p;
                if (p >= f.size())
                    break;
                switch (f[p].unicode()) {
                case u'i': case u'a': args.emplace_back(&ints[n]); break;
                case u'x': args.emplace_back(&uints[n]); break;
                case u'f': case u'F': args.emplace_back(&doubles[n]); break;
                case u's': case u'T': args.emplace_back(&texts[n]); break;
                case u'c': args.emplace_back(&chars[n]); break;
                default: break;
                }
                // One index serves all the arrays, so a directive uses up the slot in each of
                // them, whichever type it asked for.
                ++n;
            }
        }
    }
};

} // namespace FuzzScanCompiler_detail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int mode = data[0] % 3;
    const QByteArrayView rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    // The input holds a format (or template) and a line, split at the first line feed.
    const qsizetype nl = rest.indexOf('\n');
    const QString head = QString::fromLatin1(nl < 0 ? rest : rest.first(nl));
    const QByteArrayView line = nl < 0 ? QByteArrayView() : rest.sliced(nl + 1);

    if (mode == 2) {
        FuzzScanCompiler_detail::Destinations d(head);
        CLParser parser;
        parser.SetLineLatin1(line);
        // Each round scans on from the cursor the last one left, and the cursor is checked even
        // after a raised event. It may equal the line's size, which is the end of the line.
        for (int round = 0; round < 3; ++round) {
            try {
                parser.Scanf(head, d.args.data(), qsizetype(d.args.size()));
            } catch (const Qelpevent&) {
            }
            if (parser.Cursor() < 0 || parser.Cursor() > parser.Line().size())
                __builtin_trap();
        }
        return 0;
    }

    SParseStyle style;
    if (mode == 0)
        CompileParsingStyle(head, style);
    else
        CompileTransParsingStyle(head, style);
    // Whatever the template, even an empty one, the compiled style must hold at least one item and
    // one column. Compiling stands outside any try, so an event raised there ends the run.
    if (style.items.isEmpty() || style.columns.isEmpty())
        __builtin_trap();
    for (const SParseItem& item : style.items) {
        if (item.nColumn < 0 || item.nColumn >= style.columns.size())
            __builtin_trap();
    }
    if (mode == 0) {
        EoDLineParser parser(style, SynthAll, 2026);
        SEoDRecord record;
        QStringList cells;
        try {
            // One parser and one record take the line as bytes and then the template as wide text;
            // an event from the first call skips the second.
            parser.ParseLineLatin1(line, record, &cells);
            parser.ParseLine(head, record, &cells);
        } catch (const Qelpevent&) {
        }
    }
    return 0;
}
