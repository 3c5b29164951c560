/*
 * Passes output lines to the installed writer, or prints them to standard error while the writer
 * is empty. The two script functions shape their lines and go through WS_Output with the Debug
 * list.
 */
#include "WSOutput.h"

#include "Qelpevent.h"

#include <cstdio>
#include <utility>

namespace {
WSOutputWriter& Writer()
{
    // Built on first use, so installing a writer does not depend on static initialisation order.
    static WSOutputWriter writer;
    return writer;
}
} // namespace

WSOutputWriter WS_SetOutputWriter(WSOutputWriter writer)
{
    return std::exchange(Writer(), std::move(writer));
}

void WS_Output(WSOutputList list, const QStringList& lines)
{
    if (Writer()) {
        Writer()(list, lines);
        return;
    }
    for (const QString& line : lines)
        std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

void WS_OutputScriptFailure(const Qelpevent& failure, const QString& traceback)
{
    QStringList lines = failure.Text().split(QLatin1Char('\n'));
    // Trimming first keeps a final line break from adding an empty line.
    if (!traceback.trimmed().isEmpty())
        lines += traceback.trimmed().split(QLatin1Char('\n'));
    WS_Output(WSOutputList::Debug, lines);
}

void WS_OutputScriptPrinted(const QStringList& lines)
{
    WS_Output(WSOutputList::Debug, lines);
}
