// Arbitrary bytes as a short-position report: every table stays inside its
// bounds, and a failure is a raised event, never a crash.
#include "Qelpevent.h"
#include "ShortsReport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ShortsReport report;
    try {
        report.ParseBytes(bytes, QStringLiteral("fuzz.csv"), QStringLiteral("Fuzz::Parse"), 8);
    } catch (const Qelpevent&) {
    }
    const qsizetype dates = report.Dates().size();
    if (report.DateHeadings().size() != dates)
        __builtin_trap();
    for (const ShortsRow& row : report.Rows()) {
        if (qsizetype(row.shorts.size()) != dates || qsizetype(row.shares.size()) != dates)
            __builtin_trap();
    }
    return 0;
}
