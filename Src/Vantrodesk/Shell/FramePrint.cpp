#include "FramePrint.h"

#include "DovrauiPrompt.h"
#include "Qelpevent.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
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

bool FramePrint::Preview(QWidget* window)
{
    if (!window)
        return false;
    QPrintPreviewDialog dialog(&Printer(), window);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, window,
                     [window](QPrinter* printer) { PaintPage(window, *printer); });
    return RunDialog(dialog) == IDOK;
}

bool FramePrint::Setup(QWidget* parent)
{
    QPageSetupDialog dialog(&Printer(), parent);
    return RunDialog(dialog) == IDOK;
}
