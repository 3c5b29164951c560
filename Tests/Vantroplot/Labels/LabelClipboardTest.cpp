// Copying and pasting label settings: what travels, what the paste command says,
// and what a paste refuses.
#include "Labels/LabelTestSupport.h"

#include "DovrauiClipboard.h"
#include "Qelpevent.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace LabelClipboardTest {

using LabelTest::PaneFixture;
using LabelTest::TestLabel;

// Adds to the pane fixture what the clipboard tests share: the registered format and two helpers,
// one to plant data and one to search the captured events.
struct LabelClipboard : PaneFixture
{
    UINT format = 0;

    void SetUp() override
    {
        // The base setup runs first because the tests need its form and series. The clipboard is
        // shared by the whole process and outlives a test, so it is emptied here; otherwise a copy
        // made by an earlier test could be pasted in a later one.
        PaneFixture::SetUp();
        format = Vantro_RegisterClipboardFormat(GraphObject::ClipboardFormatName());
        QGuiApplication::clipboard()->clear();
    }

    // Puts a crafted field on the clipboard as another program instance would.
    void putOnClipboard(const DovraField& field)
    {
        // A failed ASSERT leaves only this helper. The calling test goes on and then fails at its
        // own checks.
        ASSERT_TRUE(Vantro_Copy2Clipboard(nullptr, format, field));
    }

    // Searches all captured events, for cases where more than one module may report and the
    // position of the wanted event is not fixed.
    static bool anyFrom(const QelpeventCapture& capture, const QString& module)
    {
        for (const Qelpevent& e : capture.Events())
            if (e.GetModule() == module)
                return true;
        return false;
    }
};

TEST_F(LabelClipboard, CopyPutsTheStoredSettingsUnderGraphLabel)
{
    TestLabel* label = attach(QStringLiteral("CCI"));
    // Changed through the bound member, so the 33 found on the clipboard shows that the copy is
    // taken from the live settings.
    label->periods() = 33;
    label->OnObjectCopy();
    EXPECT_EQ(GraphObject::LastCopiedKind(), QStringLiteral("GraphLabel"));
    EXPECT_EQ(GraphObject::LastCopiedText(), QStringLiteral("CCI"));
    const DovraField copied = Vantro_Clipboard2Paste(nullptr, format);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied.GetName(), QStringLiteral("GraphLabel"));
    EXPECT_EQ(copied.r_data().c_wstr(), QStringLiteral("CCI"));
    EXPECT_EQ(copied.SelectItem(QStringLiteral("PeriodsCCI")).r_data().c_int(), 33);
    EXPECT_EQ(copied.SelectItem(QStringLiteral("PenCCI")).r_data().c_size(), 16);
    // Just the periods and the pen travel. The legend font belongs to the form's shared item and
    // stays out of the copy.
    EXPECT_EQ(copied.GetCount(), 2);
    VantroCmdUI ui(ID_ObjectCopy);
    label->OnUpdateObjectCopy(ui);
    EXPECT_TRUE(ui.IsEnabled());
}

TEST_F(LabelClipboard, PasteCommandIsEnabledOnlyForTheSameKind)
{
    TestLabel* source = attach(QStringLiteral("CCI"));
    // Same name as the source but a separate label, so the command goes by the copied name and not
    // by the label object.
    TestLabel* same = attach(QStringLiteral("CCI"), 2000);
    TestLabel* other = attach(QStringLiteral("RSI"));
    source->OnObjectCopy();

    VantroCmdUI onSame(ID_ObjectPaste);
    same->OnUpdateObjectPaste(onSame);
    EXPECT_TRUE(onSame.IsEnabled());
    EXPECT_EQ(onSame.GetText(), QStringLiteral("Paste (CCI Label)"));

    VantroCmdUI onOther(ID_ObjectPaste);
    other->OnUpdateObjectPaste(onOther);
    EXPECT_FALSE(onOther.IsEnabled());
    // The text still names what was copied although the command is disabled, which tells the user
    // why it cannot be used here.
    EXPECT_EQ(onOther.GetText(), QStringLiteral("Paste (CCI Label)"));
}

