#pragma once
// WSFolioPane: what the portfolio pane and the trade-modelling pane share on
// the attachment-pane base: a single-file store whose root carries a kind
// marker (tested before anything is written), the item-kind tests, and the
// service that feeds records to chart markups: registrations per sink,
// publication of copies through the markup's sink, requests answered on the
// user-interface thread with an error reply on failure. Every change the
// store announces (dialogs, imports, pastes, deletes, requests) is published
// from one place, OnStoreChanged: the records changed since, or after a
// removal "$REFRESH" and every record, so a markup drops what went.
//
// Ownership: the pane owns its store (base) and its registration lists.
// Threads: user-interface thread only; peer requests arriving elsewhere are
// re-delivered there. "No value": a registration's lastPublication below 0
// means "never published"; a request for a path the store lacks is no
// request of this pane (0, nothing sent).
#include "CWSExplorerView.h"
#include "FolioService.h"

#include <QList>
#include <QUuid>
#include <array>
#include <vector>
#include <QString>
#include <functional>
#include <initializer_list>

// One markup sink registered for the records below a path of the store.
struct WSFolioSrvCntRegs {
    quint32 wParam = 0;          // echoed in every sink call
    qint32 lParam = 0;
    quint32 SinkID = 0;          // the markup's sink; the key
    quint32 sinkCode = 0;        // "QelpsysID" of the request
    QString path;                // "TradesPath", "DivnsPath" or "ModelsPath"
    QString wildcard;            // "WildcardStkCde"; empty passes every code
    double lastPublication = -1; // FolioStampNow() after the last publication
    QString account;             // the path's "AccId" and "AccNam" at the last publication
};

// A list of registrations of one kind and its publication.
class WSFolioRegistrations
{
public:
    explicit WSFolioRegistrations(FolioRecordKind kind) : m_kind(kind) {}
    // Enters (or replaces) the sink's registration from a request's items.
    void Register(const DovraField& request, const QString& pathItem);
    // Publishes to every registration: a closed sink is dropped, a path the
    // store lacks skipped; `refresh` sends "$REFRESH" first and then every
    // matching record, else only records changed since the last publication
    // (all of them again when the path's "AccId" or "AccNam", which every copy
    // carries, changed since).
    // Returns true when the walk wrote to the tree (stamps, "QtyBkd").
    bool Publish(QelpeerTarget& target, const DovraField& root, bool refresh);
    const QList<WSFolioSrvCntRegs>& List() const { return m_list; }

private:
    FolioRecordKind m_kind;
    QList<WSFolioSrvCntRegs> m_list;
};

// One read-only row of a property list.
struct WSFolioPropRow {
    QString title, value, description;
};
// A property list: heading, its description, rows.
struct WSFolioPropList {
    QString selector, heading, description;
    std::vector<WSFolioPropRow> rows;
};
// "%i bytes" below 1,000,000, "%.3f Gbytes" from 1,000,000,000, else "%.3f Mbytes".
QString WSFolio_SizeText(quint64 bytes);

// What distinguishes the two kinds; the texts naming a kind derive from its two names.
struct WSFolioPaneTexts {
    QString kindName;          // "Portfolio": "Invalid or corrupted %1 file"
    QString entryPoint;        // "WSFolio": "Cannot isolate %1 entry point in nominated file"
    QString classConfigKey;    // "CWFolioView"
    bool model = false;        // the modelling book's property texts

    // The store root's marker: "$WSFolio".
    QString Marker() const { return QStringLiteral("$") + entryPoint; }
    // The pane's class, the prefix of modules and refusals: "CWSFolioView".
    QString ClassName() const { return QStringLiteral("C%1View").arg(entryPoint); }
    // The pane's title over the store file's base name: "Portfolio Attachment - <base>".
    QString Title(const QString& baseName) const { return QStringLiteral("%1 Attachment - %2").arg(kindName, baseName); }
};

class WSFolioPane : public CWSExplorerView
{
    Q_OBJECT
    QELP_DECLARE_SNKMAP()
public:
    explicit WSFolioPane(const WSFolioPaneTexts& texts, QWidget* parent = nullptr);

    // ---- the store
    void NewStoreMgr(const QString& path) override;
    void OpenStoreMgr(const QString& path) override;
    void RefreshView() override;
    QString ClassConfigKey() const override { return m_texts.classConfigKey; }

