#pragma once
// Printing a document window: a list window prints its list (CVantroView::
// PrintedList), every row in the order shown over as many pages as they need, each
// page headed by the column titles, every shown column whole in the order shown (the
// page scaled down to the list's width when it is wider); any other window prints its
// picture on one page, scaled to the page and kept in proportion. Print asks for the
// printer first, Quick Print uses the printer last chosen (the system's default at
// first), Print Preview shows the pages, Print Setup chooses the page. Dialogs run
// through the program's prompt.
//
// Ownership: keeps the printer settings between uses. User-interface thread only.
// "No value": a null window prints nothing and the commands are disabled.
#include <memory>

class QPrintPreviewDialog;
class QPrinter;
class QTableView;
class QWidget;

class FramePrint
{
public:
    FramePrint();
    ~FramePrint();
    FramePrint(const FramePrint&) = delete;
    FramePrint& operator=(const FramePrint&) = delete;

    // False when cancelled, or when no printer could start (reported as an error
    // event with the module "CMainFrame::OnFilePrint").
    bool Print(QWidget* window, bool ask);
    bool Preview(QWidget* window);
    bool Setup(QWidget* parent);

    // Paints the window on the printer's pages (also the preview's): its list, or its picture.
    static bool PaintPage(QWidget* window, QPrinter& printer);
    // Paints every row of the list over the printer's pages.
    static bool PaintList(const QTableView& list, QPrinter& printer);
    // Sizes the preview to most of the window's screen, the whole page fitted in it.
    static void FitPreview(QPrintPreviewDialog& dialog, const QWidget* window);

private:
    QPrinter& Printer();
    std::unique_ptr<QPrinter> m_printer;
};
