// Markup boxes put down from kept images must look as the callout drawn directly (the
// helpers' white layer, the brush, the outline): pointer up, down or none, long and
// short, thin and thick pens, see-through and solid brushes; a painter that scales
// gets the direct drawing; the text's size and layout follow the font.
#include "Annotations/Markups/MarkupBoxes.h"

#include "ObjectModel/GDIpHelpers.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdlib>

namespace MarkupBoxesTest {

QImage Canvas()
{
    QImage image(160, 260, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(200, 220, 240));
    return image;
}

// Pixels farther apart than `tolerance` in any channel, except within `reach` of
// `corner`: the helper draws its outline as an open line from and back to the box's
// top-left corner, whose pen caps square that one corner, where a closed outline
// joins it as it joins the others.
int Differing(const QImage& a, const QImage& b, int tolerance, QPoint corner = QPoint(-100, -100), int reach = 0)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (std::abs(x - corner.x()) <= reach && std::abs(y - corner.y()) <= reach)
                continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance
                 || std::abs(qBlue(p) - qBlue(q)) > tolerance;
        }
    return n;
}

TEST(MarkupBoxes, KeptShapesLookAsTheCalloutDrawnDirectly)
{
    const struct Row {
        const char* name;
        int width, height, pointerRow, penWidth, alpha;
    } rows[] = {
        {"pointer down, long", 40, 15, 230, 1, 40},
        {"pointer down, short", 33, 14, 40, 1, 40},
        {"pointer up", 51, 15, 5, 1, 255},
        {"no pointer", 28, 16, 110, 1, 40},
        {"thick pen, pointer up", 40, 15, 10, 3, 120},
    };
    const int left = 50, top = 100;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QPen pen(QColor(10, 60, 30));
        pen.setWidthF(r.penWidth);
        const QBrush brush(QColor(250, 120, 20, r.alpha));

        QImage direct = Canvas();
        {
            QPainter g(&direct);
            g.setRenderHint(QPainter::Antialiasing, true);
            GDIp_DrawCallout(g, pen, left, top, left + r.width, top + r.height, r.pointerRow, &brush);
        }
        // The shape is kept by a first paint elsewhere and put down by the second.
        MarkupBoxLook look;
        QImage kept = Canvas();
        for (int paint = 0; paint < 2; ++paint) {
            QImage elsewhere = Canvas();
            QPainter g(paint == 0 ? &elsewhere : &kept);
            g.setRenderHint(QPainter::Antialiasing, true);
            EXPECT_EQ(look.Update(g, pen, {brush}, QFont(QStringLiteral("Arial"), 9), Qt::black), paint == 0);
            look.Begin(g);
            look.Draw(g, left - 20 * (1 - paint), top, QSize(r.width, r.height), r.pointerRow, 0, MarkupBoxText());
        }
        // Rounding of the combined fill, and the outline's corners, may differ a little.
        const QPoint corner(left, top);
        EXPECT_EQ(Differing(direct, kept, 12, corner, r.penWidth + 1), 0);
        EXPECT_LE(Differing(direct, kept, 3, corner, r.penWidth + 1), 2 * (r.width + r.height));
        // The box's inside is the brush over white, opaque.
        const QRgb inside = kept.pixel(left + r.width / 2, top + r.height / 2);
        EXPECT_EQ(qAlpha(inside), 255);
        EXPECT_NEAR(qGreen(inside), (120 * r.alpha + 255 * (255 - r.alpha)) / 255, 2);
        // The pointer's tip is drawn (ink at its row, at the box's middle).
        if (r.pointerRow > top + r.height || r.pointerRow < top) {
            const int tipY = r.pointerRow > top ? r.pointerRow - 1 : r.pointerRow + 1;
            EXPECT_NE(kept.pixel(left + (r.width + 1) / 2, tipY), Canvas().pixel(0, 0));
        }
    }
}

TEST(MarkupBoxes, AScalingPainterGetsTheDirectDrawing)
{
    const QPen pen(Qt::black);
    const QBrush brush(QColor(0, 0, 255, 40));
    QImage direct = Canvas(), kept = Canvas();
    for (QImage* image : {&direct, &kept}) {
        QPainter g(image);
        g.setRenderHint(QPainter::Antialiasing, true);
        g.scale(2.0, 2.0);
        if (image == &direct) {
            GDIp_DrawCallout(g, pen, 10, 20, 50, 35, 90, &brush);
            continue;
        }
        MarkupBoxLook look;
        look.Update(g, pen, {brush}, QFont(QStringLiteral("Arial"), 9), Qt::black);
        look.Begin(g);
        look.Draw(g, 10, 20, QSize(40, 15), 90, 0, MarkupBoxText());
    }
    EXPECT_EQ(Differing(direct, kept, 12, QPoint(20, 40), 3), 0);
}

TEST(MarkupBoxes, TextsAreMeasuredOnceAndAgainWhenTheirTextOrTheLookChanges)
{
    QImage image = Canvas();
    QPainter g(&image);
    MarkupBoxLook look;
    const QPen pen(Qt::black);
    const QBrush brush(Qt::white);
    EXPECT_TRUE(look.Update(g, pen, {brush}, QFont(QStringLiteral("Arial"), 9), Qt::black));
    EXPECT_FALSE(look.Update(g, pen, {brush}, QFont(QStringLiteral("Arial"), 9), Qt::black));
    MarkupBoxText text;
    EXPECT_FALSE(text.IsLaid());
    const QSize small = text.Prepare(g, look, QStringLiteral("B100@2.50"));
    const GDIp_TextBox measured = GDIp_MeasureText(g, QStringLiteral("B100@2.50"), look.Font());
    EXPECT_EQ(small, QSize(int(measured.exactWidth), int(measured.exactHeight)));
    EXPECT_TRUE(text.IsLaid());
    EXPECT_EQ(text.Prepare(g, look, QStringLiteral("B100@2.50")), small);
    EXPECT_GT(text.Prepare(g, look, QStringLiteral("B100000@2.50")).width(), small.width());
    // A larger font is a new look: the same text is measured again, larger.
    EXPECT_TRUE(look.Update(g, pen, {brush}, QFont(QStringLiteral("Arial"), 18), Qt::black));
    EXPECT_GT(text.Prepare(g, look, QStringLiteral("B100@2.50")).height(), small.height());
    EXPECT_TRUE(text.Prepare(g, look, QString()).isEmpty());
    EXPECT_TRUE(text.IsEmpty());
}

}   // namespace MarkupBoxesTest
