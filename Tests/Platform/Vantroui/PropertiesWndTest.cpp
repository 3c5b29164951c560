// The property window: typed rows bound to data-tree items, and edits that go
// back to the list's owner as sink code 3057 with the list's GUID.
#include "CQelpropertiesWnd.h"

#include "DovrauiRecords.h"
#include "DovrauiWeb.h"
#include "Qelpevent.h"
#include "TestSupport.h"
#include "Vantrohub.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>
#include <cstring>
#include <memory>

namespace PropertiesWndTest_detail {

// Holds what one sink call delivered, so a test can inspect it after the handler has returned.
// When the call brings no field, name, value and attributes stay at their defaults and guid is
// still filled in.
struct Edit {
    QString name;
    DovraData value;
    QStringList attributes;
    QUuid guid;
};

// An element that shows its settings in the pane and takes its edits.
class Owner : public QelpeerTarget
{
    // Declares the map that Owner::QelpeerSnkMap defines below; its entry for SNK_Properties leads
    // to On_VantroProperties.
    QELP_DECLARE_SNKMAP()
public:
    // Records the call whatever list it names, and counts it in applied when the GUID packed into
    // wParam and lParam is this owner's. A call for a foreign list would therefore raise
    // edits.size() but not applied, which is why some tests compare both.
    int On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam)
    {
        Edit e;
        if (edited) {
            e.name = edited->GetName();
            e.value = DovraData(edited->r_data());
            // Keeps the attribute names and drops their values, since the tests ask just whether a
            // name arrived.
            for (int i = 0; i < edited->r_Attr().Count(); ++i)
                e.attributes << edited->r_Attr().Item(i).GetName();
        }
        e.guid = Qelprops_GUIDFromParams(wParam, lParam);
        edits.push_back(e);
        if (CQelpropertiesWnd::IsEditOfList(wParam, lParam, guid))
            ++applied;
        return 1;
    }
    // Each instance draws its own GUID, so two owners in one test stand for two distinguishable
    // lists.
    QUuid guid = QUuid::createUuid();
    std::vector<Edit> edits;
    int applied = 0;
};

const Qelp_SNKMAP* Owner::QelpeerSnkMap()
{
    // A function-local static is built on the first call and lives until the program ends, so the
    // returned pointer stays valid. The base class map is handed in as the first argument, next to
    // this class's own entries.
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_Properties, &Owner::On_VantroProperties),
    });
    return &map;
}

// Little-endian 32-bit words, as the stored records lay them out.
QByteArray words(std::initializer_list<quint32> values)
{
    QByteArray out;
    // Shifts by 0, 8, 16 and 24 bits, lowest byte first, so 0x00302010 becomes the bytes 10 20 30
    // 00 whatever the byte order of the host.
    for (quint32 v : values)
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

// Starts each test with the pane as default window and an empty list that belongs to owner under
// owner.guid. Tests declare items under settings, put rows over them, edit the rows, and then run
// the event loop to see what reaches owner.edits.
class PropsPane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartupVantro(64);
        CQelpropertiesWnd::SetDefaultWnd(&pane);
        settings = DovraField("Label");
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can rely
        // on a started list.
        ASSERT_TRUE(pane.CreatePropList(&owner, owner.guid, SNK_Properties));
    }
    // SetDefaultWnd was given the address of a fixture member, so the pointer is cleared before
    // the pane is destroyed and does not carry over to the next test.
    void TearDown() override
    {
        pane.EmptyPropList();
        CQelpropertiesWnd::SetDefaultWnd(nullptr);
    }
    // Lets the posted sink calls run.
    bool pumpEdits(const Owner& o, size_t count)
    {
        // Waits for at least count calls, so a surplus passes here. Tests that need an exact
        // number compare edits.size() afterwards.
        return VantroTest::PumpUntil([&] { return o.edits.size() >= count; }, 3000);
    }
    // Serves the negative checks: there is no condition to wait for, so the event loop is run five
    // times to give an unwanted posted call its chance to arrive before the test looks for it.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order, so settings and owner go before the pane. TearDown
    // has emptied the list by then.
    CQelpropertiesWnd pane;
    Owner owner;
    DovraField settings;
};

} // namespace PropertiesWndTest_detail

using PropertiesWndTest_detail::Owner;
using PropertiesWndTest_detail::PropsPane;
using PropertiesWndTest_detail::words;

// A GUID has 128 bits and is split over both message parameters, so sender and receiver must use
// this pair of functions. The test packs a fixed GUID, unpacks it, and checks the comparison with
// the same, a different and a null GUID.
TEST(QelpropsGuidParams, RoundTripThroughWParamAndLParam)
{
    const QUuid g("{01234567-89AB-CDEF-0011-223344556677}");
    WPARAM w = 0;
    LPARAM l = 0;
    Qelprops_GUIDToParams(g, w, l);
    EXPECT_EQ(Qelprops_GUIDFromParams(w, l), g);
    EXPECT_TRUE(CQelpropertiesWnd::IsEditOfList(w, l, g));
    EXPECT_FALSE(CQelpropertiesWnd::IsEditOfList(w, l, QUuid::createUuid()));
    EXPECT_FALSE(CQelpropertiesWnd::IsEditOfList(0, 0, QUuid()));   // a null GUID is nobody's list
}

