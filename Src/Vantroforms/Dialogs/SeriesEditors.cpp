/*
 * Builds the constant layout tables that make four dialogs out of one shared list editor. Each
 * LayoutTable() fills a function-local static from a builder on its first call, and the matching
 * constructor hands that reference to VantroformsListEditor, so the dialogs differ mostly in data.
 * Events and time lines share a builder, and shades reuse the field and column helpers of both.
 * The shades dialog also adds a colour button and a swatch, which PaintSwatch() fills from the
 * series attribute at opening and after each run of the chooser.
 */
#include "SeriesEditors.h"

#include "DovrauiPrompt.h"
#include "EventKeys.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace SeriesEditors_detail {

using K = ListEditorField::Kind;

// The dated items of events and time lines; shades have no URL.
QList<ListEditorField> DatedFields(const QString& begin, const QString& end, const QString& comments, bool url)
{
    // The initialisers are positional. The URL row needs its 0 to keep 2029 in the seventh slot,
    // while the comments row has 2026 in the sixth.
    QList<ListEditorField> f{{EventKey::Begin, 2016, begin, K::Date},
                             {EventKey::End, 2017, end, K::Date}};
    // The URL goes between End and Comments, so with url the order is Begin, End, URL, Comments,
    // and without it Begin, End, Comments.
    if (url)
        f.append({EventKey::URL, 2028, QStringLiteral("Ref URL:"), K::Text, 255, 0, 2029});
    f.append({EventKey::Comments, 2027, comments, K::Text, 127, 2026});
    return f;
}

// The keys here must stay those of DatedFields(), since a column names its value by key. There is
// no URL column, so the list shows nothing of the URL that events and time lines carry.
QList<ListEditorColumn> DatedColumns()
{
    return {{QStringLiteral("Series Item Tag"), 100, QString(), K::Text},
            {QStringLiteral("Begin Time"), 100, EventKey::Begin, K::Date},
            {QStringLiteral("End Time"), 100, EventKey::End, K::Date},
            {QStringLiteral("Comments"), 200, EventKey::Comments, K::Text}};
}

// Events and time lines: one editor under two names and templates.
ListEditorLayout EventLayout(bool timelines)
{
    // EventLayout(true) gives CTimelinesDlg on template 2012, EventLayout(false) gives
    // CEventSeriesDlg on 2011. What is not chosen by the flag, such as the stem, the ids and the
    // commands, changes in both dialogs at once.
    ListEditorLayout l;
    l.className = timelines ? QStringLiteral("CTimelinesDlg") : QStringLiteral("CEventSeriesDlg");
    l.templateId = timelines ? 2012 : 2011;
    l.caption = timelines ? QStringLiteral("Time Series Management Dialog") : QStringLiteral("Event Series Management Dialog");
    l.nameExists = QStringLiteral("Events name already exists");
    l.stem = QStringLiteral("Event");
    // Filled by position and deliberately not in numeric order; sorting the numbers would give the
    // controls each other's ids.
    l.ids = {2053, 2052, 2051, 2055, 2054};
    if (timelines)
        l.labels = {QStringLiteral("Timeset name:"), QStringLiteral("Description:"), QStringLiteral("Web Reference:"),
                    QStringLiteral("Time Series Item Details")};
    else
        l.labels = {QStringLiteral("Events name "), QStringLiteral("Description"), QStringLiteral("Web Reference"),
                    QStringLiteral("Event Series Item Details")};
    l.descriptionDefault = QStringLiteral("<Description>");
    l.webRefTestMember = QStringLiteral("OnBtnClickedEventsWebRef");
    l.tagId = 2050;
    l.tagLabel = QStringLiteral("Item Tag:");
    l.tagLimit = 63;
    l.fields = DatedFields(QStringLiteral("Begin:"), QStringLiteral("End:"),
                           timelines ? QStringLiteral("Comments:") : QStringLiteral("Comments"), true);
    l.columns = DatedColumns();
    l.commands = {32783, 32784, 32785, 32786, 32787, 32788};
    return l;
}

