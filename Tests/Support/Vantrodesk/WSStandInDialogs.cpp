/*
 * Turns a layout, a caption plus a list of keyed fields, into a plain Qt form that edits one
 * DovraField node. The constructor copies the node's current values into widgets, accept() checks
 * the name where the layout has one, and WriteTo() copies the widgets back. The entry points call
 * WriteTo() only after RunDialog answers IDOK, so a cancelled form leaves the node as it was.
 * Layouts are shared statics, and an entry point that extends the caption works on a copy. The
 * series, parse and merge entry points open no form and go straight to a common error event.
 */
#include "WSStandInDialogs.h"

#include "DovrauiPromptCore.h"
#include "Qelpevent.h"
#include "WSWorkspace.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <algorithm>

namespace WSStandInDialogs_detail {

// Finds the stored item behind a field. An attribute and a flag are looked up in the same place;
// only the callers treat them differently. A name is not an item, so it yields an empty field, as
// the constructor expects for anything it cannot load.
DovraField ItemOf(const DovraField& node, const WSDialogField& f)
{
    switch (f.where) {
    case WSDialogField::Attribute:
    case WSDialogField::Flag: return node.r_Attr().SelectItem(f.key);
    case WSDialogField::Child: return node.SelectItem(f.key);
    case WSDialogField::Name: break;
    }
    return DovraField();
}

} // namespace WSStandInDialogs_detail

// ---- the stand-in dialog