// Follows one edit through both of its stages. SetValueText parses the text and writes the item
// before it returns, so period and member are checked at once; the owner's call is posted, so
// owner.edits is checked after pumping.
TEST_F(PropsPane, EditIsWrittenAndReportedAs3057WithTheListGuid)
{
    // The initial value fixes the item's type. Because 14 is an int, the text "21" must arrive at
    // the owner as DovraType_Int and not as a string.
    DovraField period = settings.DeclareItem("PeriodsADX", DovraData(14));
    DovraData member;
    settings.BindItem("PeriodsADX", member);   // a member bound to the same item
    auto* heading = pane.AddGroup_HEADING(nullptr, "ADX Calculations", "ADX parameters");
    auto* row = pane.AddItem(heading, period, "Period", "Calculation period");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetParent(), heading);
    EXPECT_EQ(row->GetValueText(), QString("14"));

    ASSERT_TRUE(row->SetValueText("21"));
    EXPECT_EQ(period.r_data().c_int(), 21);    // written through at once
    EXPECT_EQ(member.c_int(), 21);
    ASSERT_TRUE(pumpEdits(owner, 1));
    ASSERT_EQ(owner.edits.size(), 1u);
    EXPECT_EQ(owner.edits[0].name, QString("PeriodsADX"));
    EXPECT_EQ(owner.edits[0].value.c_type(), int(DovraType_Int));
    EXPECT_EQ(owner.edits[0].value.c_int(), 21);
    EXPECT_EQ(owner.edits[0].guid, owner.guid);
    EXPECT_EQ(owner.applied, 1);
    EXPECT_EQ(row->GetValueText(), QString("21"));

    // The same value again changes nothing and tells nobody.
    EXPECT_TRUE(row->SetValueText("21"));
    // pumpEdits(owner, 1) would return at once because the first edit is already there, so the
    // wait for a second one has to be unconditional.
    settle();
    EXPECT_EQ(owner.edits.size(), 1u);
}

// An edit belongs to the owner and GUID that were current when it was made, not to those current
// when it is delivered. To show this, the list changes hands while the first edit is still queued.
TEST_F(PropsPane, EditsReachOnlyTheOwnerOfTheList)
{
    Owner other;
    DovraField a = settings.DeclareItem("A", DovraData(1));
    DovraField b = settings.DeclareItem("B", DovraData(2));
    auto* rowA = pane.AddItem(nullptr, a, "A", "first owner's row");
    ASSERT_TRUE(rowA->SetValue(5));

    // Another owner starts its list before the first edit was delivered.
    ASSERT_TRUE(pane.CreatePropList(&other, other.guid, SNK_Properties));
    // The pane switches lists at once, although the edit of the first list is still waiting in the
    // event queue.
    EXPECT_TRUE(pane.IsPropList(other.guid));
    EXPECT_FALSE(pane.IsPropList(owner.guid));
    auto* rowB = pane.AddItem(nullptr, b, "B", "second owner's row");
    ASSERT_TRUE(rowB->SetValue(6));

    ASSERT_TRUE(pumpEdits(owner, 1));
    ASSERT_TRUE(pumpEdits(other, 1));
    // Both edits have arrived by now; the extra turns let a duplicate or misdirected call show up
    // in the exact counts below.
    settle();
    ASSERT_EQ(owner.edits.size(), 1u);
    ASSERT_EQ(other.edits.size(), 1u);
    EXPECT_EQ(owner.edits[0].name, QString("A"));
    EXPECT_EQ(owner.edits[0].guid, owner.guid);   // the edit still names the first list
    EXPECT_EQ(other.edits[0].name, QString("B"));
    EXPECT_EQ(other.edits[0].guid, other.guid);
    EXPECT_EQ(owner.applied, 1);
    EXPECT_EQ(other.applied, 1);
}

// Covers both moments at which an owner can vanish: after an edit was posted for it and before the
// next edit is made. Neither may lead to a call on the deleted object, yet both values must reach
// the item.
TEST_F(PropsPane, OwnerDestroyedWithoutDetachingIsNotCalled)
{
    // Held by a raw pointer because it has to die at a chosen point, between posting and delivery.
    auto* gone = new Owner;
    DovraField item = settings.DeclareItem("Height", DovraData(10));
    // The sink code is left to the default argument. The second list below is started the same way
    // and its owner gets the edit through SNK_Properties, so that is the default.
    ASSERT_TRUE(pane.CreatePropList(gone, gone->guid));
    auto* row = pane.AddItem(nullptr, item, "Height", "");
    ASSERT_TRUE(row->SetValue(11));   // posted, not yet delivered
    delete gone;
    ASSERT_TRUE(row->SetValue(12));   // the pane still shows the list
    settle();
    EXPECT_EQ(item.r_data().c_int(), 12);
    // The count follows the writes and not the deliveries: 11 and 12 both count, although the
    // owner was deleted before either could be delivered.
    EXPECT_EQ(pane.GetEditCount(), 2u);

    // A new owner gets its own edits only.
    ASSERT_TRUE(pane.CreatePropList(&owner, owner.guid));
    row = pane.AddItem(nullptr, item, "Height", "");
    ASSERT_TRUE(row->SetValue(13));
    ASSERT_TRUE(pumpEdits(owner, 1));
    settle();
    // Exactly one edit, with value 13, shows that the queued 11 and the later 12 were not passed
    // on to the new owner.
    ASSERT_EQ(owner.edits.size(), 1u);
    EXPECT_EQ(owner.edits[0].value.c_int(), 13);
}

// Extra attributes given to a row must show up on the field the owner receives, while the stored
// item stays without them. The marker field serves merely as a holder for such an attribute list.
TEST_F(PropsPane, RowAttributesTravelWithTheEditButStayOutOfTheStore)
{
    DovraField pen = settings.DeclareItem("PenADX", DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, RGB(0, 0, 255))));
    DovraField marker("Marker");
    marker.r_Attr().DeclareItem("$LabelADX", DovraData(0));
    // A named object is needed because the pen row below takes the list by address.
    const DovraAttr attrs = marker.r_Attr();
    auto* row = pane.AddItem_PEN(nullptr, pen, "ADX Pen", "Pen of the ADX line", &attrs);
    ASSERT_NE(row, nullptr);
    // Editing a member row reports the whole pen: the edit arrives under "PenADX" and not under
    // "Width", and it carries the attributes given to the parent row.
    ASSERT_TRUE(row->FindSubItem("Width")->SetValueText("2"));
    ASSERT_TRUE(pumpEdits(owner, 1));
    EXPECT_EQ(owner.edits[0].name, QString("PenADX"));
    EXPECT_TRUE(owner.edits[0].attributes.contains("$LabelADX"));
    EXPECT_FALSE(pen.r_Attr().Exists("$LabelADX"));

    // The list may also be passed as it stands, or as null.
    DovraField url = settings.DeclareItem("URL", DovraData(QString()));
    auto* urlRow = pane.AddItem_URL(nullptr, url, "Reference URL", "", marker.r_Attr());
    auto* plainRow = pane.AddItem(nullptr, settings.DeclareItem("Text", DovraData(QString())), "Text", "", nullptr);
    ASSERT_TRUE(urlRow->SetValueText("https://example.org"));
    ASSERT_TRUE(plainRow->SetValueText("t"));
    // Three is the running total: the pen's edit from above, then the URL, then the text. Calls
    // arrive in the order of the edits, so indexes 1 and 2 belong to the last two.
    ASSERT_TRUE(pumpEdits(owner, 3));
    EXPECT_EQ(owner.edits[1].name, QString("URL"));
    EXPECT_TRUE(owner.edits[1].attributes.contains("$LabelADX"));
    EXPECT_TRUE(owner.edits[2].attributes.isEmpty());
}

