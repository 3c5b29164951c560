#include "WSTreeImage.h"

#include <QPainter>
#include <QPixmap>

QIcon WS_TreeImage(const QColor& colour, const QString& letter)
{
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
    return QIcon(pm);
}
