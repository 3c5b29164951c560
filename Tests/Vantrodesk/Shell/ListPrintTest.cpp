// A list window prints all its rows, over as many pages as they need, each page
// headed by the column titles and every column whole: the data set's list of the
// full sample (DNJ, decades of days) printed with File > Print to a PDF file as the
// user chooses it in the print dialog, and shown with Print Preview. The pages are
// read back from the file: their text, not their pixels, so no font matters.
#include "ShellFixture.h"

#include "CMainFrame.h"
#include "DataSetList.h"
#include "ZQStoreView.h"
#include "ZQStoreViewMenus.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace ListPrintTest {
using namespace ShellTest;

class ListPrint : public ShellFixture
{
protected:
    CZAZezozListView* OpenDnjList()
    {
        const QString ws = Path("Sample.Vdeskws");
        CopyFullSample(ws);
        Start({ws});
        ZQStoreView* pane = ProductStorePane();
        EXPECT_NE(pane, nullptr);
        QTreeWidgetItem* dnj = pane ? ProductStoreItem(pane, ZQStoreMenu::OHLCvs, QStringLiteral("DNJ")) : nullptr;
        EXPECT_NE(dnj, nullptr);
        if (!dnj || !ChooseInPane(pane, dnj, ZQStoreCmd::ViewOHLCvs))
            return nullptr;
        CZAZezozListView* list = nullptr;
        VantroTest::PumpUntil([&] {
            for (CVantroView* v : app->MainFrame()->Views())
                if (v->Kind() == VantroTemplate::DataSetList)
                    list = static_cast<CZAZezozListView*>(v->Widget());
            return list != nullptr;
        }, 20000);
        return list;
    }
    // File > Print as the user gives it: the entry of the File menu, then in the print
    // dialog the printer "Print to File (PDF)" and the file name, then Print.
    void PrintToPdf(const QString& pdf)
    {
        prompt.AnswerDialog([&](QDialog& d) {
            d.show();
            auto* printers = d.findChild<QComboBox*>(QStringLiteral("printers"));
            ASSERT_NE(printers, nullptr);
            const int toFile = printers->findText(QStringLiteral("PDF"), Qt::MatchContains);
            ASSERT_GE(toFile, 0);
            printers->setCurrentIndex(toFile);
            auto* name = d.findChild<QLineEdit*>(QStringLiteral("filename"));
            ASSERT_NE(name, nullptr);
            name->setText(pdf);
            auto* buttons = d.findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        app->MainFrame()->UpdateCommandUI();
        QAction* print = app->MainFrame()->Action(ID_FILE_PRINT);
        ASSERT_NE(print, nullptr);
        ASSERT_TRUE(print->isEnabled());
        print->trigger();
        Pump();
    }
};

TEST_F(ListPrint, EveryRowOverAsManyPagesAsNeededEachColumnWhole)
{
    CZAZezozListView* list = OpenDnjList();
    ASSERT_NE(list, nullptr);
    const int rows = list->Model()->rowCount();
    ASSERT_GT(rows, 3000) << "the full sample's DNJ";
    // A window showing a few dozen rows, its last column cut by the window's edge.
    app->MainFrame()->resize(900, 700);
    Pump();
    const QString pdf = Path("list.pdf");
    PrintToPdf(pdf);
    ASSERT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
    ASSERT_TRUE(QFileInfo::exists(pdf));

    QPdfDocument doc;
    ASSERT_EQ(doc.load(pdf), QPdfDocument::Error::None);
    const int pages = doc.pageCount();
    ASSERT_GT(pages, 1);
    const int columns = list->Model()->columnCount();
    QStringList titles;
    for (int c = 0; c < columns; ++c)
        titles << list->Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    // The rows in order, each once: every cell of row r is on the page where row r is.
    int next = 0;
    std::vector<int> perPage;
    for (int p = 0; p < pages; ++p) {
        SCOPED_TRACE(p);
        const QPdfSelection all = doc.getAllText(p);
        const QString text = all.text();
        for (const QString& t : titles)
            EXPECT_TRUE(text.contains(t)) << "the column title '" << t.toStdString() << "' heads the page";
        // Nothing drawn beyond the page.
        const QSizeF size = doc.pagePointSize(p);
        const QRectF box = all.boundingRectangle();
        EXPECT_TRUE(QRectF(QPointF(0, 0), size).contains(box)) << "text inside the page";
        // The rows of this page: the lines that begin with the next rows' first cells.
        const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
        int onPage = 0;
        for (const QString& line : lines) {
            if (next >= rows)
                break;
            QStringList cells;
            for (int c = 0; c < columns; ++c)
                cells << list->Model()->index(next, c).data().toString().trimmed();
            bool whole = true;
            int at = 0;
            for (const QString& cell : cells) {
                if (cell.isEmpty())
                    continue;
                at = line.indexOf(cell, at);
                whole = whole && at >= 0;
                if (at < 0)
                    break;
                at += cell.size();
            }
            if (whole) {
                ++onPage;
                ++next;
            }
        }
        perPage.push_back(onPage);
    }
    EXPECT_EQ(next, rows) << "every row printed whole, in order";
    ASSERT_FALSE(perPage.empty());
    for (size_t p = 0; p + 1 < perPage.size(); ++p)
        EXPECT_EQ(perPage[p], perPage[0]) << "page " << p << " is as full as the first";
    EXPECT_GE(perPage.back(), 1);
    EXPECT_LE(perPage.back(), perPage[0]);
    EXPECT_GT(perPage[0], 20) << "a page holds many rows";

    // Print Preview shows the same pages.
    int previewPages = -1;
    prompt.AnswerDialog([&](QDialog& d) {
        d.show();
        auto* preview = d.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        VantroTest::PumpUntil([&] { return preview->pageCount() > 0; }, VantroTest::kSoonMs);
        previewPages = preview->pageCount();
        d.reject();
    });
    // The main window active again after the print dialog, the list its active window.
    app->MainFrame()->activateWindow();
    app->MainFrame()->ActivateView(list);
    Pump();
    app->MainFrame()->UpdateCommandUI();
    QAction* preview = app->MainFrame()->Action(ID_FILE_PRINT_PREVIEW);
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->isEnabled());
    preview->trigger();
    Pump();
    EXPECT_EQ(previewPages, pages);
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

} // namespace ListPrintTest
