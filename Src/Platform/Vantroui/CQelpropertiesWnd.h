#pragma once
// The property window: one dockable pane in which chart elements, panes and
// views show their settings as a list of typed rows, and through which the
// user edits them.
//
// A list is started by its owner with CreatePropList(owner, guid, code): the
// pane empties itself, and every later edit of a row of that list goes back to
// the owner as a sink call of `code` (SNK_Properties). The rows are bound
// to the owner's data-tree items; an edit writes the new value into the bound
// item (so a member bound to the same item sees it at once) and then posts the
// call with a copy of the item: its name, its new value, its attributes and
// the attribute list the row was added with. The call's wParam and lParam carry
// the list's GUID (Qelprops_GUIDFromParams), so an owner applies only edits of
// its own lists, even when the pane has moved on to another list meanwhile:
//
//   int CMyView::On_VantroProperties(DovraField* edited, WPARAM w, LPARAM l)
//   {
//       if (!CQelpropertiesWnd::IsEditOfList(w, l, m_guid)) return 0;
//       ...
//   }
//
// Owners detach (DetachDefaultWnd / DetachPropList) when they are destroyed,
// so that the pane stops showing rows bound to their items.
//
// The pane shows what is so now: a list's rows are read when it is filled, so
// the object a list shows renews it when it changes (RenewDefaultList: same
// owner and code, filled again, under the same or a new GUID) and drops it when
// it goes (DropDefaultList), whatever road changed or removed it. A list that
// was given no caption shows its first heading's title as its caption. The pane never
// calls an owner directly: edits travel through the peer-message framework,
// which forgets a destroyed target, and the owner pointer is only compared.
//
// Rows are CMFCPropertyGridProperty objects owned by the pane; the pointers the
// Add* calls return stay valid until the list is emptied or replaced. Every
// row can be edited headless through SetValue / SetValueText, which is what
// the row editors of the grid call too.
#include "DovraField.h"
#include "DovrauiMessage.h"
#include "VantrouiCodes.h"

#include <QDockWidget>
#include <QList>
#include <QPair>
#include <QString>
#include <QTreeWidget>
#include <QUuid>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class CQelpropertiesWnd;
class QComboBox;
class QLabel;
class QToolButton;
class QelpeerTarget;

// The GUID a property edit carries in its wParam and lParam.
QUuid Qelprops_GUIDFromParams(WPARAM wParam, LPARAM lParam);
void Qelprops_GUIDToParams(const QUuid& guid, WPARAM& wParam, LPARAM& lParam);

// The attribute list a row is added with: null, a pointer to a list, or a list.
class QelpropsAttrList
{
public:
    QelpropsAttrList() = default;
    QelpropsAttrList(std::nullptr_t) {}
    QelpropsAttrList(const DovraAttr* attrs) : m_attrs(attrs ? *attrs : DovraAttr()) {}
    QelpropsAttrList(const DovraAttr& attrs) : m_attrs(attrs) {}
    const DovraAttr& get() const { return m_attrs; }
    bool IsEmpty() const { return !m_attrs.node() || m_attrs.Count() == 0; }

private:
    DovraAttr m_attrs;   // a view of the caller's list; copied when the row is added
};

// One row of the grid.
class CMFCPropertyGridProperty
{
public:
    enum Kind {
        Heading,     // a group row: title and description, no value
        ReadOnly,    // a text shown, not editable
        Value,       // a value by its item's type: int, unsigned, double or text
        Spin,        // an int limited to min..max
        Bool,        // an int shown as true/false
        Enum,        // an int chosen from named options
        BMask,       // a bit mask chosen from named bits (CMFCPropertyGridBnumProperty)
        BMaskOption, // one bit of a bit-mask row
        Color,       // a COLORREF int
        Pen,         // LOGPEN record (16 bytes)
        PenCrx,      // LOGPENcrx record (28 bytes)
        Brush,       // LOGBRUSHcrx record (24 bytes)
        Font,        // LOGFONTW (92) or LOGFONTcrx (96) record
        Url,         // a web address (text)
        Member       // one member of a pen, brush or font record
    };

