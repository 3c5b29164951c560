#pragma once
// GraphObject: the base of every chart element (panes, axes, series, labels,
// tool and curve sets, markups, shades, stacks, the shared bars, the legend,
// chart controls).
//
// What it gives every element:
//   - a parent chain (GetParentObject up to the root, whose parent is null);
//   - a reference count: a new object holds 1; Release() at 0 deletes it through
//     the virtual destructor. Holders that share an element AddRef/Release it;
//   - a flags word (data-tree value, so a subclass may bind it to a stored item):
//     0x001 drawn, 0x080/0x100/0x200 expert-advisor locks, 0x10000 template;
//   - a recalculation mask that drives lazy layout: whoever changes something sets
//     bits (SetRecalcMask); the first bit set on an object also sets 0x001 on the
//     root; painting runs RecalcLayout down the tree, each level returning the
//     union of the bits it found and clearing its own;
//   - the element's property node and the tree-wide "Globals" node (CreateGridProps);
//   - settings declared in one table per class (GraphSettings.h): BindSettings,
//     CopySettings, PasteSettings, ApplySettingEdit and AddSettingRows drive them;
//   - one rule for property-pane edits (HandlePropertiesEdit, SPropsEditPolicy);
//   - a unique tag, a script handle, clipboard copy.
//
// Drawing: every painter takes one QPainter (it stands for both the device context
// and the GDI+ graphics). Windows are QWidgets; a null window is normal for
// elements drawn headless into a QImage.
//
// Script handles: scripts get GetHandle(), an opaque id of a live object; they give
// it back and GraphObject_FromHandle() finds the object while it lives and answers
// null for anything else (never turns an int into an address).
//
// All of it is for the user-interface thread only.
#include "DovraField.h"
#include "QelpeerTarget.h"
#include "ObjectModel/VantroplotCodes.h"
#include <QPoint>
#include <QRect>
#include <QString>
#include <QUuid>
#include <functional>

class QWidget;
class QMenu;
class GraphAxis;
class CQelpropertiesWnd;
class CMFCPropertyGridProperty;
struct SGraphSettings;

// Which property-pane edits an element applies, and where. The rule is one: an element
// applies only edits of its own list (the GUID the pane sends with the edit), and only
// on the user-interface thread; a call that arrives on another thread is queued for that
// thread and its queuing result returned. The fields say what the element answers
// otherwise.
struct SPropsEditPolicy
{
    // Without a property pane the edit is not taken (result 0). Series take their
    // edits without looking at the pane: the list's GUID says whose they are.
    bool paneRequired = true;
    // Result for an edit of another list, or for no edited field.
    int foreignResult = 1;
    // The element's handler runs on whichever thread calls it (no queuing).
    bool anyThread = false;
};

// Points a holder's slot at another element: `slot` takes one reference to `next`
// (null allowed) and drops the one it held; the same element again changes nothing.
// The new reference is taken before the old one goes, so an element reachable only
// through the old one survives the swap. Returns `next`.
template <class T>
T* GraphObject_Assign(T*& slot, T* next)
{
    if (slot == next)
        return next;
    if (next)
        next->AddRef();
    T* old = slot;
    slot = next;
    if (old)
        old->Release();
    return next;
}

// The system's rectangle: right and bottom edges are exclusive (a rectangle of
// width w runs from left to left + w - 1 in pixels).
struct RECT
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    constexpr bool PtInRect(const QPoint& p) const
    {
        return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom;
    }
    // left <= right and top <= bottom.
    void NormalizeRect();
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    static RECT FromQRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    friend constexpr bool operator==(const RECT& a, const RECT& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};
inline RECT MakeRECT(int l, int t, int r, int b) { return RECT{l, t, r, b}; }

// Flag bits of GraphObject::flags.
enum : int {
    EoD_Shown = 0x00001,
    EALock_Opened = 0x00080,
    EALock_Created = 0x00100,
    EALock_Enabled = 0x00200,
    EALock_Prerequisite = 0x00300,
    Template_Root = 0x10000,
};

// Recalculation mask bits (SetRecalcMask / RecalcLayout).
enum : unsigned {
    GRM_Pending = 0x001,    // on the root: something in the tree has pending work
    GRM_DSet = 0x002,       // a series recalculates all units
    GRM_Curves = 0x004,     // curve fits that follow a series fit again
    GRM_Scale = 0x008,      // an axis rescales
    GRM_Client = 0x010,     // the owner lays out its client geometry again
    GRM_Reload = 0x020,     // (argument only) markups reload their data
    GRM_Margins = 0x040,    // the pane negotiates its margins again
    GRM_Zoom = 0x080,       // the chart control recomputes its zoom window
    GRM_Labels = 0x100,     // an axis recalculates its labels
    GRM_Titles = 0x200,     // an axis recalculates its titles
};

