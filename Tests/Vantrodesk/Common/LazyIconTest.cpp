// An icon drawn at its first use gives the very images of the plain icon of the
// same pixmap, in every mode and size asked, draws once for all its copies, and
// draws nothing until something asks for an image.
#include "LazyIcon.h"
#include "WSTreeImage.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

QPixmap Sample()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter g(&pm);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x2a6fb0), 1.2));
    g.setBrush(QColor(0xb5651d));
    g.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    g.drawLine(QPointF(1.5, 14), QPointF(14.5, 2));
    return pm;
}

QImage Image(const QPixmap& pm)
{
    return pm.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

TEST(LazyIcon, ImagesEqualThePlainIconsInEveryModeAndSize)
{
    const QIcon plain(Sample());
    const QIcon lazy = Vantro_LazyIcon(Sample);
    EXPECT_FALSE(lazy.isNull());
    const struct {
        const char* name;
        QSize size;
        QIcon::Mode mode;
        QIcon::State state;
    } cases[] = {
        {"normal at its size", {16, 16}, QIcon::Normal, QIcon::Off},
        {"disabled (generated grey)", {16, 16}, QIcon::Disabled, QIcon::Off},
        {"selected, checked", {16, 16}, QIcon::Selected, QIcon::On},
        {"smaller than drawn (scaled down)", {12, 12}, QIcon::Normal, QIcon::Off},
        {"larger than drawn (never scaled up)", {32, 32}, QIcon::Active, QIcon::Off},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lazy.actualSize(c.size, c.mode, c.state), plain.actualSize(c.size, c.mode, c.state));
        EXPECT_EQ(Image(lazy.pixmap(c.size, c.mode, c.state)), Image(plain.pixmap(c.size, c.mode, c.state)));
    }
    EXPECT_EQ(lazy.availableSizes(), plain.availableSizes());

    // Painted into a larger cell, as a button or tree paints it: centred the same way.
    QImage a(24, 20, QImage::Format_ARGB32_Premultiplied), b = a;
    a.fill(Qt::white);
    b.fill(Qt::white);
    {
        QPainter pa(&a), pb(&b);
        lazy.paint(&pa, QRect(0, 0, 24, 20), Qt::AlignCenter, QIcon::Disabled);
        plain.paint(&pb, QRect(0, 0, 24, 20), Qt::AlignCenter, QIcon::Disabled);
    }
    EXPECT_EQ(a, b);
}

TEST(LazyIcon, DrawsOnlyAtTheFirstUseAndOnceForAllCopies)
{
    int draws = 0;
    QIcon icon = Vantro_LazyIcon([&draws] {
        ++draws;
        return Sample();
    });
    const QIcon copy = icon;
    EXPECT_EQ(draws, 0);
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(draws, 0);
    EXPECT_FALSE(copy.pixmap(16, 16).isNull());
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(Image(icon.pixmap(16, 16)), Image(Sample()));
    EXPECT_EQ(draws, 1);
}

TEST(LazyIcon, TreeImagesAreTheBoxAndLetterDrawn)
{
    // The letter in white on the box: the image has white ink inside, the colour at
    // the box's edge, and nothing outside it.
    const QImage image = Image(WS_TreeImage(QColor(0x1565C0), QStringLiteral("D")).pixmap(16, 16));
    ASSERT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(QColor(image.pixel(3, 8)).rgb(), QColor(0x1565C0).rgb());
    int white = 0;
    for (int y = 4; y < 13; ++y)
        for (int x = 3; x < 13; ++x)
            white += QColor(image.pixel(x, y)).lightness() > 200;
    EXPECT_GT(white, 3);
    const QImage box = Image(WS_TreeImage(QColor(0x1565C0), QString()).pixmap(16, 16));
    EXPECT_NE(image, box);
}
