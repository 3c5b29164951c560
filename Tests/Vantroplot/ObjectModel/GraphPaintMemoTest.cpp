// The paint memo writes back only the rectangle its drawing changed, yet decides on the
// whole area under the painter's clip: pixels the drawing left as they were (drawn over
// in their own colour) still count, because other pixels beneath would come out
// otherwise. A drawing that changes nothing is written back as nothing.
//
// Tolerance: none (the memo writes back the very pixels drawn).
#include "ObjectModel/GraphPaintMemo.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace GraphPaintMemoTest {

QImage Blank()
{
    QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// A black square at `x` beneath, then the memo's layer: an antialiased black line over
// the square's place and a small red box far from it.
QImage Paint(GraphPaintMemo& memo, int squareX, bool* reused = nullptr)
{
    QImage image = Blank();
    QPainter g(&image);
    g.fillRect(QRect(squareX, 20, 40, 40), Qt::black);
    const bool wrote = memo.Paint(g, QByteArrayView("layer"), [](QPainter& p) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(Qt::black, 3));
        p.drawLine(QPointF(25, 40), QPointF(55, 40));   // inside the square at x 20
        p.fillRect(QRect(150, 90, 10, 10), Qt::red);
        p.restore();
    });
    if (reused)
        *reused = wrote;
    return image;
}

TEST(GraphPaintMemo, RepaintOverTheSamePixelsWritesBackWhatWasDrawn)
{
    GraphPaintMemo memo;
    GraphPaintMemo fresh;
    const QImage first = Paint(memo, 20);
    Paint(memo, 20);
    bool reused = false;
    const QImage third = Paint(memo, 20, &reused);
    EXPECT_TRUE(reused);
    EXPECT_EQ(third, first);
    EXPECT_EQ(memo.Reuses(), 1);
}

// The line over the square changed no pixel; the square moving away makes it show.
TEST(GraphPaintMemo, PixelsTheDrawingLeftAsTheyWereStillDecide)
{
    GraphPaintMemo memo;
    Paint(memo, 20);
    Paint(memo, 20);
    bool reused = true;
    const QImage moved = Paint(memo, 100, &reused);
    EXPECT_FALSE(reused);
    GraphPaintMemo other;
    EXPECT_EQ(moved, Paint(other, 100));
    EXPECT_NE(moved.pixel(40, 40), QColor(Qt::white).rgb()) << "the line shows where the square was";
}

TEST(GraphPaintMemo, ADrawingThatChangesNothingIsWrittenBackAsNothing)
{
    GraphPaintMemo memo;
    const auto paint = [&memo](bool* reused) {
        QImage image = Blank();
        QPainter g(&image);
        *reused = memo.Paint(g, QByteArrayView("none"), [](QPainter& p) { p.fillRect(QRect(5, 5, 10, 10), Qt::white); });
        return image;
    };
    bool reused = false;
    paint(&reused);
    paint(&reused);
    EXPECT_FALSE(reused);
    EXPECT_EQ(paint(&reused), Blank());
    EXPECT_TRUE(reused);
}

// Rows are written back as they are compared: a row beneath that differs further down
// puts back the rows already written before drawing, or the translucent box would be
// blended twice.
TEST(GraphPaintMemo, ARowThatDiffersBelowTheWrittenRowsPutsThemBack)
{
    const auto paint = [](GraphPaintMemo& memo, int squareY, bool* reused) {
        QImage image = Blank();
        QPainter g(&image);
        g.fillRect(QRect(20, squareY, 30, 10), Qt::black);
        *reused = memo.Paint(g, QByteArrayView("translucent"),
                             [](QPainter& p) { p.fillRect(QRect(10, 5, 100, 20), QColor(255, 0, 0, 100)); });
        return image;
    };
    GraphPaintMemo memo;
    bool reused = false;
    paint(memo, 80, &reused);
    paint(memo, 80, &reused);
    const QImage moved = paint(memo, 90, &reused);
    EXPECT_FALSE(reused);
    GraphPaintMemo other;
    EXPECT_EQ(moved, paint(other, 90, &reused));
}

// A key compared by its bytes: another key draws anew.
TEST(GraphPaintMemo, AnotherKeyDrawsAnew)
{
    GraphPaintMemo memo;
    Paint(memo, 20);
    Paint(memo, 20);
    QImage image = Blank();
    QPainter g(&image);
    int drawn = 0;
    EXPECT_FALSE(memo.Paint(g, QByteArrayView("other"), [&](QPainter&) { ++drawn; }));
    EXPECT_EQ(drawn, 1);
}

} // namespace GraphPaintMemoTest