// The type of the stored value decides how typed text is read. Accepted text changes the value,
// refused text leaves the old one on display, and in both cases the stored type must stay what it
// was.
TEST_F(PropsPane, ValueRowsParseByTheItemType)
{
    struct Case {
        DovraData initial;
        QString text;
        bool accepted;
        QString shown;   // value text afterwards
    };
    // The integer limits are probed one step beyond: 2147483648 is one more than the largest
    // signed value, 4294967295 is the largest unsigned one and 4294967296 one too many.
    // Surrounding blanks are ignored, so " -3 " is shown as -3, and "1e3" is read as a double and
    // shown as 1000.
    const QList<Case> cases = {
        {DovraData(7), "42", true, "42"},
        {DovraData(7), " -3 ", true, "-3"},
        {DovraData(7), "4.5", false, "7"},
        {DovraData(7), "2147483648", false, "7"},          // above a 32-bit int
        {DovraData(7), "abc", false, "7"},
        {DovraData(7u), "-1", false, "7"},
        {DovraData(7u), "4294967295", true, "4294967295"},
        {DovraData(7u), "4294967296", false, "7"},
        {DovraData(0.5), "2.25", true, "2.25"},
        {DovraData(0.5), "1e3", true, "1000"},
        {DovraData(0.5), "inf", false, "0.5"},
        {DovraData(0.5), "1,5", false, "0.5"},             // the C locale's decimal point only
        {DovraData(QString("old")), "new text", true, "new text"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The counter gives the items the names V0, V1 and so on, so no case meets the value or
        // the type left by an earlier one.
        DovraField item = settings.DeclareItem(QString("V%1").arg(n++), c.initial);
        auto* row = pane.AddItem(nullptr, item, "Value", "");
        EXPECT_EQ(row->SetValueText(c.text), c.accepted) << c.text.toStdString();
        EXPECT_EQ(row->GetValueText(), c.shown) << c.text.toStdString();
        // Text such as "4.5" must not turn an int item into a double, nor may an accepted number
        // be stored as a string.
        EXPECT_EQ(item.r_data().c_type(), c.initial.c_type()) << c.text.toStdString();
    }
}

// Goes through the grounds for refusal: text that does not parse, an invalid variant, a row
// without an item behind it, and a row whose editing was switched off. The item, the owner and the
// edit count must all stay untouched.
TEST_F(PropsPane, RefusedEditsWriteNothingAndTellNobody)
{
    DovraField item = settings.DeclareItem("Count", DovraData(3));
    auto* row = pane.AddItem(nullptr, item, "Count", "");
    EXPECT_FALSE(row->SetValueText("x"));
    EXPECT_FALSE(row->SetValue(QVariant()));
    // This row is made from plain text instead of a field, so there is no item an edit could be
    // written to.
    auto* ro = pane.AddGroup(nullptr, "C:/ws.Vdeskws", "Filename", "File of the workspace");
    EXPECT_FALSE(ro->IsEditable());
    EXPECT_FALSE(ro->SetValueText("other"));
    EXPECT_EQ(ro->GetValueText(), QString("C:/ws.Vdeskws"));
    row->AllowEdit(false);
    // The text "4" would parse as an int, so the refusal here comes from AllowEdit(false) alone.
    EXPECT_FALSE(row->SetValueText("4"));
    // Calls to the owner are posted, so without these turns the check for empty edits would pass
    // even if a call were still waiting.
    settle();
    EXPECT_EQ(item.r_data().c_int(), 3);
    EXPECT_TRUE(owner.edits.empty());
    EXPECT_EQ(pane.GetEditCount(), 0u);
}

// Three row kinds over int items, each with its own rule for input: a spin row pulls values into
// its range, a flag row reads words, and an enumeration row takes the listed entries and nothing
// else.
TEST_F(PropsPane, SpinBoolAndEnumerationRows)
{
    DovraField arrow = settings.DeclareItem("ArrowSize", DovraData(10));
    auto* spin = pane.AddItem_SPIN(nullptr, arrow, 0, 200, "Arrow Size", "Arrow size in pixels");
    // Values out of range are clamped and count as accepted: 250 becomes 200 and -5 becomes 0,
    // with true returned both times.
    EXPECT_TRUE(spin->SetValueText("250"));
    EXPECT_EQ(arrow.r_data().c_int(), 200);
    EXPECT_TRUE(spin->SetValue(-5));
    EXPECT_EQ(arrow.r_data().c_int(), 0);

    DovraField shown = settings.DeclareItem("Shown", DovraData(0));
    auto* flag = pane.AddItem_BOOL(nullptr, shown, "Shown", "");
    EXPECT_EQ(flag->GetValueText(), QString("False"));
    // The flag is stored as an int, 0 or 1. "yes" is understood as 1, while "maybe" is refused and
    // leaves the 1 in place.
    EXPECT_TRUE(flag->SetValueText("yes"));
    EXPECT_EQ(shown.r_data().c_int(), 1);
    EXPECT_FALSE(flag->SetValueText("maybe"));
    // The grid's check box edits the same way.
    flag->GetGridItem()->setCheckState(1, Qt::Unchecked);
    EXPECT_EQ(shown.r_data().c_int(), 0);

    DovraField stack = settings.DeclareItem("StackTypeID", DovraData(33001));
    // The item stores the number paired with a name, not its place in the list. Names are matched
    // without regard to case, so "fixed" gives 33002; the number may also be typed as text, and
    // 33004 is refused because no entry has it.
    auto* kind = pane.AddItem_ENUM(nullptr, stack, {{"No Scroll", 33001}, {"Fixed", 33002}, {"Dynamic", 33003}},
                                   "Stack Type", "Stack scrolling type");
    EXPECT_EQ(kind->GetValueText(), QString("No Scroll"));
    EXPECT_TRUE(kind->SetValueText("fixed"));
    EXPECT_EQ(stack.r_data().c_int(), 33002);
    EXPECT_EQ(kind->GetValueText(), QString("Fixed"));
    EXPECT_FALSE(kind->SetValue(33004));
    EXPECT_TRUE(kind->SetValueText("33003"));
    EXPECT_EQ(stack.r_data().c_int(), 33003);
    // Six edits are due: 200 and 0 for the arrow, 1 and 0 for the flag, 33002 and 33003 for the
    // stack type. The refused inputs in between add none.
    ASSERT_TRUE(pumpEdits(owner, 6));
    EXPECT_EQ(owner.edits.back().name, QString("StackTypeID"));
    EXPECT_EQ(owner.edits.back().value.c_int(), 33003);
}

// Each named bit gets a member row with a check box, and the parent row sums up the ticked names
// in the order they were added.
TEST_F(PropsPane, BitMaskRowTogglesNamedBits)
{
    DovraField offsets = settings.DeclareItem("PBarBMask", DovraData(0));
    CMFCPropertyGridBnumProperty* mask = pane.AddItem_BNUM(nullptr, offsets, "Title Offsets", "Offset of the bar title");
    ASSERT_NE(mask, nullptr);
    mask->AddOptionBMask("Left", 128);
    CMFCPropertyGridProperty* center = mask->AddOptionBMask("Center", 256);
    mask->AddOptionBMask("Right", 512);
    // 128 | 512 is 640, so Left and Right start out ticked while the item still holds 0.
    mask->SetBMask(128 | 512);
    EXPECT_EQ(mask->GetValueText(), QString("Left, Right"));
    EXPECT_EQ(mask->GetSubItemsCount(), 3);
    EXPECT_EQ(offsets.r_data().c_int(), 0);   // showing a mask writes nothing
    EXPECT_EQ(mask->GetSubItem(0)->GetGridItem()->checkState(1), Qt::Checked);
    EXPECT_EQ(center->GetGridItem()->checkState(1), Qt::Unchecked);

    ASSERT_TRUE(center->SetValue(true));
    // Toggling works on the mask on display, not on the stored 0: 640 plus 256 gives 896. Starting
    // from the stored value would have given 256.
    EXPECT_EQ(offsets.r_data().c_int(), 128 + 256 + 512);
    // Unticking Left in the grid.
    mask->GetSubItem(0)->GetGridItem()->setCheckState(1, Qt::Unchecked);
    // Taking 128 away from 896 leaves 768, so the other two bits keep their state.
    EXPECT_EQ(offsets.r_data().c_int(), 256 + 512);
    EXPECT_EQ(mask->GetValueText(), QString("Center, Right"));
    ASSERT_TRUE(pumpEdits(owner, 2));
    EXPECT_EQ(owner.edits[0].name, QString("PBarBMask"));
    // Both edits were made before the event loop ran, yet the first still reports 896. The value
    // is fixed when the edit is made and not read from the item on delivery.
    EXPECT_EQ(owner.edits[0].value.c_int(), 896);
    EXPECT_EQ(owner.edits[1].value.c_int(), 768);
}

// A COLORREF keeps red in its lowest byte, the reverse of the written #RRGGBB. The row has to swap
// the bytes both ways: 0x00FF0000 is shown as #0000FF.
TEST_F(PropsPane, ColourRowsReadAndWriteColorref)
{
    DovraField colour = settings.DeclareItem("Colour", DovraData(int(0x00FF0000)));   // blue
    auto* row = pane.AddItem_COLOR(nullptr, colour, "Colour", "");
    EXPECT_EQ(row->GetValueText(), QString("#0000FF"));
    struct Case {
        QString text;
        bool accepted;
        int colorref;
    };
    // "10, 20, 30" is 0A, 14 and 1E in hex and is stored as 0x1E140A. The refused texts expect
    // 0xC0B0A0, the value left by the third case, so the order of the entries matters.
    const QList<Case> cases = {
        {"#FF8000", true, 0x0080FF},
        {"10, 20, 30", true, 0x1E140A},
        {"a0b0c0", true, 0xC0B0A0},
        {"300, 0, 0", false, 0xC0B0A0},
        {"#12345", false, 0xC0B0A0},
        {"red", false, 0xC0B0A0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(row->SetValueText(c.text), c.accepted) << c.text.toStdString();
        EXPECT_EQ(colour.r_data().c_int(), c.colorref) << c.text.toStdString();
    }
    // This is one above 0xFFFFFF, the largest value that fits the three colour bytes.
    EXPECT_FALSE(row->SetValue(0x1000000));
}

// A LOGPEN is stored as four 32-bit words: style, width x, width y and colour. Each member row
// replaces its own part and writes the whole record back, so the blob is compared as a whole after
// several edits.
TEST_F(PropsPane, PenRowsEditTheirRecordMemberByMember)
{
    DovraField pen = settings.DeclareItem("PenDraw", DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, RGB(0, 0, 255))));
    auto* row = pane.AddItem_PEN(nullptr, pen, "Draw Pen", "Pen used to draw");
    EXPECT_EQ(row->GetValueText(), QString("Solid, 1 px, #0000FF"));
    ASSERT_EQ(row->GetSubItemsCount(), 3);
    EXPECT_FALSE(row->SetValueText("anything"));   // a record is edited through its members

    ASSERT_TRUE(row->FindSubItem("Width")->SetValueText("3"));
    // Style names stand for the Windows pen constants; PS_DASHDOT is 3, the first word expected
    // below.
    ASSERT_TRUE(row->FindSubItem("Style")->SetValueText("Dash Dot"));
    ASSERT_TRUE(row->FindSubItem("Colour")->SetValueText("#102030"));
    EXPECT_EQ(pen.r_data().c_type(), int(DovraType_Blob));
    // style 3, width (3, 0), colour 0x00302010
    EXPECT_EQ(pen.r_data().c_blob(), words({3, 3, 0, 0x00302010}));
    EXPECT_EQ(row->GetValueText(), QString("Dash Dot, 3 px, #102030"));
    EXPECT_TRUE(row->FindSubItem("Width")->SetValueText("100"));   // the spin bound
    EXPECT_EQ(pen.r_data().c_blob(), words({3, 64, 0, 0x00302010}));
    // Width, style, colour and the clamped width make four edits. The width of 100 was accepted
    // but stored as 64, the upper bound of its row.
    ASSERT_TRUE(pumpEdits(owner, 4));
    EXPECT_EQ(owner.edits.back().name, QString("PenDraw"));
    // An edit of one member hands the owner the complete record, so it need not put the pen
    // together from parts.
    EXPECT_EQ(owner.edits.back().value.c_blob(), words({3, 64, 0, 0x00302010}));
}