// Written by the period axis's label negotiation: the largest label depth per side
// and the axis holding it.
struct SGraphRegistry
{
    int depth[4] = {0, 0, 0, 0};
    GraphAxis* axis[4] = {nullptr, nullptr, nullptr, nullptr};
};

class GraphObject : public QelpeerTarget
{
    QELP_DECLARE_SNKMAP()

public:
    GraphObject();
    // window and rect may be null (the rectangle then stays (0, 0, 10, 10)).
    GraphObject(QWidget* window, const RECT* rect, int scanning = 0);
    // Copies every field, the reference count included; the copy gets a handle of
    // its own and no sinks (sink ids belong to the original).
    GraphObject(const GraphObject& other);
    GraphObject& operator=(const GraphObject& other);
    ~GraphObject() override;

    // Sink SNK_Properties of the property pane: the base takes it and does nothing.
    int On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam);

    // --- Virtual operations, in slot order ---------------------------------------
    // Binds the object into a tree: copies the scanning value from the parent, sets
    // the parent (null makes a root), takes `node` as its property node when exactly
    // one of the two is void, and finds the global node (the root's, or for a root
    // "Globals" in its own node's attribute list). Subclasses call this first, then
    // declare their items. Returns the object's property node.
    virtual DovraField CreateGridProps(GraphObject* parent, DovraField& node);
    // "VantroChart"/"OHLCvRefURLs"/kind with "Wiki" and "UTube1" under the root's
    // global node of `any` (old kind names are migrated first); returns the kind node.
    virtual DovraField CreateGridProps_OHLCvRefURLs(GraphObject* any, const QString& kind);
    virtual DovraField CreateGridProps_DToolRefURLs(GraphObject* any, const QString& kind);
    virtual DovraField CreateGridProps_DCurveRefURLs(GraphObject* any, const QString& kind);
    virtual void CopyGridProps(DovraField& field, int flag);
    // Base: repaints the nearest window up the chain.
    virtual void PasteGridProps(DovraField& field, int flag);
    // An edit no class claimed: printed to standard output; returns 0.
    virtual int UpdateGridProps(const DovraField& edited, unsigned flags);
    // Clears the lock bits 0x280 (keeps 0x100).
    virtual void ClearEALocks();
    virtual void MoveObject(const RECT* rect);
    // Returns the mask and clears it.
    virtual unsigned RecalcLayout(unsigned flags);
    // mask = set | (mask & ~clear); a first bit also marks the root. Returns the mask.
    virtual unsigned SetRecalcMask(unsigned set, unsigned clear);
    virtual bool ContextHitTest(const QPoint& point);
    virtual bool ModifyStyle(unsigned remove, unsigned add);
    // Puts a field named `kind` with value `text` and copies of the children and
    // attributes of `props` on the clipboard ("GraphObjectCBFormat"); remembers kind
    // and text as the last copied ones. Returns 1 (0 when the clipboard refused).
    virtual int Copy2Clipboard(const QString& kind, const QString& text, DovraField& props);
    virtual const RECT& GetObjectRect() const;
    virtual DovraField& r_Props();
    virtual DovraField& r_GridProps();
    // Sets or clears flag bit 0x001; returns on.
    virtual int ObjectEoD(int on);
    virtual int ObjectinError(int on);
    virtual int FocusEoD(int on);

    // --- Plain members -----------------------------------------------------------
    int SetEALocks(int set, int clear);
    int IsLocked(int mask) const { return GetFlags() & mask; }
    int IsEAprerequisite() const { return GetFlags() & EALock_Prerequisite; }
    int IsObjectEoD() const { return GetFlags() & (EoD_Shown | EALock_Enabled); }
    bool IsTemplate() const;
    int IsScanning() const { return m_scanning; }
    int IsObjectinError() const { return m_inError; }
    int IsFocusEoD() const { return m_focusEoD; }
    unsigned GetRecalcMask() const { return m_recalcMask; }
    int GetFlags() const { return m_flags.c_int(); }
    DovraData& r_Flags() { return m_flags; }
    unsigned GetStyle_() const { return m_style; }

    DovraField& r_GridPropsGlobal() { return m_globals; }
    const QString& GetUniqueKey() const { return m_uniqueKey; }
    const QString& GetObjectType() const { return m_objectType; }
    void SetObjectID(unsigned id) { m_objectId = id; }
    unsigned GetObjectID() const { return m_objectId; }

    int AddRef() { return ++m_refCount; }
    int Release();
    int GetRefCount() const { return m_refCount; }

    GraphObject* GetRootObject();
    GraphObject* GetParentObject() const { return m_parentObject; }
    QWidget* GetRootWnd();
    QWidget* GetParentWnd();
    void SetParentWnd(QWidget* window) { m_parentWnd = window; }
    // Repaint requests; 1 when a window was found.
    int InvalidateRootWnd();
    int InvalidateParentWnd();

    SGraphRegistry* GetRegistry();
    // "UniqueTag%04i" from a process-wide counter, made on the first call.
    const QString& GetUniqueTag();
    // Subclasses whose tag is their name (labels, charts) set it directly.
    void SetUniqueTag(const QString& tag) { m_uniqueTag = tag; }
    // Drops the parent pointer and the bindings of both property nodes.
    void ResetGridProps();

    // "ChartCtrl_Sink": on 1 looks it up once and keeps its id; on 0 cancels this
    // object's registrations with it. Returns the kept id.
    unsigned RegisterChartCtrlSink(int on);
    unsigned CreateObjectCtrlSink();
    int RegisterObjectCtrlSink(unsigned code);
    unsigned GetChartSink() const { return m_chartSink; }
    unsigned GetObjectSink() const { return m_objectSink; }

    CMFCPropertyGridProperty* LatchWithQelpropsWnd_OHLCvRefURLs(CQelpropertiesWnd* window,
                                                                CMFCPropertyGridProperty* group, const QString& kind);
    CMFCPropertyGridProperty* LatchWithQelpropsWnd_DToolRefURLs(CQelpropertiesWnd* window,
                                                                CMFCPropertyGridProperty* group, const QString& kind);
    CMFCPropertyGridProperty* LatchWithQelpropsWnd_DCurveRefURLs(CQelpropertiesWnd* window,
                                                                 CMFCPropertyGridProperty* group, const QString& kind);

    int GetMenuIndex() const { return m_menuIndex; }
    void SetMenuIndex(int index) { m_menuIndex = index; }

    // Opaque id for scripts; valid while the object lives.
    int GetHandle() const { return m_handle; }

    // Last copied kind and text of Copy2Clipboard (paste handlers test the kind).
    static QString LastCopiedKind();
    static QString LastCopiedText();
    // Text of an element's Paste command for what was copied last: "Paste (<text> Label)",
    // "(<text> DTools)", "(<text> DCurve)", or plain "Paste" for any other kind.
    static QString PasteCommandText();
    // Name of the clipboard format every element copies under.
    static QString ClipboardFormatName() { return QStringLiteral("GraphObjectCBFormat"); }
    // Restarts the unique-tag counter (tests only).
    static void ResetUniqueTagCounter();

    // The one edit policy (see SPropsEditPolicy): returns 0 without a pane (when the
    // policy needs one), policy.foreignResult for another list's edit, the queuing
    // result off the user-interface thread, else apply(*edited).
    int HandlePropertiesEdit(DovraField* edited, WPARAM wParam, LPARAM lParam, const QUuid& guid,
                             const SPropsEditPolicy& policy, const std::function<int(DovraField&)>& apply);

    // Settings declared in a table (GraphSettings.h). ResetSettings gives every member
    // with a default in the table that default (constructors).
    void ResetSettings(const SGraphSettings& table);
    void BindSettings(const SGraphSettings& table, const DovraField& node);
    static void DropSettings(const SGraphSettings& table, const DovraField& node);
    void CopySettings(const SGraphSettings& table, const DovraField& into);
    // Returns how many settings were taken. With a module, each value found that does
    // not fit is reported as an error event under it; without, it is skipped quietly.
    int PasteSettings(const SGraphSettings& table, const DovraField& from, const QString& module = {});
    // 0: key unknown to the table; 1: applied; table.refusedResult: value refused
    // (reported under `module` when one is given).
    int ApplySettingEdit(const SGraphSettings& table, const DovraField& edited, const QString& module = {});
    // Returns the first heading made (or `parent` when the page has none).
    CMFCPropertyGridProperty* AddSettingRows(const SGraphSettings& table, CQelpropertiesWnd* pane,
                                             CMFCPropertyGridProperty* parent);

