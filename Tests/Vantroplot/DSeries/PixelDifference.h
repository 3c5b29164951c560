#pragma once
// The first pixel where two pictures of one size differ, for a failure message (empty
// when none does).
#include <QImage>
#include <QString>

namespace DSeriesTest {

inline QString FirstDifference(const QImage& a, const QImage& b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QString::asprintf("(%d, %d): %08x vs %08x", x, y, a.pixel(x, y), b.pixel(x, y));
    return QString();
}

}   // namespace DSeriesTest