// The extended records carry more than the plain Windows ones, such as alpha, an enabled word or a
// text colour. The test edits members and then checks the stored bytes, which also shows that
// words without an edit keep their values.
TEST_F(PropsPane, PenCrxBrushAndFontRecords)
{
    DovraField pen = settings.DeclareItem("PenCurve", DovrauiRecord_ToData(MakeLOGPENcrx(PS_SOLID, 2, RGB(1, 2, 3), 128, 1)));
    auto* penRow = pane.AddItem_PENcrx(nullptr, pen, "Regression Pen", "");
    // Five member rows stand over seven stored words.
    ASSERT_EQ(penRow->GetSubItemsCount(), 5);
    // Alpha is clamped like any spin value, so 300 is stored as 255.
    ASSERT_TRUE(penRow->FindSubItem("Alpha")->SetValueText("300"));
    ASSERT_TRUE(penRow->FindSubItem("Enabled")->SetValueText("false"));
    // style, width x, width y, colour, alpha, enabled, reserved
    EXPECT_EQ(pen.r_data().c_blob(), words({0, 2, 0, 0x00030201, 255, 0, 0}));
    // The summary ends in "off" because the enabled word is now 0.
    EXPECT_EQ(penRow->GetValueText(), QString("Solid, 2 px, #010203, alpha 255, off"));

    DovraField brush = settings.DeclareItem("IBGBrush", DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, RGB(255, 255, 255), 0, 0, 1)));
    auto* brushRow = pane.AddItem_BRUSHcrx(nullptr, brush, "Background", "");
    EXPECT_EQ(brushRow->GetValueText(), QString("Solid, #FFFFFF, alpha 40"));   // alpha 0 draws as 40
    // These edits rewrite the record, yet its alpha word must stay at the stored 0 although the
    // summary shows 40. The value on display must not leak into the store.
    ASSERT_TRUE(brushRow->FindSubItem("Style")->SetValueText("Hatched"));
    ASSERT_TRUE(brushRow->FindSubItem("Hatch")->SetValueText("Cross"));
    // 9 is no listed hatch style, so it is refused; a choice is not clamped the way a spin value
    // is.
    EXPECT_FALSE(brushRow->FindSubItem("Hatch")->SetValue(9));
    // style 2, colour, hatch 4, alpha 0, enabled 1, reserved 0
    EXPECT_EQ(brush.r_data().c_blob(), words({2, 0x00FFFFFF, 4, 0, 1, 0}));

    // A negative height in a LOGFONT asks for a character height instead of a cell height, so the
    // sign has to survive the edits of the other members.
    DovraField font = settings.DeclareItem("FontPFigure", DovrauiRecord_ToData(MakeLOGFONTcrx(-13, 700, "Arial", 0)));
    auto* fontRow = pane.AddItem_FONTcrx(nullptr, font, "Point & Figure Font", "");
    ASSERT_NE(fontRow->FindSubItem("Colour"), nullptr);
    ASSERT_TRUE(fontRow->FindSubItem("Face")->SetValueText("DejaVu Sans"));
    ASSERT_TRUE(fontRow->FindSubItem("Italic")->SetValue(true));
    ASSERT_TRUE(fontRow->FindSubItem("Colour")->SetValueText("#010203"));
    // A face name of nothing but blanks is refused, and "DejaVu Sans" stays in place for the
    // checks below.
    EXPECT_FALSE(fontRow->FindSubItem("Face")->SetValueText("   "));
    const QByteArray bytes = font.r_data().c_blob();
    // 92 bytes of LOGFONTW plus 4 bytes of text colour.
    ASSERT_EQ(bytes.size(), 96);
    // The height is the first member. It is copied out bytewise because the byte array promises no
    // alignment for a qint32.
    qint32 height = 0;
    std::memcpy(&height, bytes.constData(), 4);
    EXPECT_EQ(height, -13);
    // Five 32-bit members, height, width, escapement, orientation and weight, take up 20 bytes, so
    // the italic flag is at offset 20.
    EXPECT_EQ(quint8(bytes[20]), 1);                                  // italic byte
    // Eight one-byte members follow the first 20 bytes, so the face name starts at 28. It is
    // UTF-16 and read up to its terminating zero.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 28)), QString("DejaVu Sans"));
    EXPECT_EQ(bytes.mid(92, 4), words({0x00030201}));                 // text colour after the LOGFONTW
    EXPECT_EQ(fontRow->GetValueText(), QString("DejaVu Sans, -13, Bold, Italic, #010203"));

    // A plain LOGFONTW has no colour member.
    DovraField plain = settings.DeclareItem("TitleFont", DovrauiRecord_ToData(MakeLOGFONTW(-11, 400, "DejaVu Sans")));
    auto* plainRow = pane.AddItem_FONT(nullptr, plain, "Label Font", "");
    EXPECT_EQ(plainRow->FindSubItem("Colour"), nullptr);
    EXPECT_TRUE(plainRow->FindSubItem("Height")->SetValue(-20));
    // Editing the height must not add the four colour bytes: the record keeps the 92 bytes of a
    // plain LOGFONTW.
    EXPECT_EQ(plain.r_data().c_size(), 92);
}

