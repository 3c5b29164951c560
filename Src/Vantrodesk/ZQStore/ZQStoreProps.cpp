/*
 * Turns a store node into plain rows of text for a property window. ZQStore_PropList answers the
 * root and folder kinds in branches of their own, then takes the remaining kinds through one
 * shared path: look up the fixed captions, check that the node is of the wanted kind, add its
 * path, find its description where that kind keeps it, and for data sets read the bars in and add
 * their range. Rows appear in the window's order simply because they are appended in it.
 */
#include "ZQStoreProps.h"

#include "StoreExtract.h"
#include "VantroMgr.h"
#include "ZQStore.h"
#include "DovraPrintf.h"

#include <QDate>
#include <cstdio>

namespace ZQStoreProps_detail {

QString DateText(double date)
{
    return QDate(1899, 12, 30).addDays(qint64(date)).toString(QStringLiteral("yyyy-MM-dd"));
}

// The "Description" kept as an attribute or as a child, when present.
QString DescriptionOf(const DovraField& holder, bool attribute, bool& present)
{
    // A holder keeps it in one of two places, which the caller picks. The flag is true for an
    // empty text too, so callers test the flag and not the string.
    const DovraField d = attribute ? holder.r_Attr().SelectItem(ZQSKey::Description) : holder.SelectItem(ZQSKey::Description);
    present = !d.IsVoid();
    return present ? d.r_data().c_wstr() : QString();
}

struct ListText {
    ZQStorePropKind kind;
    ZQSKind nodeKind;
    QString selector, heading, headingDescription, pathDescription, description;
};

// Built once, on first use. Root and Folder have no row because ZQStore_PropList returns before
// the lookup for them; a kind added to ZQStorePropKind needs a row here or a branch of its own
// there, as the lookup result is used without a test.
const QList<ListText>& Texts()
{
    static const QList<ListText> t = {
        {ZQStorePropKind::Country, ZQSKind::Country, QStringLiteral("Datastore Country"), QStringLiteral("Datastore Country - %1"),
         QStringLiteral("Datastore Country properties"), QStringLiteral("Full internal Country path"), QStringLiteral("Market description")},
        {ZQStorePropKind::Market, ZQSKind::Market, QStringLiteral("Datastore Market"), QStringLiteral("Datastore Market - %1"),
         QStringLiteral("Datastore Country-Market properties"), QStringLiteral("Full internal Datastore-Country-Market path"),
         QStringLiteral("Datastore Country-Market description")},
        {ZQStorePropKind::Markup, ZQSKind::Markup, QStringLiteral("Datastore Markup Folder"), QStringLiteral("ZQStore Markup - %1"),
         QStringLiteral("ZQStore Markup properties"), QStringLiteral("Full internal Markup path"), QStringLiteral("Markup description")},
        {ZQStorePropKind::DataSet, ZQSKind::OHLCvs, QStringLiteral("Datastore Market-OHLCvs"), QStringLiteral("Datastore OHLCvs - %1"),
         QStringLiteral("Datastore OHLCvs properties"), QStringLiteral("Full internal OHLCvs path"), QStringLiteral("OHLCvs description")},
        {ZQStorePropKind::ShadeSet, ZQSKind::ShadeSet, QStringLiteral("Datastore Shadeset Folder"), QStringLiteral("Datastore Shadeset - %1"),
         QStringLiteral("Datastore Shadeset properties"), QStringLiteral("Full internal Shadeset path"), QStringLiteral("Shadeset description")},
    };
    return t;
}

} // namespace ZQStoreProps_detail

using namespace ZQStoreProps_detail;

QString ZQStore_FormatSize(quint64 bytes)
{
    // Decimal units: 1500000000 gives 1.500 Gbytes, 1000000 gives 1.000 Mbytes and 999999 gives
    // 999999 bytes. The cast to int cannot overflow, since only values below 1000000 reach it.
    if (bytes >= 1000000000ull)
        return CString_Printf("%.3f Gbytes", double(bytes) / 1e9);
    if (bytes < 1000000ull)
        return QString::asprintf("%i bytes", int(bytes));
    return CString_Printf("%.3f Mbytes", double(bytes) / 1e6);
}

