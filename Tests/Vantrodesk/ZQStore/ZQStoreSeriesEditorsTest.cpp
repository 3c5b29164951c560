// The store's set editors are the dialog library's list editors once the program
// has installed its dialogs: each kind of set opens its own editor, and what the
// editor adds lands in the store's tree.
#include "DovrauiPrompt.h"
#include "WSStandInDialogs.h"
#include "Qelpevent.h"
#include "SeriesEditors.h"
#include "ZQStoreDialogs.h"
#include "ZQStoreImportDialogs.h"
#include "ZQStoreTestSupport.h"

#include <QLineEdit>
#include <QPushButton>

using namespace ZQTest;

namespace ZQStoreSeriesEditorsTest {

class ZQStoreSeriesEditors : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        m_previous = ZQStore_InstallImportDialogs();
        m_markup = m_store->NewMarkup(m_country);
    }
    void TearDown() override { WS_SetDialogs(m_previous); }
    WSDialogs* m_previous = nullptr;
    DovraField m_markup;
};

TEST_F(ZQStoreSeriesEditors, EachSetKindOpensItsEditorAndTheAppendedItemStaysInTheStore)
{
    // The tag and name fields have different control ids from editor to editor, so each row
    // carries its own.
    const struct {
        ZQSKind kind;
        const char* className;
        int tagId;
        int nameId;
    } cases[] = {
        {ZQSKind::EventSet, "CEventSeriesDlg", 2050, 2053},
        {ZQSKind::TimeSet, "CTimelinesDlg", 2050, 2053},
        {ZQSKind::ShadeSet, "CShadesDlg", 2019, 2021},
        {ZQSKind::TradeSet, "CTradePositionDlg", 2061, 2056},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        DovraField set;
        if (c.kind == ZQSKind::TradeSet) {
            // The product store makes no trade sets itself; they come with pasted data.
            set = m_markup.r_Desc().PushBack(QStringLiteral("Trades"));
            // The node is pushed by hand, so it also needs the attribute that NewMarkupSet would
            // otherwise see to for its kind.
            set.r_Attr().DeclareItem(ZQSKey::TradeSet);
        } else {
            set = m_store->NewMarkupSet(m_markup, c.kind);
        }
        ASSERT_FALSE(set.IsVoid());
        VantroScriptedPrompt prompt;
        VantroPromptScope scope(prompt);
        QString seenClass, seenName;
        // This only registers the answer; it runs inside ZQStore_EditMarkupSet below, and the two
        // strings carry what it saw out to the checks.
        prompt.AnswerDialog([&](QDialog& d) {
            // The cast is unchecked, so each class in the table has to be a VantroformsListEditor.
            auto& editor = static_cast<VantroformsListEditor&>(d);
            seenClass = editor.ClassName();
            seenName = editor.Control<QLineEdit>(c.nameId)->text();
            editor.RunCommand(ListCommand::Append);
            editor.Control<QLineEdit>(c.tagId)->setText(QStringLiteral("Added"));
            editor.Control<QPushButton>(2020)->click();
            // Accepting comes last, after the item has been appended, tagged and the button
            // clicked; it ends the dialog with the IDOK expected below.
            editor.accept();
        });
        QelpeventCapture errors;
        EXPECT_EQ(ZQStore_EditMarkupSet(*m_store, set, nullptr), IDOK);
        EXPECT_EQ(errors.Count(), 0u);
        EXPECT_EQ(seenClass, QString::fromLatin1(c.className));
        EXPECT_EQ(seenName, set.GetName());
        EXPECT_FALSE(set.SelectItem(QStringLiteral("Added")).IsVoid());
        EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
    }
}

TEST_F(ZQStoreSeriesEditors, TheStandInsOfATradeSetEditorReportThatItIsMissing)
{
    WSStandInDialogs standIns;
    QelpeventCapture capture;
    DovraField node(QStringLiteral("Trades"));
    // The caller sees a plain cancel, so the captured event is what tells a missing editor from a
    // user who backed out.
    EXPECT_EQ(standIns.TradePositions(m_markup, node, nullptr), IDCANCEL);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Events()[0].GetModule(), QStringLiteral("CTradePositionDlg::DoModal"));
}

} // namespace ZQStoreSeriesEditorsTest