// A record's alpha is one value: the summary and the "Alpha" row show it as the
// record is drawn (a pen's low 8 bits; a brush's 0 as 40, 256 and above as 255),
// read here from the grid's own items and its spin editor. An edit through the
// editor changes the stored record, the summary and the row alike; the value
// shown, committed unchanged, leaves the record as stored.
TEST_F(PropsPane, RecordAlphaShowsTheSameInTheSummaryAndItsRow)
{
    // Pairs the stored alpha with the one to be shown. For the last pen 300 is 0x12C, whose low
    // byte 0x2C is 44, while a brush with the same 300 shows 255.
    const struct {
        const char* name;
        bool brush;
        int stored;
        int shown;
    } cases[] = {
        {"brush alpha 0 draws as 40", true, 0, 40},
        {"brush alpha 40", true, 40, 40},
        {"brush alpha 300 draws as 255", true, 300, 255},
        {"pen alpha 128", false, 128, 128},
        {"pen alpha 300 draws its low byte", false, 300, 300 & 0xFF},
    };
    CMFCPropertyGridCtrl* grid = pane.GetPropertyGrid();
    QAbstractItemDelegate* delegate = grid->itemDelegate();
    const QRegularExpression alphaInSummary(QStringLiteral(", alpha (\\d+)"));
    // Running total over all cases, because owner.edits is not cleared between them.
    size_t editsBefore = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QString::fromLatin1(c.name).replace(u' ', u'_');
        DovraField item = settings.DeclareItem(
            key, c.brush ? DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, RGB(1, 2, 3), 0, c.stored, 1))
                         : DovrauiRecord_ToData(MakeLOGPENcrx(PS_SOLID, 1, RGB(1, 2, 3), c.stored, 1)));
        auto* row = c.brush ? pane.AddItem_BRUSHcrx(nullptr, item, key, "") : pane.AddItem_PENcrx(nullptr, item, key, "");
        auto* alphaRow = row->FindSubItem("Alpha");
        ASSERT_NE(alphaRow, nullptr);
        // Decodes the record afresh on each call. A record that cannot be read gives -1, which
        // matches no expected alpha.
        auto storedAlpha = [&] {
            LOGBRUSHcrx b;
            LOGPENcrx p;
            return c.brush ? (DovrauiRecord_FromData(item.r_data(), b) ? b.alpha : -1)
                           : (DovrauiRecord_FromData(item.r_data(), p) ? p.alpha : -1);
        };
        // Reads the text of the grid cell instead of asking the row, so a cell that was not
        // refreshed after an edit would be noticed.
        auto summaryAlpha = [&] {
            const QRegularExpressionMatch m = alphaInSummary.match(row->GetGridItem()->text(1));
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        // Plays the part of the view: the delegate creates the editor, fills it from the row and
        // later writes it back. The unique_ptr destroys the editor at the end of each case.
        const QModelIndex index = grid->indexFromItem(alphaRow->GetGridItem(), 1);
        QStyleOptionViewItem option;
        std::unique_ptr<QWidget> editor(delegate->createEditor(grid->viewport(), option, index));
        auto* spin = qobject_cast<QSpinBox*>(editor.get());
        ASSERT_NE(spin, nullptr);
        delegate->setEditorData(spin, index);

        EXPECT_EQ(summaryAlpha(), c.shown);
        EXPECT_EQ(alphaRow->GetGridItem()->text(1), QString::number(c.shown));
        EXPECT_EQ(spin->value(), c.shown);

        // The editor closed on the value it showed: nothing written, nobody told.
        delegate->setModelData(spin, grid->model(), index);
        // The brush with alpha 0 is the telling case: its editor shows 40, and committing that 40
        // must leave the 0 in the store.
        EXPECT_EQ(storedAlpha(), c.stored);
        settle();
        EXPECT_EQ(owner.edits.size(), editsBefore);

        // 100 differs from every alpha shown in the table, so this commit is a real change in each
        // case.
        spin->setValue(100);
        delegate->setModelData(spin, grid->model(), index);
        EXPECT_EQ(storedAlpha(), 100);
        EXPECT_EQ(summaryAlpha(), 100);
        EXPECT_EQ(alphaRow->GetGridItem()->text(1), QString("100"));
        // The increment comes first, so the wait is for one more edit than before and the new
        // total is kept for the next case.
        ASSERT_TRUE(pumpEdits(owner, ++editsBefore));
        EXPECT_EQ(owner.edits.back().name, key);
    }
}