    virtual ~CMFCPropertyGridProperty();
    CMFCPropertyGridProperty(const CMFCPropertyGridProperty&) = delete;
    CMFCPropertyGridProperty& operator=(const CMFCPropertyGridProperty&) = delete;

    Kind GetKind() const { return m_kind; }
    const QString& GetName() const { return m_title; }
    const QString& GetDescription() const { return m_description; }
    // The bound item (void for headings and read-only rows).
    const DovraField& GetBoundField() const { return m_field; }
    CMFCPropertyGridProperty* GetParent() const { return m_parent; }
    int GetSubItemsCount() const { return int(m_children.size()); }
    CMFCPropertyGridProperty* GetSubItem(int index) const;
    // The first direct child of that title (ignoring case), or null.
    CMFCPropertyGridProperty* FindSubItem(const QString& title) const;
    CQelpropertiesWnd* GetWnd() const { return m_wnd; }
    QTreeWidgetItem* GetGridItem() const { return m_item; }

    void Expand(bool expand = true);
    bool IsExpanded() const;
    bool IsEditable() const;
    // Marks the row read-only (false) or editable again.
    void AllowEdit(bool allow);

    // The text the grid shows in the value column.
    QString GetValueText() const;
    // Spin bounds, enumeration options.
    int GetMin() const { return m_min; }
    int GetMax() const { return m_max; }
    const QList<QPair<QString, qint64>>& GetOptions() const { return m_options; }

    // Edits, as the user makes them. Each writes the bound item, refreshes the
    // grid and notifies the list's owner; false (nothing written, nobody told)
    // when the row cannot be edited or the value does not fit the row:
    //   Value: a number of the item's type (no overflow, finite doubles) or text;
    //   Spin: an int, clamped to the bounds; Bool: true/false (or 1/0);
    //   Enum: one of the option values (SetValueText: an option's text);
    //   BMask: the whole mask; BMaskOption: true/false for its bit;
    //   Color: "#RRGGBB" or "R, G, B" text, or a COLORREF number;
    //   Url and text: any text; Member: as the member's own kind.
    // Record rows (pen, brush, font) are edited through their member rows. A
    // record's alpha shows as drawn, in its summary and in its "Alpha" row alike
    // (a pen's low 8 bits; a brush's 0 as 40, 256 and above as 255); giving the
    // value shown back leaves the record as stored.
    bool SetValue(const QVariant& value);
    bool SetValueText(const QString& text);

protected:
    friend class CQelpropertiesWnd;
    friend class CQelpropertiesWnd_Delegate;
    friend class CMFCPropertyGridBnumProperty;
    CMFCPropertyGridProperty(CQelpropertiesWnd* wnd, Kind kind, const QString& title, const QString& description);

    // Member rows of records.
    enum MemberId {
        M_None, M_PenStyle, M_PenWidth, M_PenColor, M_PenAlpha, M_PenEnabled,
        M_BrushStyle, M_BrushColor, M_BrushHatch, M_BrushAlpha, M_BrushEnabled,
        M_FontFace, M_FontHeight, M_FontWeight, M_FontItalic, M_FontUnderline, M_FontStrikeOut, M_FontColor
    };
    // What a member row edits like.
    Kind memberKind() const;
    Kind editKind() const { return m_kind == Member ? memberKind() : m_kind; }
    bool commit(const DovraData& value);
    bool commitMember(const QVariant& value);
    QVariant memberValue() const;
    void refresh();
    QString memberText() const;

