/*
 * Edits the settings of several download directory watches, one tab per watch, from tables that
 * give each page its keys and texts. The dialog's constructor clears old keys from the
 * configuration node; OnInitDialog then makes the pages, and each page's constructor brings its
 * own item up to the current layout before its OnInitDialog adds missing values and fills the
 * controls. These upgrades and defaults enter m_config while the dialog opens, whereas the
 * controls are written back by accept alone, through DoOK of each page. Clock, switch rule and
 * names come from the caller, the first two before OnInitDialog.
 */
#include "WatchSettingsDialogs.h"

#include "ConfigDialogParts.h"
#include "DovrauiPrompt.h"
#include "Qelpevent.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>

#include <cmath>

using namespace ConfigDialogParts;

// One page: its class (error module, object name), item, keys, styles, upgrade steps, texts.
struct WatchPageLayout {
    const char* className;
    int templateId;
    const char* label;
    const char* item;
    const char* wildcard;        // the wildcard key
    const char* styles;          // '|'-separated, sorted as the box shows them; null: no style box
    const char* defaultStyle;
    // Length limit of the folder text, 63 or 255 in the tables below; the wildcard has a fixed
    // limit of 255.
    int folderChars;
    const char* oldItem;         // an older name of the item, renamed first (null: none)
    const char* movedWildcard;   // the wildcard key older layouts kept as an attribute
    const char* oldWildcard;     // an older name of the wildcard child (null: none)
    bool dropStyle;              // older items carried a style this page has not
    const char* group;
    const char* folderLabel;
    const char* wildcardLabel;
    const char* styleLabel;
    const char* check;
    const char* line1;
    const char* line2;
    const char* browseTitle;
};