// A blob that does not fit its record must not be taken apart. A pen needs 16 bytes and this one
// has 12, so the row says so, offers no member rows and leaves the stored bytes as they are.
TEST_F(PropsPane, RecordOfWrongSizeIsShownReadOnly)
{
    DovraField bad = settings.DeclareItem("PenBad", DovraData(QByteArray(12, '\x01'), DovraType_Blob));
    auto* row = pane.AddItem_PEN(nullptr, bad, "Pen", "");
    EXPECT_EQ(row->GetValueText(), QString("(invalid pen)"));
    EXPECT_FALSE(row->IsEditable());
    EXPECT_EQ(row->GetSubItemsCount(), 0);
    // A value of the wrong type is treated like one of the wrong size.
    DovraField notBlob = settings.DeclareItem("BrushText", DovraData(QString("x")));
    auto* brush = pane.AddItem_BRUSHcrx(nullptr, notBlob, "Brush", "");
    EXPECT_EQ(brush->GetValueText(), QString("(invalid brush)"));
    EXPECT_EQ(brush->GetSubItemsCount(), 0);
    EXPECT_EQ(bad.r_data().c_blob(), QByteArray(12, '\x01'));
}

TEST_F(PropsPane, UrlRowsAndReadOnlyGroupsUnderTheLastHeading)
{
    DovraField wiki = settings.DeclareItem("Wiki", DovraData(QString()));
    auto* refs = pane.AddGroup_HEADING(nullptr, "External (MACD) Web References", "community reference URL's");
    auto* url = pane.AddItem_URL(refs, wiki, "Wiki Button URL", "URL to be activated upon WIKI button presses");
    EXPECT_TRUE(url->SetValueText("https://example.org/macd"));
    EXPECT_EQ(wiki.r_data().c_wstr(), QString("https://example.org/macd"));

    auto* details = pane.AddGroup_HEADING(nullptr, "Python Scan", "Python scripted stock scanner");
    // No parent is given, so the row goes under the heading added last, which is "Python Scan" and
    // not the references above it.
    auto* name = pane.AddGroup("Scan-1", "Name", "Name assigned to scanner in the explorer tree");
    EXPECT_EQ(name->GetParent(), details);
    // Just the two headings are top rows, in the order they were added; the rows below them are
    // not listed here.
    EXPECT_EQ(pane.GetTopRows(), (QList<CMFCPropertyGridProperty*>{refs, details}));
    // The lookup ignores case and finds rows below a heading as well.
    EXPECT_EQ(pane.FindRow("name"), name);
    EXPECT_EQ(name->GetGridItem()->text(1), QString("Scan-1"));
}