ZQStorePropList ZQStore_PropList(ZQStore& store, ZQStorePropKind kind, const DovraField& node)
{
    ZQStorePropList list;
    if (kind == ZQStorePropKind::Root) {
        list.selector = QStringLiteral("Datastore Attachment");
        list.heading = QStringLiteral("Tickmoor Datastore");
        list.headingDescription = QStringLiteral(
            "Created via Attachments Tab >> Datastore Panel >> {New...} button and opened via {Attach...} button");
        list.rows.push_back({QStringLiteral("Filename"), store.Folder(),
                             QStringLiteral("Name of the folder through which the Datastore persists and is serialised")});
        // Size and description need an attached store; without one the list stops at the folder
        // row.
        if (store.HasStore()) {
            list.rows.push_back({QStringLiteral("Size"), ZQStore_FormatSize(store.Mgr()->Sizeof()),
                                 QStringLiteral("Current size of Datastore. Make use of Defragment and Flush context menu items to recover space.")});
            // Read without declaring: showing a list never changes the store.
            const DovraField config = store.Root().r_Attr().SelectItem(ZQSKey::Config);
            bool present = false;
            const QString d = DescriptionOf(config, true, present);
            if (present)
                list.rows.push_back({QStringLiteral("Description"), d, QStringLiteral("Datastore attachment description")});
        }
        return list;
    }
    if (kind == ZQStorePropKind::Folder) {
        list.selector = QStringLiteral("Datastore Folder");
        if (!ZQStore::Has(node, ZQSKey::Folder))
            return list;
        list.heading = QStringLiteral("Datastore Folder");
        list.headingDescription = QStringLiteral("Tickmoor Datastore folder properties");
        list.rows.push_back({QStringLiteral("Name"), node.GetName(), QStringLiteral("Name assigned to Datastore folder in the explorer tree")});
        return list;
    }
    const ListText* t = nullptr;
    for (const ListText& x : Texts())
        if (x.kind == kind)
            t = &x;
    list.selector = t->selector;
    // The selector has to be in the list even when the kinds differ, which is why it is assigned
    // ahead of this test.
    if (ZQStore::KindOf(node) != t->nodeKind)
        return list;
    list.heading = t->heading.arg(node.GetName());
    list.headingDescription = t->headingDescription;
    list.rows.push_back({QStringLiteral("Path"), Dovra_GetPath(node), t->pathDescription});
    bool present = false;
    QString description;
    // Where the description lies depends on the kind: an attribute of the node for countries and
    // shade sets, a child of the Config attribute for markets, a child of the node for markup
    // folders and data sets.
    switch (kind) {
    case ZQStorePropKind::Country:
        description = DescriptionOf(node, true, present);
        break;
    case ZQStorePropKind::Market: {
        const DovraField config = node.r_Attr().SelectItem(ZQSKey::Config);
        std::fputs(qPrintable(config.IsVoid() ? QStringLiteral("0") : config.PrintText(1, 1)), stdout);
        std::fputc('\n', stdout);
        if (!config.IsVoid())
            description = DescriptionOf(config, false, present);
        break;
    }
    case ZQStorePropKind::ShadeSet:
        list.rows.push_back({QStringLiteral("Type"), ZQStore::ItemTypeText(node), QStringLiteral("Dataset type")});
        description = DescriptionOf(node, true, present);
        break;
    default:
        if (kind == ZQStorePropKind::DataSet) {
            // The set is read in before its type, description and limits are asked for, as its
            // content may still lie only in its page file.
            store.PageInDataset(node.GetQelpos());
            list.rows.push_back({QStringLiteral("Type"), ZQStore::ItemTypeText(node), QStringLiteral("Dataset type")});
        }
        description = DescriptionOf(node, false, present);
        break;
    }
    if (present)
        list.rows.push_back({QStringLiteral("Description"), description, t->description});
    if (kind == ZQStorePropKind::DataSet) {
        OHLCvsLimits limits;
        DStoreExtract_OHLCvsLimits(node, limits);
        // An empty set has no first or last bar, so it shows Items 0 and leaves out From, To and
        // Period Units.
        if (limits.nItems > 0) {
            list.rows.push_back({QStringLiteral("From"), DateText(limits.dFirst), QStringLiteral("First OHLCvs item date (yyyy-mm-dd)")});
            list.rows.push_back({QStringLiteral("To"), DateText(limits.dLast), QStringLiteral("Last OHLCvs item date (yyyy-mm-dd)")});
        }
        list.rows.push_back({QStringLiteral("Items"), QString::number(limits.nItems), QStringLiteral("Number of unit items in the OHLCvs")});
        if (limits.nItems > 0)
            list.rows.push_back({QStringLiteral("Period Units"), limits.units,
                                 QStringLiteral("OHLCvs period units (Year, Quarter, Month, Week & Day)")});
    }
    return list;
}
