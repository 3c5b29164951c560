#pragma once
// The scan script of the benchmarks: walk the closes bar by bar and keep running
// sums of the last 20 and 50; select the data set when the 20-bar average ends
// above the 50-bar one. The series handle is the price series the script reads.
#include <string>

// The loop's body over the close `c`, indented by `indent` more spaces than the
// loop; it keeps closes, n, s20 and s50. The plain-Python yardsticks run the same.
inline std::string ScanBench_LoopBody(int indent = 0)
{
    const std::string pad(size_t(indent) + 4, ' ');
    std::string body;
    for (const char* line : {"closes.append(c)", "n += 1", "s20 += c", "s50 += c", "if n > 20:",
                             "    s20 -= closes[n - 21]", "if n > 50:", "    s50 -= closes[n - 51]"})
        body += pad + line + "\n";
    return body;
}

inline std::string ScanBench_Script(int seriesHandle)
{
    return "import QzRoot, QzScanner, QzSeries\n"
           "h = QzRoot.CScannerOpen('this')\n"
           "hs = " + std::to_string(seriesHandle) + "\n"
           "step = QzScanner.Step\n"
           "value = QzSeries.GetValue_d\n"
           "QzScanner.Rewind(h)\n"
           "closes = []\n"
           "s20 = s50 = 0.0\n"
           "n = 0\n"
           "while step(h, 5, 1):\n"
           "    c = value(hs, 'Close', 5, 0)\n" +
           ScanBench_LoopBody() +
           "QzScanner.ES_Selected(h, 1 if n >= 50 and s20 / 20 > s50 / 50 else 0)\n";
}
