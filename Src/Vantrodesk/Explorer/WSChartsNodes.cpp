/*
 * Reads and edits the workspace's chart tree through node handles. Marker attributes decide a
 * node's kind, and that kind filters what paste and import take over; both then find a free name
 * and use one helper that appends, renames and announces the copy. Export and import share a file
 * format: the root name and value written by the one are checked by the other before it reads a
 * child. Chart nodes of an older layout are converted in place, in steps whose order matters.
 */
#include "WSChartsNodes.h"

#include "CVantroTreeCtrl.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "WSWorkspace.h"
#include "DovraPrintf.h"

#include <memory>

namespace {

bool hasAttr(const DovraField& node, const QString& name)
{
    return node.r_Attr().Exists(name);
}

// A child moves into the attributes when no attribute of its name is there yet.
bool moveChildToAttr(const DovraField& node, const QString& name)
{
    // The attribute is added before the child is dropped, while the child can still be read. False
    // means nothing was touched.
    const DovraField child = node.SelectItem(name);
    if (!child || node.r_Attr().Exists(name))
        return false;
    node.r_Attr().PushBack(child);
    child.Drop();
    return true;
}

// Appends a copy of `child` to `target` under `name` and announces it.
void appendCopy(const DovraField& target, const DovraField& child, const QString& name, VantroMgr* mgr)
{
    DovraField copy = target.Append(child);
    // The name is set before the trigger fires, so watchers find the node under its final name.
    // The trigger names the parent, not the new node.
    copy.r_name().c_name(name);
    if (mgr)
        mgr->TriggerINSERT(target);
}

} // namespace

WSNodeKind WSCharts_NodeKind(const DovraField& node)
{
    if (!node)
        return WSNodeKind::None;
    if (hasAttr(node, WSKey::Charts))
        return WSNodeKind::Chart;
    if (hasAttr(node, WSKey::PFigure))
        return WSNodeKind::PFigure;
    if (hasAttr(node, WSKey::EAscan))
        return WSNodeKind::Scan;
    // Without a parent the test falls through: a top node carrying both the folder and the root
    // attribute is reported as Root.
    if (hasAttr(node, WSKey::Folder) && node.HasParent())
        return WSNodeKind::Folder;
    if (hasAttr(node, WSKey::Root))
        return WSNodeKind::Root;
    return WSNodeKind::None;
}

bool WSCharts_IsMovableKind(WSNodeKind kind)
{
    return kind == WSNodeKind::Folder || kind == WSNodeKind::Chart || kind == WSNodeKind::PFigure
        || kind == WSNodeKind::Scan;
}

// The tests run in the same order as in WSCharts_NodeKind; if the two drift apart, a node's image
// and its kind can disagree.
int WSCharts_Image(const DovraField& node, bool expanded)
{
    if (!node)
        return WSImage_None;
    if (hasAttr(node, WSKey::Charts))
        return hasAttr(node, WSKey::Template) ? WSImage_ChartTemplate : WSImage_Chart;
    if (hasAttr(node, WSKey::PFigure))
        return hasAttr(node, WSKey::Template) ? WSImage_PFigureTemplate : WSImage_PFigure;
    if (hasAttr(node, WSKey::EAscan))
        return WSImage_Scan;
    if (hasAttr(node, WSKey::Folder))
        return expanded ? WSImage_FolderOpen : WSImage_Folder;
    if (hasAttr(node, WSKey::Root))
        return WSImage_Root;
    return WSImage_None;
}

bool WSCharts_UpgradeChartNode(const DovraField& node)
{
    if (!node)
        return false;
    // The '@' in "CopyrightStamp@Check" would address an attribute in a lookup,
    // so children of that exact name are found by walking the list.
    static const QString kCheck = QStringLiteral("CopyrightStamp@Check");
    // Each name handled by the steps below has to be listed here too, or a node with only that old
    // child leaves at the early exit.
    static const QString kOldChildren[] = {WSKey::Description, WSKey::CopyrightStamp, WSKey::DataSetPath, kCheck,
                                           WSKey::ViewList, QStringLiteral("CVantroOHLCvView")};
    // Runs whenever a chart is drawn: one pass over the children decides that
    // an up-to-date node (nearly all of them) has nothing to change.
    bool old = false;
    for (int i = 0, n = node.GetCount(); i < n && !old; ++i) {
        const QString name = node.Child(i).GetName();
        for (const QString& oldName : kOldChildren)
            old = old || name.compare(oldName, Qt::CaseInsensitive) == 0;
    }
    if (!old)
        return false;
    bool changed = false;
    // The |= runs the move for every name; a short-circuiting || would stop after the first one
    // that succeeded.
    for (const QString& name : {WSKey::Description, WSKey::CopyrightStamp, WSKey::DataSetPath})
        changed |= moveChildToAttr(node, name);
    bool checkMoved = false;
    for (int i = 0; i < node.r_Attr().Count() && !checkMoved; ++i)
        checkMoved = node.r_Attr().Item(i).r_name().c_wcsicmp(kCheck) == 0;
    // The index advances only past children that stay, because a delete brings the next child to
    // the same position. With two such children and no attribute yet, the first is added to the
    // attributes and deleted, the second is just deleted.
    DovraCurs c(node);
    for (int i = 0; c.Goto(i);) {
        if (c.r_name().c_wcsicmp(kCheck) == 0) {
            if (!checkMoved) {
                node.r_Attr().PushBack(c.r_item());
                checkMoved = true;
            }
            c.Delete();
            changed = true;
        } else {
            ++i;
        }
    }

    if (const DovraField viewList = node.SelectItem(WSKey::ViewList)) {
        // The entries are appended to the node before the list is emptied and deleted; the other
        // way round they would be lost.
        for (int i = 0; i < viewList.GetCount(); ++i)
            node.Append(viewList.Child(i));
        viewList.Truncate();
        node.Delete(WSKey::ViewList);
        changed = true;
    }

    // This follows the ViewList step so that an entry of this name that has just moved up can be
    // found as a direct child.
    changed |= moveChildToAttr(node, QStringLiteral("CVantroOHLCvView"));
    return changed;
}

