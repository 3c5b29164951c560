// Arbitrary lines through every built-in end-of-day style, with every
// synthesis box checked, and through the transaction style.
#include "EoDImport.h"
#include "ParsingStyles.h"
#include "Qelpevent.h"
#include "TransImport.h"

#include <cstdint>
#include <vector>

namespace FuzzScanStyles_detail {

struct Styles {
    std::vector<SParseStyle> eod;
    SParseStyle trans;
    Styles()
    {
        for (const SParsingStyleDef& def : ParsingDefs_EoDStyles()) {
            SParseStyle s;
            CompileParsingStyle(QString::fromUtf16(def.parse), s);
            eod.push_back(s);
        }
        CompileTransParsingStyle(QString::fromUtf16(ParsingDefs_TransactionStyle().parse), trans);
    }
};

} // namespace FuzzScanStyles_detail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and shared by the later ones. The parsers are made afresh for each
    // input, so no line meets what another left behind.
    static const FuzzScanStyles_detail::Styles styles;
    const QByteArrayView line(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const SParseStyle& style : styles.eod) {
        EoDLineParser parser(style, SynthAll, 2026);
        parser.SetHaveRecords(true);
        SEoDRecord record;
        QStringList cells;
        try {
            // A kept record must carry a valid date; a line that is refused or raises an event is
            // not checked.
            if (parser.ParseLineLatin1(line, record, &cells)) {
                if (!record.date.isValid())
                    __builtin_trap();
            }
        } catch (const Qelpevent&) {
        }
    }
    TransLineParser trans(styles.trans, 2026);
    STransRecord trade;
    QStringList cells;
    try {
        // Only the way out is tested here: returning or raising a Qelpevent passes, whatever the
        // trade holds.
        trans.ParseLineLatin1(line, trade, &cells);
    } catch (const Qelpevent&) {
    }
    return 0;
}