    CQelpropertiesWnd* m_wnd;
    Kind m_kind;
    QString m_title;
    QString m_description;
    DovraField m_field;
    DovraField m_attrs;          // holder of the row's attribute list (void: none)
    QString m_readOnlyText;
    CMFCPropertyGridProperty* m_parent = nullptr;
    std::vector<CMFCPropertyGridProperty*> m_children;   // owned by the window
    QTreeWidgetItem* m_item = nullptr;
    int m_min = 0;
    int m_max = 0;
    QList<QPair<QString, qint64>> m_options;   // Enum options; BMask bits
    MemberId m_member = M_None;
    quint32 m_bit = 0;                         // BMaskOption
    bool m_allowEdit = true;
};

// A bit-mask row: named bits, each shown as a check row under it.
class CMFCPropertyGridBnumProperty : public CMFCPropertyGridProperty
{
public:
    // Adds a named bit (one or more bits set in `bit`); returns its check row.
    CMFCPropertyGridProperty* AddOptionBMask(const QString& text, quint32 bit);
    // Shows `mask` as the current value (display only: the item is not written
    // and nobody is told).
    void SetBMask(quint32 mask);
    quint32 GetBMask() const { return m_mask; }

protected:
    friend class CQelpropertiesWnd;
    friend class CMFCPropertyGridProperty;
    CMFCPropertyGridBnumProperty(CQelpropertiesWnd* wnd, const QString& title, const QString& description);
    quint32 m_mask = 0;
};

// The grid of rows.
class CMFCPropertyGridCtrl : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CMFCPropertyGridCtrl(QWidget* parent = nullptr);
    // Opens (true) or closes every row that has rows below it.
    void ExpandAll(bool expand = true);
    // The row of a grid item (null for none).
    CMFCPropertyGridProperty* RowOf(const QTreeWidgetItem* item) const;
    CMFCPropertyGridProperty* RowAt(const QModelIndex& index) const;
    using QTreeWidget::edit;

protected:
    // Editing starts on the value column wherever the row was clicked.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
};

class CQelpropertiesWnd : public QDockWidget
{
    Q_OBJECT
public:
    explicit CQelpropertiesWnd(QWidget* parent = nullptr);
    ~CQelpropertiesWnd() override;

    // --- the one pane -------------------------------------------------------------
    // The application's pane: the first one constructed, until it is destroyed
    // or another is set. Null when there is none (then nothing is shown).
    static CQelpropertiesWnd* GetDefaultWnd();
    static void SetDefaultWnd(CQelpropertiesWnd* wnd);
    // Empties the default pane, if any.
    static void EmptyDefaultWnd();
    // The owner detaches before it goes: when the default pane shows one of its
    // lists, the pane is emptied.
    static void DetachDefaultWnd(const QelpeerTarget* owner);
    // The object a list shows changed: when the default pane shows the list
    // `shown`, it is started again for the same owner and code under `renewed`
    // (null: `shown`) and `fill` adds its rows; its rows are opened as before.
    // False (and `fill` not called) when the pane shows another list.
    static bool RenewDefaultList(const QUuid& shown, const std::function<void(CQelpropertiesWnd*)>& fill,
                                 const QUuid& renewed = QUuid());
    // The object a list shows is gone: the default pane is emptied when it shows
    // the list `shown`.
    static void DropDefaultList(const QUuid& shown);

    // --- lists ---------------------------------------------------------------------
    // Empties the pane and starts a list owned by `owner` (edits go to it as
    // sink `code`). False for a null owner (the pane is emptied all the same).
    bool CreatePropList(QelpeerTarget* owner, const QUuid& guid, unsigned code = SNK_Properties);
    // The same, spelled with the window first.
    static bool CreatePropList(CQelpropertiesWnd* wnd, QelpeerTarget* owner, const QUuid& guid, unsigned code = SNK_Properties);
    // Removes every row, the caption and the owner.
    void EmptyPropList();
    // Empties the pane when it shows a list of this owner.
    void DetachPropList(const QelpeerTarget* owner);
    const QUuid& GetPropListGUID() const { return m_guid; }
    QelpeerTarget* GetPropListOwner() const { return m_owner; }
    unsigned GetPropListCode() const { return m_code; }
    // The pane shows the list of that GUID.
    bool IsPropList(const QUuid& guid) const { return !guid.isNull() && m_guid == guid; }
    // For sink handlers: the edit's GUID (wParam, lParam) is `guid`.
    static bool IsEditOfList(WPARAM wParam, LPARAM lParam, const QUuid& guid);

