/*
 * Edits the text attributes, overwrite switch and name of one price data set. A single attribute
 * table drives the form: the constructor builds a row from each entry, OnInitDialog fills the
 * boxes and accept writes them back, with the box id as the link between the three. The stock code
 * and the overwrite switch stand outside that table and are handled separately in each step. The
 * web address buttons work on the text now in the boxes, so an address can be tried before it is
 * stored.
 */
#include "OHLCvSeriesDialog.h"

#include "ConfigDialogParts.h"
#include "DovrauiWeb.h"
#include "VantroMgr.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

using namespace ConfigDialogParts;

namespace OHLCvSeriesDialog_detail {

// The attributes in the order they are declared and stored.
struct Attribute {
    const char* key;
    const char* def;
    // Control looks the box up by this id on load, store and test, so it must be unique within the
    // dialog.
    int editId;
    const char* label;
    int maxChars;
    int testId;   // 0: no Test button
};
// The order here is also the order of the rows on the form.
const Attribute kAttributes[] = {
    {.key = "ExchangeCode", .def = "<Exchange>", .editId = 2080, .label = "Exchange Code:", .maxChars = 127,
     .testId = 0},
    {.key = "ISIN", .def = "", .editId = 2115, .label = "ISIN:", .maxChars = 127, .testId = 0},
    {.key = "StockName", .def = "<Stock name>", .editId = 2066, .label = "Stock Name:", .maxChars = 127, .testId = 0},
    {.key = "StockComments", .def = "<Stock comments>", .editId = 2067, .label = "Comments:", .maxChars = 127,
     .testId = 0},
    {.key = "StockHPageURL", .def = "https://www.google.com/", .editId = 2069, .label = "Home Page:", .maxChars = 255,
     .testId = 2075},
    {.key = "StockWikiURL", .def = "https://en.wikipedia.org/", .editId = 2076, .label = "Wiki Page:",
     .maxChars = 255, .testId = 2077},
    {.key = "StockBlog1URL", .def = "https://hotcopper.com.au/asx/<stockcode>", .editId = 2068,
     .label = "Webref#1 URL:", .maxChars = 255, .testId = 2073},
    {.key = "StockBlog2URL", .def = "", .editId = 2072, .label = "Webref#2 URL:", .maxChars = 255, .testId = 2074},
    {.key = "StockStat1URL", .def = "https://finance.yahoo.com/q?s=<stockcode>.AX", .editId = 2082,
     .label = "Webref#3 URL:", .maxChars = 255, .testId = 2083},
    {.key = "StockStat2URL", .def = "https://www.asx.com.au/asx/share-price-research/company/<stockcode>",
     .editId = 2085, .label = "Webref#3 URL:", .maxChars = 255, .testId = 2086},
};
// Kept out of the table because it is stored as an int and shown as a check box, not as text.
const QString kOverwrite = QStringLiteral("Overwrite");
const QString kStockCode = QStringLiteral("<stockcode>");

} // namespace OHLCvSeriesDialog_detail

using namespace OHLCvSeriesDialog_detail;

COHLCvSeriesDlg::COHLCvSeriesDlg(const DovraField* parentNode, const DovraField* dataset, QWidget* parent)
    : VantroformsItemDialog(QStringLiteral("COHLCvSeriesDlg"), 2015, QStringLiteral("Datastore Market-OHLCvs Configuration Dialog"),
                            QStringLiteral("OHLCv stock name already exists"), parentNode, dataset, parent)
{
    SetKeyRule(KeyRule::Consume);
    auto* form = new QFormLayout(this);
    m_code = AddEdit(this, form, QStringLiteral("Stock code: "), 2064, 127);
    // Programmatic changes emit textChanged too, so this also runs when OnInitDialog sets a stored
    // name.
    connect(m_code, &QLineEdit::textChanged, this, [this] { DoStatusUpdate(); });
    // Pairs button ids with handlers. A testId in kAttributes without an entry here would give a
    // button that does nothing when clicked.
    const struct {
        int testId;
        void (COHLCvSeriesDlg::*handler)();
    } tests[] = {
        {2075, &COHLCvSeriesDlg::OnBtnClickedHPageURL}, {2077, &COHLCvSeriesDlg::OnBtnClickedWikiURL},
        {2073, &COHLCvSeriesDlg::OnBtnClickedBlog1URL}, {2074, &COHLCvSeriesDlg::OnBtnClickedBlog2URL},
        {2083, &COHLCvSeriesDlg::OnBtnClickedStat1URL}, {2086, &COHLCvSeriesDlg::OnBtnClickedStat2URL},
    };
    for (const Attribute& a : kAttributes) {
        if (a.testId == 0) {
            AddEdit(this, form, QString::fromLatin1(a.label), a.editId, a.maxChars);
            continue;
        }
        // The heading is tied to the home page box, the first row with a Test button; if another
        // address row were moved above it, the heading would appear too late.
        if (a.editId == 2069)
            form->addRow(new QLabel(QStringLiteral("Web Reference URL's"), this));
        QLineEdit* edit = nullptr;
        QPushButton* test = AddEditWithTest(this, form, QString::fromLatin1(a.label), a.editId, a.maxChars, a.testId, &edit);
        for (const auto& t : tests)
            if (t.testId == a.testId)
                connect(test, &QPushButton::clicked, this, t.handler);
    }
    m_overwrite = SetId(new QCheckBox(QStringLiteral("Enable Datastore merge sequence overwrites"), this), 2008);
    form->addRow(m_overwrite);
    AddNotes(form, {QStringLiteral("1.  Reference URL's will be assigned to UI Ribbon bar External Reference URL buttons"),
                    QStringLiteral("2.  Stock code will be automatically substituted for \"<stockcode>\" sequence.")});
    AddOkCancel(this, form);
}