    // ---- item kinds (the node of a tree item carrying the attribute)
    DovraField Node(QTreeWidgetItem* item) const;
    DovraField SelectedNode() const;
    bool Has(QTreeWidgetItem* item, const QString& attr) const;
    bool IsAccountItem(QTreeWidgetItem* item) const { return Has(item, FolioKey::Account); }
    bool IsTransactionItem(QTreeWidgetItem* item) const { return Has(item, FolioKey::Transaction); }
    bool IsDividendsItem(QTreeWidgetItem* item) const { return Has(item, FolioKey::DividendsKind); }
    bool IsPositionItem(QTreeWidgetItem* item) const { return Has(item, FolioKey::Position); }
    bool IsContractItem(QTreeWidgetItem* item) const { return Has(item, FolioKey::Contract); }
    bool IsPaymentItem(QTreeWidgetItem* item) const { return Has(item, FolioKey::Payment); }
    // The six kinds and the root are not removable; other items are unless folders.
    bool IsRemovableItem(QTreeWidgetItem* item) const override;
    QString ItemKindName(QTreeWidgetItem* item) const;

    // ---- shared commands
    // Asks the removal question; on Yes takes the contract off its
    // counterparts' bookings, then removes it. True when removed.
    bool RemoveContract(const DovraField& contract);
    // A folder the user made (asks first when not empty) or another item of
    // the user's; never the store's own kinds above.
    bool RemoveItem(QTreeWidgetItem* item);
    bool IsRemovableFolder(QTreeWidgetItem* item) const;
    // Posts the list window's thread message for the selected item.
    void PostView(UINT message, QTreeWidgetItem* item);
    const WSFolioPaneTexts& Texts() const { return m_texts; }
    // ---- property lists (read-only rows; root, account, transactions, contract)
    enum PropList { PL_Root, PL_Account, PL_Transactions, PL_Contract, PL_Count };
    // The list a click shows for an item (folders: the base's folder list, -1).
    int PropListFor(QTreeWidgetItem* item) const;
    WSFolioPropList PropListContent(PropList list, const DovraField& node) const;
    // Shows the list in the property window; false when nothing was started
    // (no window, or the same list for the same item is shown already).
    bool ShowPropList(PropList list, QTreeWidgetItem* item);
    // The list's caption and rows for the node.
    void FillPropList(CQelpropertiesWnd* wnd, PropList list, const DovraField& node) const;
    // After a store change: the list shown is filled again with its item as it is
    // now, or emptied when the item went.
    void FollowPropList();
    void OnTreeClick(QTreeWidgetItem* item) override;
    // Sink 3057: the rows are read-only; a list of this pane that is shown
    // has the pane repainted (1), anything else is not this pane's (0).
    int On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam);

    // The context menu: the item under the point is selected, then the popup
    // of its kind (PopupIndex) is shown.
    QMenu* OnTreeContextMenu(const QPoint& viewportPos, const QPoint& globalPos) override;
    virtual int PopupIndex(QTreeWidgetItem* item) const = 0;

protected:
    // Binds commands: the body runs under the module's error guard when
    // `enabled` says so, and the update handler shows the same rule.
    void Bind(std::initializer_list<int> ids, const QString& module, std::function<void(int)> body,
              std::function<bool()> enabled);
    // The account dialog's follow-up of New Account: "$Account" declared, the
    // root announced, the account selected.
    void AdoptNewAccount(const DovraField& account);
    // A dialog's OK: the store changed, the item announced.
    void AfterDialog(const DovraField& changed, bool inserted);
    void Reselect(const DovraField& node);
    // Runs a markup request on the user-interface thread: the body gets the
    // node at the request's path item (the root for an empty item); a missing
    // store or path answers 0;
    // a raised event goes back to the sender with `advice` and gives 1.
    int RunRequest(QelpeerMsg* msg, const QString& pathItem, const QString& module, const QString& advice,
                   const std::function<int(const DovraField& node)>& body);
    // Requests come from this process's own targets only.
    static bool IsInProcessRequest(const QelpeerMsg* msg, bool needsSink = true);
    // A publication's tree writes mark the store changed.
    void Published(bool wrote);
    // Publishes every registration of the kind's lists (refresh: "$REFRESH",
    // then every matching record; else the records changed since).
    virtual void PublishChanges(bool refresh) = 0;
    void OnStoreChanged(quint32 message, const DovraField& changed) override;

    QMenu* m_contextMenu = nullptr;   // built by the kind, popups by PopupIndex

private:
    // Refuses a New or Open on a pane that holds a store already.
    void RefuseHeld(const QString& operation, const QString& path) const;

    WSFolioPaneTexts m_texts;
    std::array<QUuid, PL_Count> m_guids;
    std::array<Qelpos, PL_Count> m_shown{};
};

// The request's text and number items.
QString WSFolio_ItemText(const DovraField& data, const QString& name);
quint32 WSFolio_ItemUInt(const DovraField& data, const QString& name);
