#include "CVantroView.h"
#include "DovrauiModal.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

CVantroView* Vantro_ViewOf(QWidget* widget)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(widget))
        widget = sub->widget();
    return dynamic_cast<CVantroView*>(widget);
}

namespace {

// The document window that holds the view, or the view itself without one.
QWidget* FrameOf(QWidget* view)
{
    for (QWidget* w = view->parentWidget(); w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub;
    return view;
}

} // namespace

void Vantro_CloseViewWindow(QWidget* view)
{
    QWidget* frame = FrameOf(view);
    // The frame's own hold (Vantro_HoldCloseWhileModal) keeps a framed view; a view
    // without one is kept here alike while a dialog or popup of its own is open.
    if (frame == view && Vantro_ModalLoopUnder(view)) {
        Vantro_AfterEndingModalLoops(view, QStringLiteral("close"), [v = QPointer<QWidget>(view)] {
            if (v)
                v->close();
        });
        return;
    }
    frame->close();
}

void Vantro_DropViewWindow(QWidget* view)
{
    Vantro_CloseAfterModalLoops(FrameOf(view));
}

QString DocOpenPath(WPARAM wParam, LPARAM lParam)
{
    // A store manager travels as a pointer, which needs 64 bits here.
    return QStringLiteral("%1:%2").arg(qint64(wParam)).arg(qint32(lParam));
}

QString Vantro_TemplateName(VantroTemplate kind)
{
    switch (kind) {
    case VantroTemplate::OleContainer: return QStringLiteral("Embedded object");
    case VantroTemplate::DataSetList: return QStringLiteral("Data set list");
    case VantroTemplate::PriceChart: return QStringLiteral("Price chart");
    case VantroTemplate::PFigureChart: return QStringLiteral("Point and figure chart");
    case VantroTemplate::WebPage: return QStringLiteral("Web page");
    case VantroTemplate::Script: return QStringLiteral("Script editor");
    case VantroTemplate::FolioTrans: return QStringLiteral("Portfolio transactions");
    case VantroTemplate::FolioDivns: return QStringLiteral("Portfolio dividends");
    case VantroTemplate::Scan: return QStringLiteral("Scan");
    case VantroTemplate::ScanChart: return QStringLiteral("Scan chart");
    }
    return QStringLiteral("Unknown");
}