// Headings start open and record rows closed. Expand acts on one row, ExpandAll on the whole grid,
// and the state must read the same whether it is asked of the row or changed through the pane or
// the grid.
TEST_F(PropsPane, ExpandAndCollapse)
{
    auto* heading = pane.AddGroup_HEADING(nullptr, "Cosmetics", "Pens");
    DovraField pen = settings.DeclareItem("PenDraw", DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, 0)));
    auto* penRow = pane.AddItem_PEN(heading, pen, "Draw Pen", "");
    EXPECT_TRUE(heading->IsExpanded());
    EXPECT_FALSE(penRow->IsExpanded());
    pane.ExpandAll(true);
    EXPECT_TRUE(penRow->IsExpanded());
    heading->Expand(false);
    EXPECT_FALSE(heading->IsExpanded());
    pane.ExpandAll(false);
    EXPECT_FALSE(penRow->IsExpanded());
    pane.GetPropertyGrid()->ExpandAll(true);
    EXPECT_TRUE(heading->IsExpanded());
}

// Drives the three editor kinds by hand, as the view would: a line edit for a plain value, a combo
// box for an enumeration and a spin box for a range. What is committed must pass the same checks
// as a value set on the row itself.
TEST_F(PropsPane, GridEditorsCommitThroughTheRows)
{
    DovraField height = settings.DeclareItem("StackHeight", DovraData(400));
    DovraField stack = settings.DeclareItem("StackTypeID", DovraData(33001));
    DovraField radius = settings.DeclareItem("SignalRadius", DovraData(6));
    auto* heightRow = pane.AddItem(nullptr, height, "Fixed Size", "");
    auto* stackRow = pane.AddItem_ENUM(nullptr, stack, {{"No Scroll", 33001}, {"Fixed", 33002}}, "Stack Type", "");
    auto* radiusRow = pane.AddItem_SPIN(nullptr, radius, 4, 16, "Radius", "");
    CMFCPropertyGridCtrl* grid = pane.GetPropertyGrid();
    QAbstractItemDelegate* delegate = grid->itemDelegate();
    // Column 0 holds the name and column 1 the value. The index is looked up afresh for each call
    // instead of being kept.
    auto indexOf = [&](CMFCPropertyGridProperty* row, int column) {
        return grid->indexFromItem(row->GetGridItem(), column);
    };
    QStyleOptionViewItem option;

    // The name column has no editor.
    EXPECT_EQ(delegate->createEditor(grid->viewport(), option, indexOf(heightRow, 0)), nullptr);

    QWidget* editor = delegate->createEditor(grid->viewport(), option, indexOf(heightRow, 1));
    auto* line = qobject_cast<QLineEdit*>(editor);
    ASSERT_NE(line, nullptr);
    delegate->setEditorData(line, indexOf(heightRow, 1));
    EXPECT_EQ(line->text(), QString("400"));
    line->setText("520");
    delegate->setModelData(line, grid->model(), indexOf(heightRow, 1));
    EXPECT_EQ(height.r_data().c_int(), 520);
    // The row refuses "five", and the cell must then show 520 again and not the typed text.
    line->setText("five");
    delegate->setModelData(line, grid->model(), indexOf(heightRow, 1));
    EXPECT_EQ(height.r_data().c_int(), 520);
    EXPECT_EQ(heightRow->GetGridItem()->text(1), QString("520"));
    delete editor;

    editor = delegate->createEditor(grid->viewport(), option, indexOf(stackRow, 1));
    auto* box = qobject_cast<QComboBox*>(editor);
    ASSERT_NE(box, nullptr);
    delegate->setEditorData(box, indexOf(stackRow, 1));
    EXPECT_EQ(box->currentText(), QString("No Scroll"));
    // Position 1 in the box is "Fixed"; what gets stored is its number 33002, not the position.
    box->setCurrentIndex(1);
    delegate->setModelData(box, grid->model(), indexOf(stackRow, 1));
    EXPECT_EQ(stack.r_data().c_int(), 33002);
    delete editor;

    editor = delegate->createEditor(grid->viewport(), option, indexOf(radiusRow, 1));
    auto* spin = qobject_cast<QSpinBox*>(editor);
    ASSERT_NE(spin, nullptr);
    // The limits are those given to AddItem_SPIN, so the editor cannot offer a value the row would
    // have to clamp.
    EXPECT_EQ(spin->minimum(), 4);
    EXPECT_EQ(spin->maximum(), 16);
    spin->setValue(9);
    delegate->setModelData(spin, grid->model(), indexOf(radiusRow, 1));
    EXPECT_EQ(radius.r_data().c_int(), 9);
    delete editor;

    // Three edits for four commits, because the refused "five" told nobody.
    ASSERT_TRUE(pumpEdits(owner, 3));
    EXPECT_EQ(owner.edits[0].name, QString("StackHeight"));
    EXPECT_EQ(owner.edits[1].name, QString("StackTypeID"));
    EXPECT_EQ(owner.edits[2].name, QString("SignalRadius"));
}