QString COHLCvSeriesDlg::NameText() const
{
    // Returns the text as typed, outer spaces included; accept trims its own copy.
    return m_code->text();
}

void COHLCvSeriesDlg::OnInitDialog()
{
    const DovraField item = Item();
    if (!item) {
        // A new data set: the boxes show the defaults it will take.
        for (const Attribute& a : kAttributes)
            Control<QLineEdit>(a.editId)->setText(QString::fromLatin1(a.def));
        // Nothing is declared on this path, and the code box and the check box are left as they
        // were built.
        return;
    }
    for (const Attribute& a : kAttributes) {
        // The value passed here is only a default for a missing attribute; accept passes a third
        // argument of 1 to store the box's text.
        const DovraField at = item.r_Attr().DeclareItem(QString::fromLatin1(a.key), DovraData(QString::fromLatin1(a.def)));
        Control<QLineEdit>(a.editId)->setText(at.r_data().c_wstr());
    }
    // Any nonzero number shows as checked, and accept writes it back as 1: a stored 5 becomes 1
    // after OK.
    m_overwrite->setChecked(item.r_Attr().DeclareItem(kOverwrite, DovraData(0)).r_data().c_int() != 0);
    m_code->setText(item.GetName());
}

void COHLCvSeriesDlg::accept()
{
    Guard("OnOK", [this] {
        // The name is settled before anything is written, so a refusal leaves the attributes
        // untouched. Outer spaces are dropped: " ABC " is offered as "ABC".
        if (!AcceptName(m_code->text().trimmed()))
            return;   // refused and reported: the dialog stays open
        // Fetched only after AcceptName, because a new data set has no item before its name is
        // accepted.
        const DovraField item = Item();
        // Texts are stored untrimmed, and an emptied box is stored as empty text, not as its
        // default.
        for (const Attribute& a : kAttributes)
            item.r_Attr().DeclareItem(QString::fromLatin1(a.key), DovraData(Control<QLineEdit>(a.editId)->text()), 1);
        DovraRefactor_Delete(item, QStringLiteral("Description"));
        item.r_Attr().DeclareItem(kOverwrite, DovraData(m_overwrite->isChecked() ? 1 : 0), 1);
        if (m_pMgr)
            m_pMgr->PageFlags(item, VantroMgr::PageModified, 0);
        // Qualified with the base class, since a plain accept() would call this override again.
        QDialog::accept();
    });
}

// With code "A&B", "q?s=<stockcode>.AX" becomes "q?s=A%26B.AX"; without the encoding, the "&"
// would start a new query parameter. The match is case-sensitive, so "<StockCode>" stays as it is.
QString COHLCvSeriesDlg::ExpandAddress(const QString& address, const QString& code, bool withCode)
{
    if (!withCode || code.isEmpty())
        return address;
    QString expanded = address;
    return expanded.replace(kStockCode, QString::fromLatin1(QUrl::toPercentEncoding(code)));
}

// Shared by the six button handlers. The code is trimmed as in accept, so the address tried uses
// the same code that OK would store.
void COHLCvSeriesDlg::OpenAddress(const char* member, int editId, bool withCode)
{
    Guard(member, [&] {
        const QString module = ClassName() + QStringLiteral("::") + QLatin1String(member);
        Vantro_OpenWebAddress(ExpandAddress(Control<QLineEdit>(editId)->text(), m_code->text().trimmed(), withCode), module);
    });
}

void COHLCvSeriesDlg::OnBtnClickedHPageURL()
{
    // With false, a "<stockcode>" typed into this box is passed on unreplaced.
    OpenAddress("OnBtnClickedHPageURL", 2069, false);
}

void COHLCvSeriesDlg::OnBtnClickedWikiURL()
{
    OpenAddress("OnBtnClickedWikiURL", 2076, false);
}

void COHLCvSeriesDlg::OnBtnClickedBlog1URL()
{
    OpenAddress("OnBtnClickedBlog1URL", 2068, true);
}

void COHLCvSeriesDlg::OnBtnClickedBlog2URL()
{
    OpenAddress("OnBtnClickedBlog2URL", 2072, true);
}

void COHLCvSeriesDlg::OnBtnClickedStat1URL()
{
    OpenAddress("OnBtnClickedStat1URL", 2082, true);
}

void COHLCvSeriesDlg::OnBtnClickedStat2URL()
{
    // The id is that of the edit box, not of its button (2086), because OpenAddress looks up a
    // QLineEdit.
    OpenAddress("OnBtnClickedStat2URL", 2085, true);
}