    // The caption of the object in the pane's selector (until one is set, the
    // title of the list's first top-level heading).
    void SetComboTag(const QString& text);
    QString GetComboTag() const;

    // --- rows ----------------------------------------------------------------------
    // parent null: a top-level row. `attrs` (may be null) is copied now and
    // added to the attributes of the item that every edit of the row carries.
    CMFCPropertyGridProperty* AddGroup_HEADING(CMFCPropertyGridProperty* parent, const QString& title, const QString& description);
    // A read-only text row; without a parent it goes under the last heading.
    CMFCPropertyGridProperty* AddGroup(CMFCPropertyGridProperty* parent, const QString& value, const QString& title, const QString& description);
    CMFCPropertyGridProperty* AddGroup(const QString& value, const QString& title, const QString& description);
    // A value row by the item's type (int, unsigned, double, text; anything
    // else is shown read-only).
    CMFCPropertyGridProperty* AddItem(CMFCPropertyGridProperty* parent, const DovraField& field, const QString& title,
                                      const QString& description, const QelpropsAttrList& attrs = {});
    CMFCPropertyGridProperty* AddItem_SPIN(CMFCPropertyGridProperty* parent, const DovraField& field, int min, int max,
                                           const QString& title, const QString& description, const QelpropsAttrList& attrs = {});
    CMFCPropertyGridProperty* AddItem_BOOL(CMFCPropertyGridProperty* parent, const DovraField& field, const QString& title,
                                           const QString& description, const QelpropsAttrList& attrs = {});
    CMFCPropertyGridProperty* AddItem_ENUM(CMFCPropertyGridProperty* parent, const DovraField& field,
                                           const QList<QPair<QString, qint64>>& options, const QString& title,
                                           const QString& description, const QelpropsAttrList& attrs = {});
    CMFCPropertyGridBnumProperty* AddItem_BNUM(CMFCPropertyGridProperty* parent, const DovraField& field, const QString& title,
                                               const QString& description, const QelpropsAttrList& attrs = {});
    CMFCPropertyGridProperty* AddItem_COLOR(CMFCPropertyGridProperty* parent, const DovraField& field, const QString& title,
                                            const QString& description, const QelpropsAttrList& attrs = {});
    CMFCPropertyGridProperty* AddItem_PEN(CMFCPropertyGridProperty* parent, const DovraField& field, const QString& title,
                                          const QString& description, const QelpropsAttrList& attrs = {});
    CMFCPropertyGridProperty* AddItem_PENcrx(CMFCPropertyGridProperty* parent, const DovraField& field, const QString& title,
                                             const QString& description, const QelpropsAttrList& attrs = {});
    CMFCPropertyGridProperty* AddItem_BRUSHcrx(CMFCPropertyGridProperty* parent, const DovraField& field, const QString& title,
                                               const QString& description, const QelpropsAttrList& attrs = {});
    // A font row for a LOGFONTcrx (96 bytes) or a plain LOGFONTW (92 bytes) item.
    CMFCPropertyGridProperty* AddItem_FONTcrx(CMFCPropertyGridProperty* parent, const DovraField& field, const QString& title,
                                              const QString& description, const QelpropsAttrList& attrs = {});
    CMFCPropertyGridProperty* AddItem_FONT(CMFCPropertyGridProperty* parent, const DovraField& field, const QString& title,
                                           const QString& description, const QelpropsAttrList& attrs = {});
    CMFCPropertyGridProperty* AddItem_URL(CMFCPropertyGridProperty* parent, const DovraField& field, const QString& title,
                                          const QString& description, const QelpropsAttrList& attrs = {});