protected:
    void SetObjectType(const QString& type) { m_objectType = type; }
    void SetUniqueKey(const QString& key) { m_uniqueKey = key; }
    void SetScanning(int scanning) { m_scanning = scanning; }

    unsigned m_chartSink = 0;
    unsigned m_objectSink = 0;
    DovraData m_flags;
    QWidget* m_parentWnd = nullptr;
    GraphObject* m_parentObject = nullptr;
    DovraField m_globals;
    DovraField m_props;
    int m_refCount = 1;
    RECT m_rect{0, 0, 10, 10};
    unsigned m_style = 0;
    unsigned m_recalcMask = 0;
    SGraphRegistry* m_registry = nullptr;
    QString m_objectType;
    QString m_uniqueTag;
    QString m_uniqueKey;
    QMenu* m_menu = nullptr;
    int m_menuIndex = 0;
    int m_inError = 0;
    int m_focusEoD = 0;
    unsigned m_objectId = 0;
    int m_scanning = 0;

private:
    void registerHandle();
    int m_handle = 0;
};

// The live object of a script handle, or null (0, unknown or already destroyed).
GraphObject* GraphObject_FromHandle(int handle);

// A null data-tree double (the "no value" cell of curve and tool arrays).
DovraData GraphObject_NullDouble();