ListEditorLayout ShadesLayout()
{
    ListEditorLayout l;
    l.className = QStringLiteral("CShadesDlg");
    l.templateId = 2002;
    l.caption = QStringLiteral("Shades Data Series Management Dialog");
    l.nameExists = QStringLiteral("Shades name already exists");
    l.stem = QStringLiteral("Shade");
    l.ids = {2021, 2022, 2023, 2024, 2014};
    l.labels = {QStringLiteral("Shades name "), QStringLiteral("Description"), QStringLiteral("Web Reference"),
                QStringLiteral("Item Details")};
    l.descriptionDefault = QStringLiteral("Description");
    l.webRefTestMember = QStringLiteral("OnBtnClickedWebRef");
    l.tagId = 2019;
    l.tagLabel = QStringLiteral("Item Tag");
    l.tagLimit = 63;
    // The false leaves out the URL row, so a shade has three fields where an event has four.
    l.fields = DatedFields(QStringLiteral("Begin"), QStringLiteral("End"), QStringLiteral("Comments"), false);
    l.columns = DatedColumns();
    // The numbers are not consecutive (32779 and 32781 are skipped), so they cannot be counted up
    // from the first one.
    l.commands = {32775, 32776, 32777, 32778, 32780, 32782};
    l.moveUpTip = QStringLiteral("Move shades item up single row");
    l.moveDownTip = QStringLiteral("Move Shades item down one row");
    return l;
}

// A trade has one date instead of a begin and an end, so it lists its own fields and columns and
// does not use the dated helpers.
ListEditorLayout TradeLayout()
{
    ListEditorLayout l;
    l.className = QStringLiteral("CTradePositionDlg");
    l.templateId = 2013;
    l.caption = QStringLiteral("Trade Positions Management Dialog");
    l.nameExists = QStringLiteral("Trades name already exists");
    l.stem = QStringLiteral("Trade");
    l.ids = {2056, 2057, 2058, 2059, 2060};
    l.labels = {QStringLiteral("Trade set name:"), QStringLiteral("Description:"), QStringLiteral("Web Reference:"),
                QStringLiteral("Trade Position Item Details")};
    l.descriptionDefault = QStringLiteral("<Description>");
    l.webRefTestMember = QStringLiteral("OnBtnClickedTradesWebRef");
    l.webRefPosts = true;
    l.tagId = 2061;
    l.tagLabel = QStringLiteral("Trade Id:");
    l.tagLimit = 31;
    l.tagPresetOnAppend = true;
    // For Units the fifth slot is the upper bound, 1000000000, which still fits a signed 32-bit
    // integer.
    l.fields = {{QStringLiteral("Code"), 2064, QStringLiteral("Stock Code:"), K::Text, 15},
                {QStringLiteral("BuySell"), 2065, QStringLiteral("Buy-Sell:"), K::Choice},
                {QStringLiteral("Date"), 2016, QStringLiteral("Date:"), K::Date},
                {QStringLiteral("Units"), 2062, QStringLiteral("Quantity:"), K::UInt, 1000000000},
                {QStringLiteral("Cost"), 2063, QStringLiteral("Cost:"), K::Double},
                {EventKey::URL, 2028, QStringLiteral("Ref URL:"), K::Text, 255, 0, 2029},
                {EventKey::Comments, 2027, QStringLiteral("Comments:"), K::Text, 127, 2026}};
    // Columns refer to fields by key and need not follow their order: the date comes before
    // Buy-Sell here and after it in the fields. A choice field is listed as plain text.
    l.columns = {{QStringLiteral("Trade Id"), 80, QString(), K::Text},
                 {QStringLiteral("Stock Code"), 70, QStringLiteral("Code"), K::Text},
                 {QStringLiteral("Trade Date"), 80, QStringLiteral("Date"), K::Date},
                 {QStringLiteral("Buy-Sell"), 50, QStringLiteral("BuySell"), K::Text},
                 {QStringLiteral("Units"), 60, QStringLiteral("Units"), K::UInt},
                 {QStringLiteral("Total Cost"), 80, QStringLiteral("Cost"), K::Double},
                 {QStringLiteral("Ref URL"), 100, EventKey::URL, K::Text},
                 {QStringLiteral("Comments"), 200, EventKey::Comments, K::Text}};
    l.commands = {32789, 32790, 32791, 32792, 32793, 32794};
    // Older trades hold their date under Begin. Without this rename the Date field and the Trade
    // Date column would not find it.
    l.renamedChild = EventKey::Begin;
    l.renamedTo = QStringLiteral("Date");
    // The answers for BuySell, the one field of kind Choice in this layout.
    l.choices = {QStringLiteral("Buy"), QStringLiteral("Sell")};
    return l;
}

} // namespace SeriesEditors_detail