TEST_F(LabelClipboard, PasteCommandNamesOtherCopiedKinds)
{
    TestLabel* label = attach(QStringLiteral("CCI"));
    DovraField props(QStringLiteral("Props"));
    // The first two kinds add the copied name and a word for the kind, while Chart leaves the bare
    // command. None of the three may enable the paste on a label.
    const std::pair<const char*, const char*> cases[] = {
        {"GraphDTools", "Paste (Trendline DTools)"},
        {"GraphDCurve", "Paste (Trendline DCurve)"},
        {"Chart", "Paste"},
    };
    for (const auto& [kind, text] : cases) {
        ASSERT_EQ(series->Copy2Clipboard(QString::fromLatin1(kind), QStringLiteral("Trendline"), props), 1);
        VantroCmdUI ui(ID_ObjectPaste);
        label->OnUpdateObjectPaste(ui);
        EXPECT_FALSE(ui.IsEnabled()) << kind;
        EXPECT_EQ(ui.GetText(), QString::fromLatin1(text)) << kind;
    }
}

TEST_F(LabelClipboard, PasteTakesCosmeticsButNotCalculationParameters)
{
    TestLabel* source = attach(QStringLiteral("CCI"));
    source->periods() = 45;
    source->pen() = DovrauiRecord_ToData(MakeLOGPEN(PS_DOT, 3, RGB(0, 128, 255)));
    source->OnObjectCopy();

    // A second series gives the target a tree of its own, so a pasted value can be told apart from
    // one that both labels merely share.
    GraphDSeries otherSeries(QStringLiteral("CCI"), 1, 1, 0);
    bindOther(otherSeries);
    TestLabel* target = attach(QStringLiteral("CCI"), 2000, &otherSeries);
    QelpeventCapture capture;
    target->OnObjectPaste();
    // The periods are passed over silently. Leaving out a calculation parameter is the normal
    // course of a paste and must not raise an event.
    EXPECT_EQ(capture.Count(), 0u);
    const LOGPEN pen = target->penRecord();
    EXPECT_EQ(pen.lopnStyle, PS_DOT);
    EXPECT_EQ(pen.lopnWidth.x, 3);
    EXPECT_EQ(pen.lopnColor, RGB(0, 128, 255));
    // The target keeps its default of 20 and not the 45 of the source: a paste changes how a label
    // looks, not what it calculates.
    EXPECT_EQ(target->periods().c_int(), 20);
    // The pasted pen is stored in the target's own tree.
    EXPECT_EQ(target->r_GridProps().SelectItem(QStringLiteral("PenCCI")).r_data().c_blob(),
              DovrauiRecord_Encode(MakeLOGPEN(PS_DOT, 3, RGB(0, 128, 255))));
    // The owner series is a local, so the label has to leave the form before that series is
    // destroyed.
    form->DropLabel(target);
}

TEST_F(LabelClipboard, PasteWithPeriodsTakesTheParametersToo)
{
    TestLabel* label = attach(QStringLiteral("CCI"));
    DovraField item(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("CCI")));
    item.DeclareItem(QStringLiteral("PeriodsCCI"), DovraData(7));
    // Calls the paste step directly, since OnObjectPaste leaves the periods out. The 1 as second
    // argument lets them through, and the item needs no pen for this to work.
    label->PasteGridProps(item, 1);
    EXPECT_EQ(label->periods().c_int(), 7);
}

TEST_F(LabelClipboard, SettingsOfAnotherKindAreRefusedWithAnErrorEvent)
{
    TestLabel* cci = attach(QStringLiteral("CCI"));
    cci->pen() = DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 5, RGB(255, 0, 0)));
    cci->OnObjectCopy();
    TestLabel* rsi = attach(QStringLiteral("RSI"));
    // Capturing starts after the copy, so the single event expected can only come from the paste.
    QelpeventCapture capture;
    rsi->OnObjectPaste();
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Events()[0].GetModule(), QStringLiteral("GraphLabel::OnObjectPaste"));
    EXPECT_EQ(rsi->penRecord().lopnWidth.x, 1);
    EXPECT_EQ(rsi->penRecord().lopnColor, 0u);
}