namespace WatchSettingsDialogs_detail {

// The order matters beyond looks: SelectIndex takes the first entry that begins with the stored
// text, so "Metastock" has to stand before "MetastockVol", or the longer name would be picked for
// the shorter one.
const char* const kEoDStyles = "EzyChart|InsightTrader|Metastock|MetastockVol|StockEasy";
const char* const kShortStyles = "ASIC - CSV";
const char* const kEoDLine1 = "1. Settings configure directory monitoring for EoD data downloads and subsequent bulk update";
const char* const kEoDLine2 = "2. Sample EoD wildcard include \"ASXEQUITIES*.txt\" for commsec";
const char* const kY2DLine1 = "1. Settings configure directory monitoring for Y2Date data downloads and subsequent bulk update";

// The tables are filled by position. Many neighbouring members are plain strings, so a member
// added or swapped in WatchPageLayout can still compile while texts and keys land in the wrong
// places.
const WatchPageLayout kMarket1{
    "ZQStoreConfigMarket1Dlg", 2032, "OHLCv EoD", "BulkOHLCvEoD", "Wildcard4EoD", kEoDStyles, "StockEasy", 255, nullptr,
    "Wildcard4EoD", nullptr, false, "Datastore End-of-Day (EoD) file update monitoring",
    "EoDay download directory to be monitored (<name> resolves to current username):", "EoD File Wildcard:",
    "EoD Parsing Style:", "Monitor EoD download directory for updates", kEoDLine1, kEoDLine2,
    "Select EoD Download Directory"};
const WatchPageLayout kMarket2{
    "ZQStoreConfigMarket2Dlg", 2033, "OHLCv DSet", "SingleOHLCvDSets", "Wildcard4SDSets", kEoDStyles, "StockEasy", 63,
    "BulkZAZezoz", "Wildcard4SDSets", "WildCard4EoD", false, "Datastore DSet file monitoring",
    "OHLCv data set download directory to be monitored (<name> resolves to current username):", "Data Set File Wildcard:",
    "DSet Parsing Style:", "Monitor Data Sets download directory for updates",
    "1. Settings configure directory monitoring for single stock data set downloads and subsequent update.",
    "2. Sample Data Set wildcard include \"StockEasy-*.txt\" for \"StockEasy\" formatted data sets",
    "Select ZQStore Download Directory"};
// "BulkY2DateShorts" is an old name here but the current item of kPersonal3. On a shared
// configuration node this page would rename the other one's settings away, so the two dialogs need
// separate nodes.
const WatchPageLayout kMarket3{
    "ZQStoreConfigMarket3Dlg", 2034, "Y2Date Shorts", "BulkOHLCsY2Date", "Wildcard4Y2Date", kShortStyles, "ASIC - CSV", 255,
    "BulkY2DateShorts", "Wildcard4Y2Date", nullptr, false,
    "Datastore Short Selling daily year to date (Y2Date) file update monitoring",
    "Y2Date download directory to be monitored (<name> resolves to current username):", "Y2Date File Wildcard:",
    "Y2Date Parsing Style:", "Monitor Y2Date download directory for updates", kY2DLine1,
    "2. Sample Y2Date wildcard include \"RR20*SSDailyYTD.csv\" for ASIC", "Select Short Selling Y2Date Download Directory"};

const WatchPageLayout kPersonal1{
    "CZAZezozConfig1Dlg", 2017, "OHLCv EoD", "BulkOHLCvEoD", "Wildcard4EoD", kEoDStyles, "StockEasy", 255, nullptr,
    "Wildcard4EoD", nullptr, false, "ZAZezoz End-of-Day (EoD) file update monitoring",
    "EoDay download directory to be monitored:", "EoD File Wildcard:", "EoD Parsing Style:",
    "Monitor EoD download directory for updates", kEoDLine1, kEoDLine2, "Select EoD Download Directory"};
const WatchPageLayout kPersonal2{
    "CZAZezozConfig2Dlg", 2016, "ZAZezoz Merge", "BulkZAZezozMerge", "Wildcard4Merge", nullptr, nullptr, 63, "BulkZAZezoz",
    "Wildcard4EoD", "WildCard4EoD", true, "ZAZezoz file update monitoring", "ZAZezoz download directory to be monitored:",
    "ZAZezoz File Wildcard:", nullptr, "Monitor EoD download directory for updates",
    "1. Settings configure directory monitoring for ZAZezoz data downloads and subsequent extraction merge.",
    "2. Sample ZAZezoz wildcard include \"ASX*.Vdeskpds\" for ASX Personnel Data Store", "Select ZAZezoz Download Directory"};
const WatchPageLayout kPersonal3{
    "CZAZezozConfig3Dlg", 2029, "Y2Date Shorts", "BulkY2DateShorts", "Wildcard4Y2Date", kShortStyles, "ASIC - CSV", 255,
    nullptr, "Wildcard4Y2Date", nullptr, false, "ZAZezoz Short Selling daily year to date (Y2Date) file update monitoring",
    "Y2Date download directory to be monitored:", "Y2Date File Wildcard:", "Y2Date Parsing Style:",
    "Monitor Y2Date download directory for updates", kY2DLine1,
    "2. Sample T2Date wildcard include \"RR20*SSDailyYTD.csv\" for ASIC", "Select Short Selling Y2Date Download Directory"};

// The order of the pages is the tab order, and the chosen tab is stored by index; reordering them
// makes an existing configuration reopen on another page.
const WatchSettingsDlg::Layout kMarket{"ZQStoreConfigMarketDlg", 2031, "Datastore Country-Market Configuration Dialog",
                                     "Market name:",
                                     "1. Should Datastore's be exchanged, consideration should be given to your data privacy.",
                                     false, {&kMarket1, &kMarket2, &kMarket3}};
const WatchSettingsDlg::Layout kPersonal{"CZAZezozConfigDlg", 2010, "ZAZezoz Configuration Dialog", "ZAZezoz name:",
                                       "1. Should ZAZezoz's be exchanged, consideration should be given to your data privacy.",
                                       true, {&kPersonal1, &kPersonal2, &kPersonal3}};

// The first four keys are written in each page's own item, so pages can share them; the dialog
// writes Description and ActiveTabIndex in the configuration node itself.
const QString kDownloadDir = QStringLiteral("DownloadDir");
const QString kParsingStyle = QStringLiteral("ParsingStyle");
const QString kMonitor = QStringLiteral("Monitor4Updates");
const QString kLastUpdate = QStringLiteral("LastUpdate");
const QString kWatchDescription = QStringLiteral("Description");
const QString kActiveTab = QStringLiteral("ActiveTabIndex");

QString L(const char* text)
{
    return QString::fromLatin1(text);
}

// The entry CB_SELECTSTRING picks from index 0: the first, searching from the second
// entry and wrapping, that begins with the text (ignoring case); -1 for none. An empty
// text selects nothing.
int SelectIndex(const QComboBox* box, const QString& text)
{
    const int n = box->count();
    // Each string begins with the empty text, so without this test the search would select an
    // entry for a missing style.
    if (text.isEmpty() || n == 0)
        return -1;
    // With five entries the order of i is 1, 2, 3, 4, 0; with a single entry k is 1 and i is 0, so
    // that entry is still examined.
    for (int k = 1; k <= n; ++k) {
        const int i = k % n;
        if (box->itemText(i).startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

// A DATE cut to its whole second, as the pickers hold it (cut, not rounded: a file of
// the same second is not taken for newer).
COleDateTime WholeSeconds(const COleDateTime& t)
{
    // A value a hair below a whole second is that second.
    const double seconds = std::floor(DATE2Normalised(t) * 86400.0 + 1e-6);
    // Noon plus 0.7 seconds gives 43200.7, is cut to 43200 and returns as 0.5 of a day. Near day
    // 45000 neighbouring doubles lie about 6e-7 seconds apart, so the added 1e-6 covers one
    // rounding step and noon does not fall back to 11:59:59.
    return COleDateTime(Normalised2DATE(seconds / 86400.0));
}

} // namespace WatchSettingsDialogs_detail

using namespace WatchSettingsDialogs_detail;

// ---------------------------------------------------------------------------
WatchSettingsPage::WatchSettingsPage(const WatchPageLayout& layout, const DovraField& config, QWidget* parent)
    : QWidget(parent), m_layout(layout)
{
    setObjectName(L(layout.className));
    const QString item = L(layout.item);
    // The rename must come before the existence check and DeclareItem below; otherwise a new item
    // would be declared while the stored settings still sat under the old name.
    if (layout.oldItem) {
        DovraRefactor_Rename(config, L(layout.oldItem), item);
        // An item renamed among the attributes would be read by nothing: it joins the children.
        DovraRefactor_Move(config.r_Attr(), config, item);
    }
    // A watch the dialog makes now ran no monitor before: its check starts off.
    m_itemWasThere = config.Exists(item);
    m_item = config.DeclareItem(item);
    // Settings that once lay in the configuration's attributes go to this page's item.
    // Monitor4Updates, ParsingStyle and LastUpdate are common to the pages, so the page made first
    // takes them and later pages find none left there.
    const QString moved = L(layout.movedWildcard);
    for (const QString& key : {moved, kMonitor, kParsingStyle, kLastUpdate})
        DovraRefactor_Move(config.r_Attr(), m_item, key);
    // The second pass turns the item's own attributes into children, the only place where the rest
    // of the page reads them.
    for (const QString& key : {kWatchDescription, kDownloadDir, moved, kMonitor, kParsingStyle, kLastUpdate})
        DovraRefactor_Move(m_item.r_Attr(), m_item, key);
    // Follows both moves, because either of them may just have brought a style into the item.
    if (layout.dropStyle)
        DovraRefactor_Delete(m_item, kParsingStyle);
    if (layout.oldWildcard)
        DovraRefactor_Rename(m_item, L(layout.oldWildcard), L(layout.wildcard));
    // Has to stay after the moves: a setting still among the attributes at this point would be
    // lost.
    m_item.r_Attr().Truncate();

    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(L(layout.group), this);
    outer->addWidget(group);
    auto* form = new QFormLayout(group);
    auto* folderRow = new QHBoxLayout;
    m_folder = new QLineEdit(this);
    // Object names are control ids and repeat on each page, so a lookup by name has to start from
    // the page and not from the dialog.
    m_folder->setObjectName(QStringLiteral("2043"));
    m_folder->setMaxLength(layout.folderChars);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("2041"));
    // Push buttons in a QDialog are auto-default, so Enter in an edit could otherwise open the
    // folder dialog.
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &WatchSettingsPage::OnBtnClickedDownloadDirectory);
    folderRow->addWidget(m_folder);
    folderRow->addWidget(browse);
    form->addRow(new QLabel(L(layout.folderLabel), this));
    form->addRow(folderRow);
    m_wildcard = new QLineEdit(this);
    m_wildcard->setObjectName(QStringLiteral("2020"));
    m_wildcard->setMaxLength(255);
    form->addRow(L(layout.wildcardLabel), m_wildcard);
    if (layout.styles) {
        m_style = new QComboBox(this);
        m_style->setObjectName(QStringLiteral("2047"));
        form->addRow(L(layout.styleLabel), m_style);
    }
    auto* timeRow = new QHBoxLayout;
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("2048"));
    m_date->setCalendarPopup(true);
    m_time = new QTimeEdit(this);
    m_time->setObjectName(QStringLiteral("2049"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    timeRow->addWidget(m_date);
    timeRow->addWidget(m_time);
    auto* lastUpdate = new QLabel(QStringLiteral("Last Update:"), this);
    lastUpdate->setObjectName(QStringLiteral("2026"));
    form->addRow(lastUpdate, timeRow);
    m_monitor = new QCheckBox(L(layout.check), this);
    m_monitor->setObjectName(QStringLiteral("2042"));
    form->addRow(m_monitor);
    form->addRow(new QLabel(QStringLiteral("OPERATIONS:"), this));
    form->addRow(new QLabel(L(layout.line1), this));
    form->addRow(new QLabel(L(layout.line2), this));
}

QString WatchSettingsPage::Label() const
{
    return L(m_layout.label);
}

void WatchSettingsPage::OnInitDialog(const std::function<COleDateTime()>& clock, const SwitchRule& switchedOn)
{
    Qelpevent_Guard(L(m_layout.className) + QStringLiteral("::OnInitDialog"), [&] {
        // Filling an empty box makes Qt select its first entry; the setCurrentIndex at the end
        // replaces that, with -1 when the stored style is not offered, and DoOK then leaves the
        // stored style alone.
        if (m_style)
            m_style->addItems(L(m_layout.styles).split(u'|'));
        // Without a third argument DeclareItem adds the value only when the key is missing and
        // returns the child either way, so a new watch holds the placeholder text before OK is
        // pressed.
        m_folder->setText(m_item.DeclareItem(kDownloadDir, DovraData(QStringLiteral("<Download Directory>"))).r_data().c_wstr());
        const QString wildcard = L(m_layout.wildcard);
        m_wildcard->setText(m_item.DeclareItem(wildcard, DovraData(u'<' + wildcard + u'>')).r_data().c_wstr());
        QString style;
        if (m_style)
            style = m_item.DeclareItem(kParsingStyle, DovraData(L(m_layout.defaultStyle))).r_data().c_wstr();
        // The state the monitors find in the item, declared as such when the key is missing.
        const bool on = switchedOn && m_itemWasThere
                            ? switchedOn(m_item)
                            : m_item.Exists(kMonitor) && m_item.SelectItem(kMonitor).r_data().c_int() != 0;
        // A flag already stored is not changed here, even when the switch rule decided otherwise;
        // the check box shows the rule's answer, and DoOK writes it.
        m_item.DeclareItem(kMonitor, DovraData(on ? 1 : 0));
        m_monitor->setChecked(on);
        // The default is cut to the second because the pickers hold no fraction; an unchanged time
        // is then written back by DoOK as the same moment.
        const COleDateTime now = WholeSeconds(clock ? clock() : COleDateTime::GetCurrentTime());
        const COleDateTime last(m_item.DeclareItem(kLastUpdate, DovraData(double(DATE(now)))).r_data().c_double());
        // An invalid stored date has no parts to show, so the pickers keep their initial values.
        if (last.IsValid()) {
            m_date->setDate(QDate(last.GetYear(), last.GetMonth(), last.GetDay()));
            m_time->setTime(QTime(last.GetHour(), last.GetMinute(), last.GetSecond()));
        }
        if (m_style)
            m_style->setCurrentIndex(SelectIndex(m_style, style));
    });
}

// The third argument 1 makes DeclareItem replace the stored value, unlike the calls in
// OnInitDialog. The page must have been filled first, since the controls are written as they
// stand.
void WatchSettingsPage::DoOK()
{
    m_item.DeclareItem(kDownloadDir, DovraData(m_folder->text()), 1);
    m_item.DeclareItem(L(m_layout.wildcard), DovraData(m_wildcard->text()), 1);
    m_item.DeclareItem(kMonitor, DovraData(m_monitor->isChecked() ? 1 : 0), 1);
    // Without a selection the stored style stays (it may be a name the box does not offer).
    if (m_style && m_style->currentIndex() >= 0)
        m_item.DeclareItem(kParsingStyle, DovraData(m_style->currentText()), 1);
    const QDate d = m_date->date();
    const QTime t = m_time->time();
    const COleDateTime last(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    m_item.DeclareItem(kLastUpdate, DovraData(double(DATE(last))), 1);
}

void WatchSettingsPage::OnBtnClickedDownloadDirectory()
{
    QString chosen;
    if (Vantro_FolderDialog(L(m_layout.browseTitle), m_folder->text(), chosen, this) && !chosen.isEmpty())
        m_folder->setText(chosen);
}

// ---------------------------------------------------------------------------
WatchSettingsDlg::WatchSettingsDlg(const Layout& layout, const DovraField* config, QWidget* parent)
    : VantroformsDialog(L(layout.className), layout.templateId, L(layout.caption), parent), m_layout(layout)
{
    if (config)
        m_config = config->r_Object();
    SetKeyRule(KeyRule::Consume);
    // Older layouts: a leftover login item, unnamed items, the description as an
    // attribute, settings that now live in the pages' items.
    DovraRefactor_Delete(m_config, QStringLiteral("CDEDuvivConfigDlg"));
    DovraRefactor_Delete(m_config.r_Attr(), QString());
    DovraRefactor_Delete(m_config, QString());
    DovraRefactor_Move(m_config.r_Attr(), m_config, kWatchDescription);
    // The pages take a folder over from their own item's attributes but not from the
    // configuration's, so this one is dropped. Monitor4Updates, ParsingStyle and LastUpdate must
    // not be deleted here, because the first page still moves them into its item.
    DovraRefactor_Delete(m_config.r_Attr(), kDownloadDir);
    DovraRefactor_Delete(m_config.r_Attr(), QStringLiteral("FileTimeLast"));

    auto* form = new QFormLayout(this);
    m_name = AddEdit(this, form, L(layout.nameLabel), 2045, 127);
    // The name is for display: it is set through SetStoreName or SetMarketName, and accept does
    // not write it.
    m_name->setReadOnly(true);
    m_description = AddEdit(this, form, QStringLiteral("Description:"), 2046, 127);
    m_tabs = SetId(new QTabWidget(this), 2083);
    form->addRow(m_tabs);
    AddNotes(form, {L(layout.notes)});
    AddOkCancel(this, form);
}

// The store name is kept in either case but shown only when the layout says that the name is the
// store's; the market dialog gets its text from SetMarketName instead.
void WatchSettingsDlg::SetStoreName(const QString& name)
{
    m_storeName = name;
    if (m_layout.nameIsStore)
        m_name->setText(name);
}

WatchSettingsPage* WatchSettingsDlg::Page(int index) const
{
    // Gives null for an index outside the tabs, and so for each index before OnInitDialog has made
    // the pages.
    return qobject_cast<WatchSettingsPage*>(m_tabs->widget(index));
}

void WatchSettingsDlg::OnInitDialog()
{
    // This key lacks the final "s" of kMonitor, so the current flag, which the first page still
    // has to move, is not touched.
    DovraRefactor_Delete(m_config.r_Attr(), QStringLiteral("Monitor4Update"));
    m_description->setText(m_config.DeclareItem(kWatchDescription, DovraData(QStringLiteral("<Description>"))).r_data().c_wstr());
    // Each page upgrades its item when it is made; a failing page ends the set-up
    // with the pages made so far, as a page that cannot be created would.
    for (const WatchPageLayout* layout : m_layout.pages) {
        // The constructor must finish its upgrade before OnInitDialog reads the item, and m_config
        // has to be through the dialog constructor's clean-up by then.
        auto* page = new WatchSettingsPage(*layout, m_config, m_tabs);
        page->OnInitDialog(m_clock, m_switchRule);
        m_tabs->addTab(page, page->Label());
    }
    const int stored = m_config.DeclareItem(kActiveTab, DovraData(0)).r_data().c_int();
    // With three pages, a stored 2 opens the last tab, while 3 or -1 falls back to the first.
    m_tabs->setCurrentIndex(stored >= 0 && stored < m_tabs->count() ? stored : 0);
}

void WatchSettingsDlg::accept()
{
    Guard("OnOK", [this] {
        m_config.DeclareItem(kWatchDescription, DovraData(m_description->text()), 1);
        for (int i = 0; i < m_tabs->count(); ++i)
            if (WatchSettingsPage* page = Page(i))
                page->DoOK();
        // Stored as an index into the tabs, which OnInitDialog checks against the number of pages
        // when it reads it back.
        m_config.DeclareItem(kActiveTab, DovraData(m_tabs->currentIndex()), 1);
        // Comes last, so an exception from one of the writes skips it and the dialog is not
        // accepted; values written before that stay in the configuration.
        QDialog::accept();
    });
}

ZQStoreConfigMarketDlg::ZQStoreConfigMarketDlg(const DovraField* config, QWidget* parent)
    : WatchSettingsDlg(kMarket, config, parent)
{
}

void ZQStoreConfigMarketDlg::SetMarketName(const QString& name)
{
    NameEdit()->setText(name);
}

// The layout kPersonal marks the name as the store's, so SetStoreName fills the name field and no
// setter of its own is needed.
CZAZezozConfigDlg::CZAZezozConfigDlg(const DovraField* config, QWidget* parent)
    : WatchSettingsDlg(kPersonal, config, parent)
{
}
