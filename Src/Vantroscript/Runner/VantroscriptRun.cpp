// vantroscript-run: runs one script file on a headless chart stack built from a bar
// CSV and prints what the script left on the stack.
//
//   vantroscript-run [--scan] [--code CODE] [--limit MS] bars.csv script.py
//
// The CSV holds one daily bar a line: date (YYYY-MM-DD or YYYYMMDD), open, high, low,
// close, volume; a first line that does not start with a digit is a heading. The
// stack has one price chart "OHLCv". --scan makes it a scanning stack and runs the
// script as one scan step. Exit code 0 when the run succeeded, 1 when the script
// failed, 2 for bad input.
#include "Vantroscript.h"
#include "VantroFiles.h"

#include "Controls/ChartCtrl.h"
#include "DovrauiDate.h"
#include "Controls/GraphCStack.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"
#include "Qelpevent.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace VantroscriptRun_detail {

bool parseDate(const QString& text, DATE& date)
{
    QString digits = text.trimmed();
    digits.remove(QLatin1Char('-'));
    bool ok = false;
    const int ymd = digits.toInt(&ok);
    if (!ok || digits.size() != 8)
        return false;
    SYSTEMTIME st{};
    st.wYear = ymd / 10000;
    st.wMonth = ymd / 100 % 100;
    st.wDay = ymd % 100;
    return SystemTimeToVariantTime(&st, &date) != 0;
}

// Reads the bars; an error line goes to stderr and nothing is returned.
bool readBars(const QString& path, std::vector<SHarnessBar>& bars)
{
    QFile file;
    QString why;
    if (!Vantro_OpenRegular(file, path, why)) {
        std::fprintf(stderr, "Cannot open %s: %s\n", qPrintable(path), qPrintable(why));
        return false;
    }
    QTextStream in(&file);
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNo;
        if (line.isEmpty() || (lineNo == 1 && !line.at(0).isDigit()))
            continue;
        const QStringList f = line.split(QLatin1Char(','));
        SHarnessBar bar{};
        bool ok = f.size() >= 6 && parseDate(f[0], bar.date);
        double* values[] = {&bar.open, &bar.high, &bar.low, &bar.close, &bar.volume};
        for (int i = 0; ok && i < 5; ++i)
            *values[i] = f[i + 1].trimmed().toDouble(&ok);
        if (!ok) {
            std::fprintf(stderr, "%s:%d: expected date,open,high,low,close,volume\n", qPrintable(path), lineNo);
            return false;
        }
        bars.push_back(bar);
    }
    return true;
}

}   // namespace VantroscriptRun_detail

int main(int argc, char** argv)
{
    using namespace VantroscriptRun_detail;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bool scan = false;
    QString code = QStringLiteral("STOCK");
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString opt = args.takeFirst();
        if (opt == QLatin1String("--scan"))
            scan = true;
        else if (opt == QLatin1String("--code") && !args.isEmpty())
            code = args.takeFirst();
        else if (opt == QLatin1String("--limit") && !args.isEmpty())
            ExpertAdvisor_SetTimeLimit(args.takeFirst().toInt());
        else
            args.clear();
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vantroscript-run [--scan] [--code CODE] [--limit MS] bars.csv script.py\n");
        return 2;
    }
    std::vector<SHarnessBar> bars;
    if (!readBars(args[0], bars))
        return 2;
    QString why;
    const std::optional<QByteArray> scriptText = Vantro_ReadRegular(args[1], -1, why);
    if (!scriptText) {
        std::fprintf(stderr, "Cannot open %s: %s\n", qPrintable(args[1]), qPrintable(why));
        return 2;
    }
    const QByteArray script = *scriptText;

    GraphHarness view(1280, 720);
    view.LatchBars(GraphHarness::MakeBars(bars));
    PriceChart_Add(view, QStringLiteral("OHLCv"));
    GraphCStack& stack = view.Stack();
    stack.r_Kind() = scan ? 2 : 3;
    stack.SwapPeriodUnits(5);
    DovraField dataset(code);
    stack.ResetStock(dataset);

    const int ok = scan ? ExpertAdvisor_RunScan(&stack, script.constData())
                        : ExpertAdvisor_RunScript(&stack, script.constData());
    if (!ok && scan)
        if (Qelpevent* ev = GetQelpevent())
            std::fprintf(stderr, "%s\n", qPrintable(ev->Text()));

    std::printf("result %s\n", ok ? "ok" : "failed");
    for (const auto& [name, value] : stack.GetVarsInt())
        std::printf("int %s = %d\n", qPrintable(name), value);
    for (const auto& [name, value] : stack.GetVarsDouble())
        std::printf("double %s = %.10g\n", qPrintable(name), value);
    std::printf("selected %d\n", stack.GetSelectedShade());
    if (!stack.r_Comments().isEmpty())
        std::printf("comments %s\n", qPrintable(stack.r_Comments()));
    if (!stack.r_Description().isEmpty())
        std::printf("description %s\n", qPrintable(stack.r_Description()));
    return ok ? 0 : 1;
}
