/*
 * Carries one portfolio item between stores through a file of its own. Export puts the item under
 * a freshly marked root and saves it. Import first reads and checks that root, then sorts its
 * children into folders and single records, and hands them to FolioPaste or FolioPasteRecords,
 * which do the checks on ids and bookings.
 */
#include "FolioChunk.h"

#include "FolioPaste.h"
#include "FolioRecords.h"
#include "Qelpevent.h"
#include "VantroMgr.h"

#include <memory>

namespace FolioChunk_detail {

[[noreturn]] void RefuseImport(const QString& module, const QString& message)
{
    Qelpevent::MakeEvent(1).Module_(module).Message(message).Throw(true);
}

bool IsAccount(const DovraField& item) { return item.r_Attr().Exists(FolioKey::Account); }

} // namespace FolioChunk_detail

using namespace FolioChunk_detail;

void FolioExportChunk(const DovraField& node, const QString& path)
{
    std::unique_ptr<VantroMgr> chunk(VantroMgr::Factory(path, VantroMgr::ModeCreate));
    if (!chunk)
        ThrowQelpevent();
    const DovraField root = chunk->GetRoot();
    root.r_name().c_name(QString::fromLatin1(kFolioChunkRoot));
    root.r_data() = QString::fromLatin1(kFolioChunkValue);
    root.Append(node);
    if (!chunk->Save(nullptr, false))
        ThrowQelpevent();
}

DovraField FolioReadChunk(const QString& path, const QString& module)
{
    // The unique_ptr releases the manager on every way out, a refusal included.
    std::unique_ptr<VantroMgr> chunk(VantroMgr::Factory(path, VantroMgr::ModeOpen));
    if (!chunk)
        ThrowQelpevent();
    const DovraField root = chunk->GetRoot();
    // Name and value are both compared exactly, case included, as FolioExportChunk writes them.
    if (root.GetName() != QLatin1String(kFolioChunkRoot))
        RefuseImport(module, QStringLiteral("Dataset import file not Personnel Data Store compatible"));
    if (root.r_data().c_wstr() != QLatin1String(kFolioChunkValue))
        RefuseImport(module, QStringLiteral("Dataset import file not .Vdesk#Dataset compatible chunk"));
    // The handle outlives the manager: the tree stays, detached.
    return root;
}

QList<DovraField> FolioImportChunk(const DovraField& target, const QString& path, const QString& module)
{
    const DovraField chunk = FolioReadChunk(path, module);
    // Set by the first folder-like child; while it stays false, single records decide the road
    // taken below.
    bool any = false;
    QList<DovraField> records;
    for (int i = 0; i < chunk.GetCount(); ++i) {
        const DovraField item = chunk.Child(i);
        if (FolioIsContract(item) || FolioIsPayment(item))
            records.append(item);
        if (!FolioIsPastedKind(item))
            continue;
        any = true;
        // Accounts hold the record folders the bookings are checked in: one
        // inside another account (or folder) would be neither.
        if (IsAccount(item) && target.HasParent())
            RefuseImport(module,
                   QStringLiteral("An account is imported under the portfolio's root only: %1").arg(item.GetName()));
    }
    // A record exported alone comes back as a record.
    if (!any && !records.isEmpty())
        return FolioPasteRecords(target, records, module);
    // Reached with no folder and no record among the root's direct children, as with an empty
    // chunk.
    if (!any)
        RefuseImport(module, QStringLiteral("Dataset import file holds nothing a portfolio takes"));
    return FolioPaste(target, chunk, module);
}
