// Fuzz target for the store-file loader. The first input byte picks the form:
// even - the rest is a whole file image; odd - the rest is the content, given a
// valid header and checksums here so that the parser behind them is reached.
// Whatever loads must save and load again to the same bytes and pass the
// structural check.
#include "DovraField.h"
#include "DovraNodeImpl.h"

#include <QtEndian>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool wrap = data[0] & 1;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    QByteArray image;
    if (wrap) {
        image = QByteArray::fromHex("5644545245451a0a01000000000000000000000000000000");
        if (data[0] & 2)
            image[10] = 1;   // data-store flag
        qToLittleEndian<quint64>(quint64(rest.size()), image.data() + 16);
        char crc[4];
        qToLittleEndian<quint32>(Dovra_detail::Crc32(rest.constData(), size_t(rest.size())), crc);
        image.append(crc, 4);
        qToLittleEndian<quint32>(Dovra_detail::Crc32(image.constData(), 28), crc);
        image.append(crc, 4);
        image += rest;
    } else {
        image = rest;
    }

    DovraField root;
    QString why;
    bool dataStore = false;
    if (!Dovra_Deserialise(image, root, &why, &dataStore)) {
        if (why.isEmpty() || !root.IsVoid())
            std::abort();   // a refusal must say why and hand nothing out
        return 0;
    }
    if (!root.AssertValid())
        std::abort();
    const QByteArray again = Dovra_Serialise(root, dataStore);
    DovraField back;
    if (!Dovra_Deserialise(again, back) || Dovra_Serialise(back, dataStore) != again)
        std::abort();
    (void)root.PrintText(1, 1);
    for (VantroRecurs r(root); !r.IsEoRecurs(); ++r)
        r.Push();
    return 0;
}