QString WSCharts_NewFolderName(const DovraField& parent)
{
    // "Folder" and "Folder(0)" .. "Folder(8)": ten candidates.
    return VantroTreeCtrl_UniqueItemName(parent, QStringLiteral("Folder"), 10);
}

QString WSCharts_PasteName(const DovraField& parent, const QString& name)
{
    if (!parent.Exists(name))
        return name;
    const QString copy = name + QStringLiteral(" - Copy");
    if (!parent.Exists(copy))
        return copy;
    // No upper limit is needed: a parent has finitely many children, so some number is free.
    for (int i = 1;; ++i) {
        const QString candidate = QStringLiteral("%1 - Copy(%2)").arg(name).arg(i);
        if (!parent.Exists(candidate))
            return candidate;
    }
}

int WSCharts_PasteChildren(const DovraField& target, const DovraField& clip, VantroMgr* mgr)
{
    int appended = 0;
    for (int i = 0; i < clip.GetCount(); ++i) {
        const DovraField child = clip.Child(i);
        if (!WSCharts_IsMovableKind(WSCharts_NodeKind(child)))
            continue;
        // The name is worked out against the target as it now stands, earlier copies included: two
        // clip children named "Gold" pasted into an empty target become "Gold" and "Gold - Copy".
        appendCopy(target, child, WSCharts_PasteName(target, child.GetName()), mgr);
        ++appended;
    }
    return appended;
}

void WSCharts_ExportNode(const DovraField& node, const QString& path)
{
    std::unique_ptr<VantroMgr> file(VantroMgr::Factory(path, VantroMgr::ModeCreateKind, VantroMgr::KindSingleFile, 0));
    if (!file)
        ThrowQelpevent();
    DovraField root = file->GetRoot();
    // WSCharts_ImportFile refuses a root without this name and the string value below, so both
    // functions have to change together.
    root.r_name().c_name(WSKey::ExchangeRoot);
    root.r_data() = DovraData(WSKey::ExchangeCharts, 0, DovraType_WStr);
    root.Append(node);
    if (!file->Save(nullptr))
        ThrowQelpevent();
}

int WSCharts_ImportFile(const QString& path, const DovraField& target, VantroMgr* mgr)
{
    static const QString kModule = QStringLiteral("CWSChartsView::OnItemImport");
    std::unique_ptr<VantroMgr> file(VantroMgr::Factory(path, VantroMgr::ModeOpen));
    if (!file)
        ThrowQelpevent();
    const DovraField root = file->GetRoot();
    if (root.r_name().c_wcsicmp(WSKey::ExchangeRoot) != 0)
        Qelpevent::MakeEvent(1).Module_(kModule).Message("Import file not Vdeskws compatible")
            .SetFParam("File", path).Throw(true);
    // The type is checked before the text is read. Unlike the root's name, this value must also
    // match in case.
    const DovraData value(root.r_data());
    if (value.c_type() != DovraType_WStr || value.c_wstr() != WSKey::ExchangeCharts)
        Qelpevent::MakeEvent(1).Module_(kModule).Message("Import file not .Vdeskws#Chart compatible chunk")
            .SetFParam("File", path).Throw(true);

    int appended = 0;
    for (int i = 0; i < root.GetCount(); ++i) {
        const DovraField child = root.Child(i);
        const WSNodeKind kind = WSCharts_NodeKind(child);
        if (kind != WSNodeKind::Folder && kind != WSNodeKind::Chart && kind != WSNodeKind::PFigure)
            continue;
        const QString name = VantroTreeCtrl_UniqueItemName(target, child.GetName(), 100);
        // An empty name means no candidate was free: the child is left out and not counted.
        if (name.isEmpty())
            continue;
        appendCopy(target, child, name, mgr);
        ++appended;
    }
    return appended;   // the file is closed unchanged
}

QString WSCharts_SizeText(quint64 bytes)
{
    if (bytes >= 1000000000ull)
        return CString_Printf("%.3f Gbytes", double(bytes) / 1e9);
    // Below one million the cast to int cannot overflow. The units are decimal, so 1048576 bytes
    // come out as 1.049 Mbytes.
    if (bytes < 1000000ull)
        return QString::asprintf("%i bytes", int(bytes));
    return CString_Printf("%.3f Mbytes", double(bytes) / 1e6);
}
