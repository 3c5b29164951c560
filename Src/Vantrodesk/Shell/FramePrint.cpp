#include "FramePrint.h"

#include "DovrauiPrompt.h"
#include "Qelpevent.h"

#include <QAction>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QWidget>

namespace {

const QString kModule = QStringLiteral("CMainFrame::OnFilePrint");

void Refuse(const QString& message)
{
    Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(kModule).Message(message).Throw();
}

}   // namespace

FramePrint::FramePrint() = default;
FramePrint::~FramePrint() = default;

QPrinter& FramePrint::Printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

bool FramePrint::PaintPage(QWidget* window, QPrinter& printer)
{
    if (!window)
        return false;
    const QPixmap picture = window->grab();
    QPainter g;
    if (!g.begin(&printer))
        return false;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSize fitted = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
    g.drawPixmap(QRect(QPoint(0, 0), fitted), picture);
    return g.end();
}

bool FramePrint::Print(QWidget* window, bool ask)
{
    if (!window)
        return false;
    bool printed = false;
    Qelpevent_Guard(kModule, [&] {
        QPrinter& printer = Printer();
        if (ask) {
            QPrintDialog dialog(&printer, window);
            if (RunDialog(dialog) != IDOK)
                return;
        } else if (printer.outputFileName().isEmpty() && QPrinterInfo::availablePrinters().isEmpty()) {
            Refuse(QStringLiteral("No printer is installed"));
        }
        if (!PaintPage(window, printer))
            Refuse(QStringLiteral("The printer could not start"));
        printed = true;
    });
    return printed;
}

void FramePrint::FitPreview(QPrintPreviewDialog& dialog, const QWidget* window)
{
    // Most of the screen the window is on, never more than that screen holds:
    // the dialog's own size hint is a strip that shows the page at a few percent.
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize size(qMin(area.width(), qMax(area.width() * 3 / 4, 640)),
                     qMin(area.height(), qMax(area.height() * 7 / 8, 480)));
    dialog.resize(size);
    dialog.move(area.center() - QRect(QPoint(), size).center());
    // The whole page in view, with the toolbar's "Fit page" checked to say so.
    auto* preview = dialog.findChild<QPrintPreviewWidget*>();
    QAction* fitPage = nullptr;
    for (QAction* a : dialog.findChildren<QAction*>())
        if (a->objectName() == QLatin1String("fitPageAction"))
            fitPage = a;
    if (fitPage && fitPage->isCheckable())
        fitPage->trigger();
    if (preview)
        preview->setZoomMode(QPrintPreviewWidget::FitInView);
}

bool FramePrint::Preview(QWidget* window)
{
    if (!window)
        return false;
    QPrintPreviewDialog dialog(&Printer(), window);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, window,
                     [window](QPrinter* printer) { PaintPage(window, *printer); });
    FitPreview(dialog, window);
    return RunDialog(dialog) == IDOK;
}

bool FramePrint::Setup(QWidget* parent)
{
    QPageSetupDialog dialog(&Printer(), parent);
    return RunDialog(dialog) == IDOK;
}
