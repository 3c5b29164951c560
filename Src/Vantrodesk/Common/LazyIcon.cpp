/*
 * Builds icons whose drawing function runs at the first request for an image or size. Both factory
 * functions wrap their callable in a LazyIconEngine, whose drawing and measuring calls go through
 * Icon() to the finished icon. Copies of the engine share one state, so a drawing made through one
 * copy serves the others.
 */
#include "LazyIcon.h"

#include <QIconEngine>
#include <QPainter>

#include <memory>

namespace {

// Holds the drawing until the first request, then answers every request from the
// plain icon of that pixmap, so sizes, modes and disabled images are Qt's own.
class LazyIconEngine : public QIconEngine
{
public:
    explicit LazyIconEngine(std::function<QIcon()> make) : m_state(std::make_shared<State>(std::move(make))) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        const qreal s = scale > 0 ? scale : 1.0;
        // QIcon multiplies the size by the ratio it is given, so the requested size is divided
        // first: 64 pixels at scale 2 asks for 32 at ratio 2.
        return Icon().pixmap(QSize(qRound(size.width() / s), qRound(size.height() / s)), s, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }
    QString key() const override { return QStringLiteral("VantroLazyIcon"); }
    // Answers without drawing, since finding out would defeat the delay.
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new LazyIconEngine(*this); }

private:
    // Shared by the copies QIcon makes, so the drawing runs once.
    struct State {
        explicit State(std::function<QIcon()> d) : make(std::move(d)) {}
        std::function<QIcon()> make;
        QIcon icon;
    };

    const QIcon& Icon()
    {
        if (m_state->make) {
            m_state->icon = m_state->make();
            // An empty function marks the icon as made, and clearing it also releases whatever it
            // captured.
            m_state->make = nullptr;
        }
        return m_state->icon;
    }

    std::shared_ptr<State> m_state;
};

} // namespace

QIcon Vantro_LazyIcon(std::function<QPixmap()> draw)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new LazyIconEngine([draw = std::move(draw)] { return QIcon(draw()); }));
}

QIcon Vantro_LazyIconOf(std::function<QIcon()> make)
{
    return QIcon(new LazyIconEngine(std::move(make)));
}
