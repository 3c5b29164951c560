// Writes the sample workspace: VantrodeskSampleGen <path>.
#include "Qelpevent.h"
#include "WSSample.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: VantrodeskSampleGen <path>\n");
        return 2;
    }
    if (!WS_WriteSample(QString::fromLocal8Bit(argv[1]))) {
        const Qelpevent* last = GetQelpevent();
        std::fprintf(stderr, "%s\n", last ? qPrintable(last->Text()) : "failed");
        return 1;
    }
    return 0;
}