WSNodeDialog::WSNodeDialog(const WSDialogLayout& layout, const DovraField& siblingsOf, const DovraField& node, QWidget* owner)
    : QDialog(owner), m_layout(layout), m_siblingsOf(siblingsOf), m_node(node)
{
    setWindowTitle(layout.caption);
    auto* form = new QFormLayout(this);
    for (const WSDialogField& f : layout.fields) {
        QString text;
        // An empty node means a new one is being entered: every text stays empty and every box
        // starts unchecked.
        if (node) {
            // Name must be handled before ItemOf, which has no item for it. For a flag the
            // presence of the item alone gives "1"; its data is not read, so a flag stored with
            // empty data still shows as checked.
            if (f.where == WSDialogField::Name)
                text = node.GetName();
            else if (DovraField item = WSStandInDialogs_detail::ItemOf(node, f))
                text = f.where == WSDialogField::Flag ? QStringLiteral("1") : item.r_data().c_wstr();
        }
        if (f.where == WSDialogField::Flag) {
            auto* box = new QCheckBox(this);
            // The object name is the only link between widget and field: Value() and SetValue()
            // search by it, so keys must be unique within a layout.
            box->setObjectName(f.key);
            box->setChecked(!text.isEmpty());
            form->addRow(f.key, box);
        } else {
            auto* edit = new QLineEdit(text, this);
            edit->setObjectName(f.key);
            form->addRow(f.key, edit);
        }
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK is routed to the override, so the name check runs before the dialog can close.
    connect(buttons, &QDialogButtonBox::accepted, this, &WSNodeDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &WSNodeDialog::reject);
    form->addRow(buttons);
}

// Looks for a line edit first, then for a check box. An unknown key gives the same empty string as
// an unchecked box, so a mistyped key goes unnoticed here.
QString WSNodeDialog::Value(const QString& key) const
{
    if (auto* edit = findChild<QLineEdit*>(key))
        return edit->text();
    if (auto* box = findChild<QCheckBox*>(key))
        return box->isChecked() ? QStringLiteral("1") : QString();
    return QString();
}

// For a check box any non-empty text sets it, so "0" checks it too and only an empty string clears
// it. An unknown key is ignored.
void WSNodeDialog::SetValue(const QString& key, const QString& value)
{
    if (auto* edit = findChild<QLineEdit*>(key))
        edit->setText(value);
    else if (auto* box = findChild<QCheckBox*>(key))
        box->setChecked(!value.isEmpty());
}

// Relies on the name field having the key "Name", as the layouts here do. Surrounding blanks are
// dropped, so "  Daily " becomes "Daily"; without such a field the result is empty.
QString WSNodeDialog::EnteredName() const
{
    return Value(QStringLiteral("Name")).trimmed();
}

void WSNodeDialog::accept()
{
    // The check depends on the field's kind, not on its key. Layouts without a Name field, such as
    // the workspace configuration, skip it and close at once.
    const bool named = std::any_of(m_layout.fields.begin(), m_layout.fields.end(),
                                   [](const WSDialogField& f) { return f.where == WSDialogField::Name; });
    if (named) {
        const QString name = EnteredName();
        QString refusal;
        // Tested after trimming, so a name of blanks only is refused, even if the layout has no
        // name-exists text.
        if (name.isEmpty()) {
            refusal = QStringLiteral("A name is required");
        } else if (!m_layout.nameExists.isEmpty() && m_siblingsOf) {
            for (int i = 0, n = m_siblingsOf.GetCount(); i < n; ++i) {
                DovraField child = m_siblingsOf.Child(i);
                // The edited node is skipped, so it can keep its own name or change only its case.
                // Among the others case is ignored: "daily" is refused beside "Daily".
                if (child != m_node && child.GetName().compare(name, Qt::CaseInsensitive) == 0) {
                    refusal = m_layout.nameExists;
                    break;
                }
            }
        }
        if (!refusal.isEmpty()) {
            // Returning without reaching QDialog::accept() is what keeps the form open, with the
            // typed text still in it for correction.
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(m_layout.module)
                .Message(refusal)
                .SetFParam(QStringLiteral("Name"), name)
                .Cancel();
            return;   // the dialog stays open
        }
    }
    QDialog::accept();
}

// Needs an existing node; RunNode creates a new one before calling this. Each field is written,
// changed or not.
void WSNodeDialog::WriteTo(const DovraField& node) const
{
    for (const WSDialogField& f : m_layout.fields) {
        const QString value = Value(f.key);
        switch (f.where) {
        // Trimmed just as in EnteredName(), so the stored name is the one accept() compared.
        case WSDialogField::Name: node.r_name().c_name(value.trimmed()); break;
        // Clearing the text does not remove the attribute: it stays declared with an empty value.
        // Only flags are deleted.
        case WSDialogField::Attribute: node.r_Attr().DeclareItem(f.key).r_data() = value; break;
        case WSDialogField::Child: node.DeclareItem(f.key).r_data() = value; break;
        case WSDialogField::Flag:
            // Presence is the whole value of a flag, so no data is written, matching how the
            // constructor reads it.
            if (value.isEmpty())
                node.r_Attr().Delete(f.key);
            else
                node.r_Attr().DeclareItem(f.key);
            break;
        }
    }
}

// ---- the stand-ins

namespace WSStandInDialogs_detail {

// Shared by both chart layouts, which differ only in caption and module. The order of the list is
// the order of the rows in the form.
WSDialogLayout ChartLayout(const QString& caption, const QString& module, const QString& exists)
{
    return {caption, module, exists,
            {{QStringLiteral("Name"), WSDialogField::Name},
             {WSKey::Description, WSDialogField::Attribute},
             {WSKey::DataSetPath, WSDialogField::Attribute},
             {WSKey::CopyrightStamp, WSDialogField::Attribute},
             {WSKey::Template, WSDialogField::Flag}}};
}

} // namespace WSStandInDialogs_detail

const WSDialogLayout& WSStandInDialogs::ChartOHLCvLayout()
{
    // Built on the first call and then shared by reference, so a caller that wants another caption
    // must copy it first.
    static const WSDialogLayout layout = WSStandInDialogs_detail::ChartLayout(
        QStringLiteral("Chart"), QStringLiteral("CChartOHLCvDlg::OnOK"), QStringLiteral("Chart name already exists"));
    return layout;
}

const WSDialogLayout& WSStandInDialogs::ChartPFigureLayout()
{
    static const WSDialogLayout layout = WSStandInDialogs_detail::ChartLayout(
        QStringLiteral("Point and Figure Chart"), QStringLiteral("CChartPFigureDlg::OnOK"),
        QStringLiteral("Chart name already exists"));
    return layout;
}

const WSDialogLayout& WSStandInDialogs::EAdvisorScanLayout()
{
    static const WSDialogLayout layout{
        QStringLiteral("Expert Advisor Scan"), QStringLiteral("CWSChartsEAdvisorScanDlg::OnOK"),
        QStringLiteral("Expert Advisor scan name already exists"),
        {{QStringLiteral("Name"), WSDialogField::Name},
         {WSKey::Description, WSDialogField::Attribute},
         {WSKey::DatasetFolder, WSDialogField::Attribute},
         {WSKey::EAdvisorScan, WSDialogField::Attribute},
         {WSKey::EAdvisorFile, WSDialogField::Attribute},
         {WSKey::CopyrightStamp, WSDialogField::Attribute}}};
    return layout;
}

const WSDialogLayout& WSStandInDialogs::WorkspaceConfigLayout()
{
    // Has no Name field and hence no name-exists text. The values are kept as child items of the
    // node, not as attributes as in the chart layouts.
    static const WSDialogLayout layout{
        QStringLiteral("Workspace Configuration"), QStringLiteral("CWSChartsConfigDlg::OnOK"), QString(),
        {{WSKey::Description, WSDialogField::Child},
         {WSKey::StockTradingURL, WSDialogField::Child},
         {WSKey::NewsFeedURL1, WSDialogField::Child},
         {WSKey::NewsFeedURL2, WSDialogField::Child},
         {WSKey::NewsFeedURL3, WSDialogField::Child},
         {WSKey::Monitor4Update, WSDialogField::Child},
         {WSKey::CustomTA1, WSDialogField::Child},
         {WSKey::CustomTA2, WSDialogField::Child},
         {WSKey::CustomTA3, WSDialogField::Child}}};
    return layout;
}

const WSDialogLayout& WSStandInDialogs::WorkspaceFolderLayout()
{
    static const WSDialogLayout layout{
        QStringLiteral("Workspace Folder"), QStringLiteral("CWSChartsConfigFolderDlg::OnOK"),
        QStringLiteral("Workspace folder name already exists"),
        {{QStringLiteral("Name"), WSDialogField::Name}, {WSKey::Description, WSDialogField::Attribute}}};
    return layout;
}

// Edits `node`, or creates it under `parent` if it is empty on entry; the caller then gets the new
// node back through the reference. `parent` also supplies the siblings for the name check.
int WSStandInDialogs::RunNode(const WSDialogLayout& layout, const DovraField& parent, DovraField& node, QWidget* owner,
                              const QStringList& newItems)
{
    WSNodeDialog dialog(layout, parent, node, owner);
    if (RunDialog(dialog) != IDOK)
        return IDCANCEL;
    // Creation waits for OK, so a cancelled form adds nothing to `parent`. `newItems` applies to
    // new nodes only; an existing node gets no extra items.
    if (!node) {
        node = parent.r_Desc().PushBack(dialog.EnteredName());
        for (const QString& item : newItems) {
            DovraField at = node;
            // Each step is declared below the one before: "A/B" gives the node an item A, and A an
            // item B.
            for (const QString& step : item.split(QLatin1Char('/')))
                at = at.DeclareItem(step);
        }
    }
    dialog.WriteTo(node);
    return IDOK;
}

int WSStandInDialogs::ChartOHLCv(const DovraField& parent, DovraField& node, QWidget* owner)
{
    return RunNode(ChartOHLCvLayout(), parent, node, owner, {WSKey::OHLCv});
}

int WSStandInDialogs::ChartPFigure(const DovraField& parent, DovraField& node, QWidget* owner)
{
    return RunNode(ChartPFigureLayout(), parent, node, owner, {WSKey::ViewList + QStringLiteral("/PFigure")});
}

int WSStandInDialogs::EAdvisorScan(const DovraField& parent, DovraField& node, QWidget* owner)
{
    return RunNode(EAdvisorScanLayout(), parent, node, owner, {});
}

int WSStandInDialogs::WorkspaceConfig(const DovraField& config, const QString& rootName, QWidget* owner)
{
    // A copy, because the caption is extended below and the shared layout must stay unchanged for
    // the next call.
    WSDialogLayout layout = WorkspaceConfigLayout();
    layout.caption += QStringLiteral(" - ") + rootName;
    WSNodeDialog dialog(layout, DovraField(), config, owner);
    if (RunDialog(dialog) != IDOK)
        return IDCANCEL;
    dialog.WriteTo(config);
    return IDOK;
}

int WSStandInDialogs::WorkspaceFolder(const DovraField& root, const DovraField& folder, QWidget* owner)
{
    // A folder without a parent is checked against the children of `root`. The parent serves only
    // the name check; the folder itself is edited where it is.
    const DovraField parent = folder.GetParent() ? folder.GetParent() : root;
    WSNodeDialog dialog(WorkspaceFolderLayout(), parent, folder, owner);
    if (RunDialog(dialog) != IDOK)
        return IDCANCEL;
    dialog.WriteTo(folder);
    return IDOK;
}

// ---- the product data store's stand-ins

const WSDialogLayout& WSStandInDialogs::ZQStoreConfigLayout()
{
    static const WSDialogLayout layout{QStringLiteral("Datastore Configuration"), QStringLiteral("ZQStoreConfigureDlg::OnOK"),
                                   QString(), {{WSKey::Description, WSDialogField::Attribute}}};
    return layout;
}

const WSDialogLayout& WSStandInDialogs::ZQStoreCountryLayout()
{
    static const WSDialogLayout layout{QStringLiteral("Datastore Country"), QStringLiteral("ZQStoreConfigCountryDlg::OnOK"),
                                   QString(),
                                   {{WSKey::Description, WSDialogField::Attribute},
                                    {QStringLiteral("ImportFormats"), WSDialogField::Attribute}}};
    return layout;
}

const WSDialogLayout& WSStandInDialogs::ZQStoreMarketLayout()
{
    // The description is a child item here, while the other store layouts keep it as an attribute.
    static const WSDialogLayout layout{QStringLiteral("Datastore Market"), QStringLiteral("ZQStoreConfigMarketDlg::OnOK"),
                                   QString(), {{WSKey::Description, WSDialogField::Child}}};
    return layout;
}

const WSDialogLayout& WSStandInDialogs::ZQStoreFolderLayout()
{
    static const WSDialogLayout layout{QStringLiteral("Datastore Folder"), QStringLiteral("ZQStoreConfigFolderDlg::OnOK"),
                                   QString(), {{WSKey::Description, WSDialogField::Attribute}}};
    return layout;
}

namespace WSStandInDialogs_detail {

// For nodes that already exist and whose name is not edited: the empty siblings field leaves
// nothing to compare against, and no node is created.
int RunInPlace(const WSDialogLayout& layout, const QString& captionTail, const DovraField& node, QWidget* owner)
{
    WSDialogLayout s = layout;
    // Without a tail the caption stays bare instead of ending in " - ".
    if (!captionTail.isEmpty())
        s.caption += QStringLiteral(" - ") + captionTail;
    WSNodeDialog dialog(s, DovraField(), node, owner);
    if (RunDialog(dialog) != IDOK)
        return IDCANCEL;
    dialog.WriteTo(node);
    return IDOK;
}

// The class name only builds the event's module text, for example "CShadesDlg::DoModal". IDCANCEL
// lets callers treat this like a form the user cancelled.
int Unavailable(const QString& dialogClass)
{
    Qelpevent::MakeEvent(Qelpevent::QelpeventError)
        .Module_(dialogClass + QStringLiteral("::DoModal"))
        .Message(QStringLiteral("This dialog comes with the dialog library, which is not installed yet"))
        .Advice(QStringLiteral("Nothing was changed"))
        .Cancel();
    return IDCANCEL;
}

} // namespace WSStandInDialogs_detail

int WSStandInDialogs::ZQStoreConfig(const DovraField& config, const QString& rootName, QWidget* owner)
{
    return WSStandInDialogs_detail::RunInPlace(WSStandInDialogs::ZQStoreConfigLayout(), rootName, config, owner);
}

// The layout has no Name field, so the country cannot be renamed here and the rename callback is
// never called.
int WSStandInDialogs::ZQStoreCountry(const DovraField&, const DovraField& country, QWidget* owner, const Rename&)
{
    return WSStandInDialogs_detail::RunInPlace(WSStandInDialogs::ZQStoreCountryLayout(), country.GetName(), country, owner);
}

int WSStandInDialogs::ZQStoreMarket(const DovraField& config, const QString& rootName, const QString& market, QWidget* owner)
{
    // The market appears only in the caption: root "R" and market "M" give "Datastore Market - R -
    // M". The values are read from and written to `config`.
    return WSStandInDialogs_detail::RunInPlace(WSStandInDialogs::ZQStoreMarketLayout(), rootName + QStringLiteral(" - ") + market,
                                        config, owner);
}

// As with the country, the name is shown in the caption but cannot be edited, so root and rename
// callback stay unused.
int WSStandInDialogs::ZQStoreFolder(const DovraField&, const DovraField& folder, QWidget* owner, const Rename&)
{
    return WSStandInDialogs_detail::RunInPlace(WSStandInDialogs::ZQStoreFolderLayout(), folder.GetName(), folder, owner);
}

// The arguments are unnamed because none is used: the dataset, the manager and the rename callback
// are left alone.
int WSStandInDialogs::OHLCvSeries(const DovraField&, const DovraField&, VantroMgr*, QWidget*, const Rename&)
{
    return WSStandInDialogs_detail::Unavailable(QStringLiteral("COHLCvSeriesDlg"));
}

int WSStandInDialogs::EventSeries(const DovraField&, const DovraField&, QWidget*)
{
    return WSStandInDialogs_detail::Unavailable(QStringLiteral("CEventSeriesDlg"));
}

int WSStandInDialogs::Timelines(const DovraField&, const DovraField&, QWidget*)
{
    return WSStandInDialogs_detail::Unavailable(QStringLiteral("CTimelinesDlg"));
}

int WSStandInDialogs::Shades(const DovraField&, const DovraField&, QWidget*)
{
    return WSStandInDialogs_detail::Unavailable(QStringLiteral("CShadesDlg"));
}

int WSStandInDialogs::TradePositions(const DovraField&, const DovraField&, QWidget*)
{
    return WSStandInDialogs_detail::Unavailable(QStringLiteral("CTradePositionDlg"));
}

int WSStandInDialogs::ParseOHLCv(const DovraField&, const DovraField&, VantroMgr*, QWidget*)
{
    return WSStandInDialogs_detail::Unavailable(QStringLiteral("CZAZezozParseOHLCvDlg"));
}

int WSStandInDialogs::ParseBulkOHLCv(const DovraField&, const DovraField&, VantroMgr*, QWidget*)
{
    return WSStandInDialogs_detail::Unavailable(QStringLiteral("CZAZezozParseBulkOHLCvDlg"));
}

int WSStandInDialogs::ParseBulkShorts(const DovraField&, const DovraField&, VantroMgr*, QWidget*)
{
    return WSStandInDialogs_detail::Unavailable(QStringLiteral("CZAZezozParseBulkShortsDlg"));
}

// Answers IDCANCEL without merging anything; neither the node nor the manager is touched.
int WSStandInDialogs::BulkMerge(const DovraField&, VantroMgr*, QWidget*)
{
    return WSStandInDialogs_detail::Unavailable(QStringLiteral("CZAZezozBulkMergeDlg"));
}