using namespace SeriesEditors_detail;

// The static lives until the program ends, so the reference stays valid for every dialog built on
// it. Being a static member, it can be called in the constructor's initialiser list, before the
// object is complete.
const ListEditorLayout& CEventSeriesDlg::LayoutTable()
{
    static const ListEditorLayout layout = EventLayout(false);
    return layout;
}

CEventSeriesDlg::CEventSeriesDlg(const DovraField* parentNode, const DovraField* series, QWidget* parent)
    : VantroformsListEditor(LayoutTable(), parentNode, series, parent)
{
}

const ListEditorLayout& CTimelinesDlg::LayoutTable()
{
    static const ListEditorLayout layout = EventLayout(true);
    return layout;
}

CTimelinesDlg::CTimelinesDlg(const DovraField* parentNode, const DovraField* series, QWidget* parent)
    : VantroformsListEditor(LayoutTable(), parentNode, series, parent)
{
}

const ListEditorLayout& CTradePositionDlg::LayoutTable()
{
    static const ListEditorLayout layout = TradeLayout();
    return layout;
}

CTradePositionDlg::CTradePositionDlg(const DovraField* parentNode, const DovraField* series, QWidget* parent)
    : VantroformsListEditor(LayoutTable(), parentNode, series, parent)
{
}

// ---------------------------------------------------------------------------
const ListEditorLayout& CShadesDlg::LayoutTable()
{
    static const ListEditorLayout layout = ShadesLayout();
    return layout;
}

// The base constructor must have run, because the extra controls go into its grid, in row 0 from
// column 2 on. The swatch gets its colour later, in OnInitDialog().
CShadesDlg::CShadesDlg(const DovraField* parentNode, const DovraField* series, QWidget* parent)
    : VantroformsListEditor(LayoutTable(), parentNode, series, parent)
{
    QGridLayout* grid = SeriesGrid();
    grid->addWidget(new QLabel(QStringLiteral("Color"), this), 0, 2);
    auto* choose = SetId(new QPushButton(QStringLiteral("..."), this), 2018);
    // A push button in a QDialog is auto-default unless told otherwise, and could become the
    // button that Enter presses.
    choose->setAutoDefault(false);
    grid->addWidget(choose, 0, 3);
    m_swatch = SetId(new QLabel(this), 2025);
    m_swatch->setMinimumSize(24, 16);
    // A label does not fill its own background by default; without this the palette colour set in
    // PaintSwatch() would not show.
    m_swatch->setAutoFillBackground(true);
    grid->addWidget(m_swatch, 0, 4);
    connect(choose, &QPushButton::clicked, this, &CShadesDlg::OnBtnClickedColor);
}

void CShadesDlg::OnInitDialog()
{
    // The base goes first, so the swatch is painted from the series as the base's opening leaves
    // it.
    VantroformsListEditor::OnInitDialog();
    PaintSwatch();
}

void CShadesDlg::PaintSwatch()
{
    m_swatchColor = Series().r_Attr().SelectItem(QStringLiteral("Color")).r_data().c_uint();
    QPalette palette = m_swatch->palette();
    // Red is in the lowest byte. For example 0x00FF8000 gives red 0, green 128 and blue 255; the
    // top byte is ignored.
    palette.setColor(QPalette::Window,
                     QColor(int(m_swatchColor & 0xFF), int((m_swatchColor >> 8) & 0xFF), int((m_swatchColor >> 16) & 0xFF)));
    m_swatch->setPalette(palette);
    m_swatch->update();
}

void CShadesDlg::OnBtnClickedColor()
{
    Guard("OnBtnClickedColor", [this] {
        // A series without the attribute gets the default first.
        const DovraField colour = Series().r_Attr().DeclareItem(QStringLiteral("Color"), DovraData(kDefaultColor));
        // The chooser writes into a separate variable, and the attribute is assigned only when it
        // returns true, so a cancelled choice leaves the stored colour alone.
        uint32_t chosen = 0;
        if (Vantro_ColorDialog(colour.r_data().c_uint(), chosen, this))
            colour.r_data() = unsigned(chosen);
        // Repainted whatever the answer.
        PaintSwatch();
        UpdateStatus();
        PopulateItems();
    });
}
