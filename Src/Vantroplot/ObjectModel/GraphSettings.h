#pragma once
// GraphSettings: one table per element class declaring its stored settings once.
//
// How a new element declares its settings:
//   1. In the class's .cpp, a static member function returns a function-local static
//      SGraphSettings. Each SGraphSetting names the stored key, its kind, the member it
//      binds (GraphSettings_Member / GraphSettings_Element, or a captureless lambda
//      taking the GraphObject; formed inside the class, so protected members are
//      reachable), the default, the clamp range of numbers, the
//      row caption and description, the recalculation bits an edit sets and whether
//      copy and paste carry it. `page` lists the rows of the element's property list
//      in order (a key may appear in several rows, e.g. one bit-mask row per option set).
//   2. CreateGridProps: migrate old keys first (that code stays next to the table), then
//      BindSettings(table, node) (GraphObject's members drive everything below).
//   3. CopyGridProps / PasteGridProps: CopySettings / PasteSettings.
//   4. UpdateGridProps: ApplySettingEdit first; a key the table does not know goes
//      to the base class.
//   5. LatchWithQelpropsWnd: AddSettingRows(table, pane, parent).
//   6. On_VantroProperties: HandlePropertiesEdit with the class's SPropsEditPolicy
//      (GraphObject.h): the one rule for which edits an element applies, and where.
// Behaviour special to one key (a rule between bits, a layout pass) goes in the entry's
// `adjust` (before the value is stored) and `after` (after it is stored) hooks.
//
// Ownership: tables are static and immutable; the members they reach belong to the
// element. User-interface thread only, as every element.
// "No value": a clamp range with min > max does not clamp; a null `makeDefault`
// leaves the member as the constructor set it.
#include "DovraField.h"
#include <QString>
#include <vector>

class GraphObject;
class CQelpropertiesWnd;
class CMFCPropertyGridProperty;

enum class EGraphSettingKind {
    Text,      // a string
    Int,       // a signed number
    UInt,      // an unsigned number (also bit masks without option rows)
    Double,
    BMask,     // an unsigned bit mask shown as option rows
    Pen,       // LOGPEN record
    Font,      // LOGFONTcrx record
    Brush,     // LOGBRUSHcrx record
};

// Flags of one setting.
enum : unsigned {
    GSF_Copy = 0x01,        // copy and paste carry it
    GSF_Attr = 0x02,        // stored in the node's attribute list rather than its items
    GSF_KeepShared = 0x04,  // bound elsewhere already (a shared node): drop the own item
    GSF_Checked = 0x08,     // a stored value of another type, or an undecodable record,
                            // is replaced by the default when bound
    GSF_TTFont = 0x10,      // fonts: an edit forces TrueType output precision
    GSF_NoEdit = 0x20,      // stored only: pane edits of the key are not the element's
    GSF_BindOnce = 0x40,    // bound once: binding again (another tree) keeps the first item
};

struct SBMaskOption
{
    const char* text;
    unsigned bits;
};

struct SGraphSetting
{
    const char* key;
    EGraphSettingKind kind;
    DovraData& (*member)(GraphObject&);
    DovraData (*makeDefault)() = nullptr;
    double clampMin = 1.0;   // min > max: no clamp
    double clampMax = 0.0;
    const char* caption = nullptr;
    const char* description = nullptr;
    unsigned recalc = 0;   // GRM_ bits an edit sets
    unsigned flags = 0;    // GSF_ bits
    // Called with the edited value before it is stored (may rewrite it).
    void (*adjust)(GraphObject&, DovraData&) = nullptr;
    // Called after an edit was stored and the recalculation bits set.
    void (*after)(GraphObject&) = nullptr;
};

// One row of a property list: a heading when `key` is null, else a row of the setting
// `key` (caption and description fall back to the setting's own).
struct SGraphSettingRow
{
    const char* key;
    const char* caption = nullptr;
    const char* description = nullptr;
    std::vector<SBMaskOption> options = {};
};

struct SGraphSettings
{
    std::vector<SGraphSetting> items = {};
    std::vector<SGraphSettingRow> page = {};
    // Result of an edit of a known key whose value was refused (wrong type or size).
    int refusedResult = 1;
    // Text of the error event raised for a refused value when the caller names a
    // module: "\"<key>\" holds no <refusedSubject>", with refusedAdvice.
    const char* refusedSubject = "value of its kind";
    const char* refusedAdvice = "The setting keeps its value";

    // The setting of that key (case ignored), or null.
    const SGraphSetting* Find(const QString& key) const;
};

// Member accessor for a setting table: GraphSettings_Member<&Class::m_member>.
template <class T, DovraData T::*M>
DovraData& GraphSettings_Member(GraphObject& o)
{
    return static_cast<T&>(o).*M;
}

// The same for one element of a member array: GraphSettings_Element<Class, N, &Class::m_array, I>.
template <class T, size_t N, DovraData (T::*M)[N], size_t I>
DovraData& GraphSettings_Element(GraphObject& o)
{
    static_assert(I < N, "element out of the array");
    return (static_cast<T&>(o).*M)[I];
}

namespace GraphSettings {
// Whether `value` can be stored into a setting of `kind` whose member is `member`:
// records only in their exact size and decodable, numbers only as numbers, other
// kinds only in the member's own type.
bool Fits(EGraphSettingKind kind, const DovraData& value, const DovraData& member);
}   // namespace GraphSettings
