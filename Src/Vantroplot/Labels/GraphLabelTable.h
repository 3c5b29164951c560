#pragma once
// GraphLabelTable: a legend label whose settings are one table (GraphSettings.h),
// bound in the label's own item under its owner's settings item.
//
// What the table-driven labels share:
//   - CreateGridProps declares the item named by the label's tag under `tree` (once),
//     binds the base's shared font, then the table; stored values win over defaults,
//     a stored value of the wrong type or a record of the wrong size is replaced by the
//     default (GSF_Checked), numbers outside their clamp range are clamped (load);
//   - every bound item carries the label's marker attribute ("$Label..."), which the
//     property rows hand back with each edit; UpdateGridProps takes only marked edits
//     (unmarked ones go to GraphLabel), a key outside the table yields 0;
//   - PasteGridProps takes an item "GraphLabel" whose value is the label's name:
//     settings flagged GSF_Copy always, those also flagged GSF_Periods only with
//     `withPeriods`; values of the wrong type or size are refused with an error event;
//     pasted numbers are clamped like edits;
//   - a setting whose edit changes the owner's calculation has `after` =
//     RecalcOwner (the owner series runs RecalcDSet(2, 1)).
// Ownership and threads as GraphLabel: the pane holds the label; user-interface thread.
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/GraphSettings.h"

// Pasted only when the paste carries periods (a clipboard paste does not).
enum : unsigned { GSF_Periods = 0x100 };

class GraphLabelTable : public GraphLabel
{
public:
    GraphLabelTable(GraphDSeries* owner, const QString& name, const QString& marker);

    DovraField CreateGridProps(GraphObject* owner, DovraField& tree) override;
    void PasteGridProps(DovraField& item, int withPeriods) override;
    int UpdateGridProps(const DovraField& edited, unsigned how) override;

    // The class's settings table and the marker attribute of its rows.
    virtual const SGraphSettings& Table() const = 0;
    const QString& Marker() const { return m_marker; }

    // `after` hook of calculation parameters: the owner series recalculates.
    static void RecalcOwner(GraphObject& label);
    // `after` hook of cosmetics: the chart window repaints.
    static void Repaint(GraphObject& label);

protected:
    // Clamps every number of `table` that lies outside its clamp range (stored and
    // pasted values pass here; edits are clamped by the table itself).
    void ClampNumbers(const SGraphSettings& table);
    // Gives every bound item of `table` the marker attribute.
    void MarkItems(const SGraphSettings& table);
    // The table's pen record at `key`, or the table default when the member holds
    // something else.
    LOGPEN PenSetting(const char* key) const;
    LOGBRUSHcrx BrushSetting(const char* key) const;
    // The page common to the family: caption, the collapsed heading with the
    // indicator's reference links, the table's rows, the shared label rows.
    CMFCPropertyGridProperty* AddTablePage(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent,
                                           const QString& caption, const QString& refTitle,
                                           const QString& refDescription, const QString& refKind,
                                           const SGraphSettings& rows);

private:
    QString m_marker;
};
