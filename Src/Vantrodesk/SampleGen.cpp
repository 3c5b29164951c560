// Writes the sample workspace and its product store:
//   VantrodeskSampleGen <path>           the workspace file
//   VantrodeskSampleGen --store <path>   the product and personal stores beside an existing workspace
//                                        file (a store already there is kept), and the
//                                        sample advisor map with its scripts
#include "PStoreSample.h"
#include "Qelpevent.h"
#include "WSAdvisorSample.h"
#include "WSSample.h"
#include "ZQStoreSample.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool store = argc == 3 && std::strcmp(argv[1], "--store") == 0;
    if (argc != 2 && !store) {
        std::fprintf(stderr, "usage: VantrodeskSampleGen [--store] <path>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[argc - 1]);
    if (!(store ? ZQStore_WriteSample(path, ZQStoreSampleShape(), true) && PStore_WriteSample(path, true)
                : WS_WriteSample(path))
        || (store && !WS_WriteAdvisorSample(path, true))) {
        const Qelpevent* last = GetQelpevent();
        std::fprintf(stderr, "%s\n", last ? qPrintable(last->Text()) : "failed");
        return 1;
    }
    return 0;
}