// Editing started on the name cell, which has no editor of its own, must open the one for the
// value. The test goes through the real view from the opening of the editor to the Return key.
TEST_F(PropsPane, EditingFromTheNameColumnOpensTheValueEditor)
{
    DovraField tag = settings.DeclareItem("LabelUserTag", DovraData(QString("old")));
    auto* row = pane.AddItem(nullptr, tag, "Label User Tag", "User assigned tag");
    // The pane is given a size, shown and laid out first, so that the view can place an editor
    // over the cell.
    pane.resize(320, 400);
    pane.show();
    QCoreApplication::processEvents();
    CMFCPropertyGridCtrl* grid = pane.GetPropertyGrid();
    grid->edit(grid->indexFromItem(row->GetGridItem(), 0));
    // Item views make their editors children of the viewport, so the open one can be found there.
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QString("old"));
    editor->setText("Buy 1");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &enter);
    // The view may commit after the key event has returned, so the stored value is polled and not
    // checked at once.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return tag.r_data().c_wstr() == QString("Buy 1"); }, 3000));
    ASSERT_TRUE(pumpEdits(owner, 1));
    EXPECT_EQ(owner.edits[0].name, QString("LabelUserTag"));
    EXPECT_EQ(owner.edits[0].value.c_wstr(), QString("Buy 1"));
    pane.hide();
}

// Walks through the life of the default window: a detach by the wrong owner, by the right one, a
// restart, emptying, and finally the static calls with no window set.
TEST_F(PropsPane, DefaultWindowEmptyAndDetach)
{
    EXPECT_EQ(CQelpropertiesWnd::GetDefaultWnd(), &pane);
    pane.SetComboTag("ADX Chart Label");
    EXPECT_EQ(pane.GetComboTag(), QString("ADX Chart Label"));
    DovraField a = settings.DeclareItem("A", DovraData(1));
    pane.AddItem(nullptr, a, "A", "");

    Owner stranger;
    CQelpropertiesWnd::DetachDefaultWnd(&stranger);   // not the shown list's owner
    EXPECT_TRUE(pane.IsPropList(owner.guid));
    EXPECT_EQ(pane.GetTopRows().size(), 1);

    // Detaching the real owner clears the owner, the GUID, the rows, the grid items and the combo
    // tag together, so nothing of the old list remains.
    CQelpropertiesWnd::DetachDefaultWnd(&owner);
    EXPECT_FALSE(pane.IsPropList(owner.guid));
    EXPECT_EQ(pane.GetPropListOwner(), nullptr);
    EXPECT_TRUE(pane.GetTopRows().isEmpty());
    EXPECT_EQ(pane.GetPropertyGrid()->topLevelItemCount(), 0);
    EXPECT_EQ(pane.GetComboTag(), QString());

    ASSERT_TRUE(pane.CreatePropList(&owner, owner.guid));
    pane.AddItem(nullptr, a, "A", "");
    CQelpropertiesWnd::EmptyDefaultWnd();
    EXPECT_TRUE(pane.GetTopRows().isEmpty());
    EXPECT_FALSE(pane.CreatePropList(nullptr, owner.guid));
    // The static form takes the pane as its first argument and answers false when that is null, so
    // callers need not test for a pane themselves.
    EXPECT_TRUE(CQelpropertiesWnd::CreatePropList(&pane, &owner, owner.guid, SNK_Properties));
    EXPECT_FALSE(CQelpropertiesWnd::CreatePropList(nullptr, &owner, owner.guid, SNK_Properties));

    CQelpropertiesWnd::SetDefaultWnd(nullptr);
    EXPECT_EQ(CQelpropertiesWnd::GetDefaultWnd(), nullptr);
    CQelpropertiesWnd::EmptyDefaultWnd();   // no pane: nothing happens
    CQelpropertiesWnd::DetachDefaultWnd(&owner);
}

namespace PropertiesWndTest_detail {
// The application's thread-message target: takes page requests.
class PageSink : public QObject
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() != VantroMessageEvent::Type())
            return QObject::event(e);
        // The event type was tested above, so the cast needs no run-time check.
        auto* m = static_cast<VantroMessageEvent*>(e);
        // The message carries the address as an object that is taken over here: the unique_ptr
        // frees it after the copy, and an empty result adds no page.
        if (m->message() == g_uiWM_PostHtmlURL)
            if (std::unique_ptr<QString> url = Vantro_TakeHtmlURL(m->wParam()))
                pages << *url;
        // Message events with another number count as handled too; they just leave pages
        // unchanged.
        return true;
    }
    QStringList pages;
};
} // namespace PropertiesWndTest_detail

// The buttons post a page request for a web address and refuse other schemes. The test puts its
// own receiver in place of the application's and reads which addresses arrive.
TEST_F(PropsPane, LinkButtonsOpenOnlyWebAddresses)
{
    PropertiesWndTest_detail::PageSink sink;
    // Target and message number are shared by the whole program, so both are remembered here and
    // put back at the end.
    QObject* previousTarget = Vantro_ThreadMessageTarget();
    const UINT previousMessage = g_uiWM_PostHtmlURL;
    Vantro_SetThreadMessageTarget(&sink);
    g_uiWM_PostHtmlURL = WM_APP + 271;
    QelpeventCapture reports;

    // The first address belongs to the wiki button and the second to the other one, so one call
    // covers an accepted and a refused scheme.
    pane.SetLinkURLs("https://example.org/adx", "javascript:alert(1)");
    EXPECT_TRUE(pane.OnLinkWiki());
    EXPECT_FALSE(pane.OnLinkUTube1());
    // A direct assignment goes past SetLinkURLs, so the scheme has to be checked when the button
    // is pressed.
    pane.m_strUTube1URL = "file:///etc/passwd";   // set directly, as callers do
    EXPECT_FALSE(pane.OnLinkUTube1());
    pane.m_strUTube1URL.clear();
    EXPECT_FALSE(pane.OnLinkUTube1());            // no address: nothing to open
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return !sink.pages.isEmpty(); }, 3000));
    // The accepted page is here; the extra turns would let a request from a refused address arrive
    // too and spoil the exact list.
    settle();
    EXPECT_EQ(sink.pages, QStringList({"https://example.org/adx"}));

    // A new list forgets the addresses of the previous one.
    pane.CreatePropList(&owner, owner.guid);
    EXPECT_TRUE(pane.m_strWikiURL.isEmpty());
    EXPECT_FALSE(pane.OnLinkWiki());

    // The sink is a local object, so the target must stop pointing at it before the test returns.
    Vantro_SetThreadMessageTarget(previousTarget);
    g_uiWM_PostHtmlURL = previousMessage;
}
