/*
 * Paints a document window onto a QPrinter that Print, Preview and Setup share, so a choice made
 * in one dialog holds for the next. Print and Preview both end in PaintPage, which hands a view
 * that has a printed list to PaintList and scales a snapshot of other windows onto one page.
 * PaintList measures with the printer's own metrics, then draws page after page under one scale.
 * Each painting method opens its own QPainter, so a caller must not have one active on the same
 * printer.
 */
#include "FramePrint.h"

#include "CVantroView.h"
#include "DovrauiPrompt.h"
#include "Qelpevent.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QHeaderView>
#include <QTableView>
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

#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

namespace {

const QString kModule = QStringLiteral("CMainFrame::OnFilePrint");

// Print relies on Throw leaving its lambda: the line that marks the job as printed comes after
// both refusals.
void Refuse(const QString& message)
{
    Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(kModule).Message(message).Throw();
}

}   // namespace

FramePrint::FramePrint() = default;
FramePrint::~FramePrint() = default;

// Made at the first use, then kept, so the dialogs and the quick print work on the same settings.
QPrinter& FramePrint::Printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

bool FramePrint::PaintList(const QTableView& list, QPrinter& printer)
{
    const QAbstractItemModel* model = list.model();
    if (!model)
        return false;
    const QHeaderView* header = list.horizontalHeader();
    // The shown columns in the order shown.
    std::vector<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !header->isSectionHidden(logical))
            columns.push_back(logical);
    }
    const int rows = model->rowCount();
    QPainter g;
    if (!g.begin(&printer))
        return false;
    // The list's font at the printer's resolution; titles in bold.
    QFont font = list.font();
    // A font sized in pixels reports a point size of -1, so it falls back to 9 points.
    if (font.pointSizeF() <= 0)
        font.setPointSizeF(9);
    QFont bold = font;
    bold.setBold(true);
    // Metrics taken for the printer give widths in its pixels, the unit of the page rectangle
    // below.
    const QFontMetrics fm(font, &printer), fmBold(bold, &printer);
    const int pad = fm.averageCharWidth();
    auto text = [&](int row, int column) { return model->index(row, column).data(Qt::DisplayRole).toString(); };
    auto title = [&](int column) {
        return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().replace(QLatin1Char('\n'), QLatin1Char(' '));
    };
    // Each column as wide as its widest text, title included: nothing is cut.
    std::vector<int> widths;
    for (int column : columns) {
        int w = fmBold.horizontalAdvance(title(column));
        for (int r = 0; r < rows; ++r)
            w = std::max(w, fm.horizontalAdvance(text(r, column)));
        widths.push_back(w + 2 * pad);
    }
    const int total = std::accumulate(widths.begin(), widths.end(), 0);
    // With columns 6000 wide on a page of 4500 by 6000, the scale is 0.75 and the page holds 6000
    // / 0.75 = 8000 units of height. Rows of 100 then give 8000 / 100 - 1 = 79 per page, the one
    // taken off being the title row.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // A list wider than the page is drawn smaller, whole.
    const double scale = total > page.width() ? double(page.width()) / total : 1.0;
    const int rowHeight = std::max(fm.height(), fmBold.height()) + pad / 2 + 2;
    const int height = int(page.height() / scale);
    const int perPage = std::max(1, height / rowHeight - 1);
    // Width 0 makes a cosmetic pen: the grid stays one pixel thin whatever the scale.
    const QPen grid(Qt::gray, 0);
    auto drawRow = [&](int y, const std::function<QString(int)>& cell, const QFont& f, Qt::Alignment (*align)(const QAbstractItemModel*, int, int), int row) {
        g.setFont(f);
        int x = 0;
        for (size_t i = 0; i < columns.size(); ++i) {
            const QRect box(x, y, widths[i], rowHeight);
            g.setPen(grid);
            g.drawRect(box);
            g.setPen(Qt::black);
            g.drawText(box.adjusted(pad, 0, -pad, 0), int(align(model, row, columns[i])) | Qt::AlignVCenter, cell(columns[i]));
            x += widths[i];
        }
    };
    auto titleAlign = [](const QAbstractItemModel*, int, int) -> Qt::Alignment { return Qt::AlignLeft; };
    // Takes only the horizontal part of the model's alignment, as drawRow centres vertically
    // itself. No alignment, or one without a horizontal part, gives left.
    auto cellAlign = [](const QAbstractItemModel* m, int row, int column) -> Qt::Alignment {
        const QVariant a = m->index(row, column).data(Qt::TextAlignmentRole);
        const Qt::Alignment h = a.isValid() ? Qt::Alignment(a.toInt()) & Qt::AlignHorizontal_Mask : Qt::Alignment(Qt::AlignLeft);
        return h ? h : Qt::Alignment(Qt::AlignLeft);
    };
    int row = 0;
    // The body runs once even with no rows, so an empty list prints a page of titles. begin has
    // already opened the first page, hence newPage only once rows are drawn; perPage is at least
    // 1, so each pass moves on.
    do {
        if (row > 0 && !printer.newPage()) {
            g.end();
            return false;
        }
        // The scale would otherwise multiply from page to page: 0.75, then 0.5625.
        g.resetTransform();
        g.scale(scale, scale);
        drawRow(0, title, bold, titleAlign, -1);
        for (int n = 0; n < perPage && row < rows; ++n, ++row) {
            const int r = row;
            drawRow((n + 1) * rowHeight, [&](int column) { return text(r, column); }, font, cellAlign, r);
        }
    } while (row < rows);
    return g.end();
}

bool FramePrint::PaintPage(QWidget* window, QPrinter& printer)
{
    if (!window)
        return false;
    if (const CVantroView* view = dynamic_cast<CVantroView*>(window))
        if (const QTableView* list = view->PrintedList())
            return PaintList(*list, printer);
    const QPixmap picture = window->grab();
    QPainter g;
    if (!g.begin(&printer))
        return false;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // Enlarges as well as shrinks: a picture of 800 by 600 on a page of 4800 by 6000 becomes 4800
    // by 3600.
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
            // Cancel leaves the lambda with printed still false and raises no event.
            if (RunDialog(dialog) != IDOK)
                return;
        } else if (printer.outputFileName().isEmpty() && QPrinterInfo::availablePrinters().isEmpty()) {
            // Reached only by a quick print without an output file; a file name set on the printer
            // needs no installed device.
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
    // A screen area of 1920 by 1080 gives 1440 by 945. At 800 wide, three quarters would be 600,
    // so the lower limit of 640 applies.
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
    // Set directly as well, so the page is fitted even when the toolbar action was not found.
    if (preview)
        preview->setZoomMode(QPrintPreviewWidget::FitInView);
}

// The dialog asks for the pages through paintRequested, possibly several times, so the painting
// must be repeatable and leave the window unchanged.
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