    // Opens or closes every row.
    void ExpandAll(bool expand = true);
    CMFCPropertyGridCtrl* GetPropertyGrid() const { return m_grid; }
    // Top-level rows in order, and a search by title through the whole list.
    QList<CMFCPropertyGridProperty*> GetTopRows() const;
    CMFCPropertyGridProperty* FindRow(const QString& title) const;

    // --- link buttons ----------------------------------------------------------------
    // The addresses of the two reference buttons; callers set them with the
    // rows of a list. A button opens its page (through the program's page
    // request) only for an address the web check accepts: a button without an
    // address, or whose address is refused, is drawn disabled, a refused one with
    // the refusal (reason and address, a password shown as "***") as its tool tip.
    QString m_strWikiURL;
    QString m_strUTube1URL;
    void SetLinkURLs(const QString& wiki, const QString& utube1);
    // As SetLinkURLs with the items' texts; an edit of a row bound to one of the
    // items then becomes that button's address at once. Void items: no address.
    void SetLinkFields(const DovraField& wiki, const DovraField& utube1);
    // What a click on a button does; false when there is no address or it is
    // refused, the refusal then reported (error event naming the address). A click
    // on a button drawn off for a refused address reports the refusal the same way.
    bool OnLinkWiki();
    bool OnLinkUTube1();
    QToolButton* GetWikiButton() const { return m_btnWiki; }
    QToolButton* GetUTube1Button() const { return m_btnUTube1; }

    // Edits delivered (posted) so far; for diagnostics.
    quint64 GetEditCount() const { return m_edits; }

signals:
    // After an edit was written and posted.
    void propertyEdited(CMFCPropertyGridProperty* row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CMFCPropertyGridProperty;
    friend class CMFCPropertyGridBnumProperty;
    template <class Row = CMFCPropertyGridProperty>
    Row* addRow(CMFCPropertyGridProperty::Kind kind, CMFCPropertyGridProperty* parent, const DovraField& field,
                const QString& title, const QString& description, const QelpropsAttrList& attrs);
    void attachItem(CMFCPropertyGridProperty* row);
    CMFCPropertyGridProperty* addRecordRow(CMFCPropertyGridProperty::Kind kind, CMFCPropertyGridProperty* parent,
                                           const DovraField& field, const QString& title, const QString& description,
                                           const QelpropsAttrList& attrs);
    CMFCPropertyGridProperty* addMember(CMFCPropertyGridProperty* record, int member, const QString& title);
    void notifyEdit(CMFCPropertyGridProperty* row);
    void retireSink();
    void updateLinkButtons();
    void showDescription(CMFCPropertyGridProperty* row);
    bool openLink(const QString& address);
    void onItemChanged(QTreeWidgetItem* item, int column);

    CMFCPropertyGridCtrl* m_grid = nullptr;
    QComboBox* m_combo = nullptr;
    QLabel* m_description = nullptr;
    QToolButton* m_btnWiki = nullptr;
    QToolButton* m_btnUTube1 = nullptr;
    DovraField m_linkWiki;     // the items the buttons' addresses follow (SetLinkFields)
    DovraField m_linkUTube1;
    std::vector<std::unique_ptr<CMFCPropertyGridProperty>> m_rows;
    CMFCPropertyGridProperty* m_lastHeading = nullptr;
    QelpeerTarget* m_owner = nullptr;
    QUuid m_guid;
    unsigned m_code = SNK_Properties;
    unsigned m_sink = 0;                 // the shown list's sink
    std::vector<unsigned> m_oldSinks;    // sinks of lists shown before
    quint64 m_edits = 0;
    bool m_updating = false;
    bool m_captionSet = false;           // SetComboTag gave this list its caption
};
