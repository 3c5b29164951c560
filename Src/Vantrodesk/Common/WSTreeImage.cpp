/*
 * Draws the small tree icons of the panes: a rounded box in a given colour, with an optional white
 * letter. WS_StoreTreeImages makes the store tree's set from a fixed table by calling WS_TreeImage
 * for each row.
 */
#include "WSTreeImage.h"
#include "LazyIcon.h"

#include <QPainter>
#include <QPixmap>

QIcon WS_TreeImage(const QColor& colour, const QString& letter)
{
    // Drawn when first shown: the panes make many of these before the first paint.
    return Vantro_LazyIcon([colour, letter] {
        // Runs after WS_TreeImage has returned, which is why the colour and letter are captured by
        // value.
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setPen(colour.darker());
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
        if (!letter.isEmpty()) {
            p.setPen(Qt::white);
            QFont f = p.font();
            f.setPixelSize(9);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRect(1, 2, 14, 12), Qt::AlignCenter, letter);
        }
        // Painting must end before the pixmap is handed out.
        p.end();
        return pm;
    });
}

QList<QIcon> WS_StoreTreeImages()
{
    struct Look { QColor colour; const char* letter; };
    // A row's position becomes its icon's index in the returned list, so reordering rows changes
    // which icon an index gives.
    static const Look looks[] = {
        {QColor(0x1565C0), "D"}, {QColor(0xE0A000), ""}, {QColor(0xFFC940), ""}, {Qt::gray, ""},
        {Qt::gray, ""},          {Qt::gray, ""},         {Qt::gray, ""},         {QColor(0x2E7D32), "$"},
        {QColor(0x6A1B9A), "E"},
    };
    QList<QIcon> icons;
    for (const Look& look : looks)
        icons << WS_TreeImage(look.colour, QString::fromLatin1(look.letter));
    return icons;
}