TEST_F(LabelClipboard, ATreeThatIsNoLabelIsRefusedWithAnErrorEvent)
{
    TestLabel* label = attach(QStringLiteral("CCI"));
    // The text CCI and the pen's name both fit the label. Only the item's name, Chart, is wrong,
    // so the refusal must rest on that check.
    DovraField chartItem(QStringLiteral("Chart"), DovraData(QStringLiteral("CCI")));
    chartItem.DeclareItem(QStringLiteral("PenCCI"), DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 9, RGB(1, 1, 1))));
    putOnClipboard(chartItem);
    QelpeventCapture capture;
    label->OnObjectPaste();
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_TRUE(anyFrom(capture, QStringLiteral("GraphLabel::OnObjectPaste")));
    EXPECT_EQ(label->penRecord().lopnWidth.x, 1);
}

TEST_F(LabelClipboard, SettingsOfTheWrongTypeOrSizeAreRefusedOneByOne)
{
    TestLabel* label = attach(QStringLiteral("CCI"));
    DovraField item(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("CCI")));
    // 12 bytes in place of the 16 a pen takes. The periods are given as the text 7, which must not
    // be converted to a number.
    const char shortPen[12] = {};
    item.DeclareItem(QStringLiteral("PenCCI"), DovraData(shortPen, sizeof shortPen, DovraType_Blob));
    item.DeclareItem(QStringLiteral("PeriodsCCI"), DovraData(QStringLiteral("7")));
    putOnClipboard(item);
    QelpeventCapture capture;
    label->OnObjectPaste();
    ASSERT_EQ(capture.Count(), 1u);   // the periods are not pasted at all (no periods on paste)
    EXPECT_EQ(capture.Events()[0].GetModule(), QStringLiteral("GraphLabel::PasteGridProps"));
    EXPECT_EQ(label->r_GridProps().SelectItem(QStringLiteral("PenCCI")).r_data().c_size(), 16);
    EXPECT_EQ(label->penRecord().lopnWidth.x, 1);

    // With periods, the text value is refused as well and the int stays.
    capture.Clear();
    // The same item now gives two events, one for the pen and one for the periods. A refused
    // setting does not end the paste: the remaining ones are still looked at.
    label->PasteGridProps(item, 1);
    EXPECT_EQ(capture.Count(), 2u);
    EXPECT_EQ(label->periods().c_type(), DovraType_Int);
    EXPECT_EQ(label->periods().c_int(), 20);
}

TEST_F(LabelClipboard, DamagedClipboardDataNeverReachTheLabel)
{
    TestLabel* label = attach(QStringLiteral("CCI"));
    // Allocated on the heap because the clipboard takes ownership of the object in setMimeData;
    // the test must not delete it.
    auto* mime = new QMimeData;
    mime->setData(Vantro_ClipboardMimeType(format), QByteArray("not a data tree at all"));
    QGuiApplication::clipboard()->setMimeData(mime);
    // The format is reported as present even though the bytes are no data tree. The refusal
    // therefore has to come from decoding, not from the test for the format.
    ASSERT_TRUE(Vantro_IsClipboardFormatAvailable(format));
    QelpeventCapture capture;
    label->OnObjectPaste();
    EXPECT_GE(capture.Count(), 1u);
    EXPECT_TRUE(anyFrom(capture, QStringLiteral("Vantro_Clipboard2Paste")));
    EXPECT_EQ(label->penRecord().lopnWidth.x, 1);
    EXPECT_EQ(label->periods().c_int(), 20);
}

TEST_F(LabelClipboard, AnEmptyClipboardPastesNothing)
{
    TestLabel* label = attach(QStringLiteral("CCI"));
    QelpeventCapture capture;
    label->OnObjectPaste();
    // Relies on SetUp having emptied the clipboard. Nothing to paste is no error, so no event is
    // raised, unlike the damaged data above.
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(label->penRecord().lopnWidth.x, 1);
}

}   // namespace LabelClipboardTest
