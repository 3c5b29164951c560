// Texts that hold names in angle brackets ("<Code>", "<stockcode>") are shown as
// typed, never read as markup: the parsing style's template under the style box of
// the portfolio's broker import dialog, opened through the portfolio pane's popup
// and shown as the program shows it.
#include "CommandWalk.h"

#include "CWSExplorerView.h"
#include "ExecPrompt.h"
#include "FolioRecords.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSPaneFrame.h"
#include "WSWorkspace.h"

#include <QImage>
#include <QLabel>

using namespace CommandWalkTest;

namespace {

// The label as drawn, and the same text drawn by a label that takes it as plain
// text: the same font, size, alignment and wrapping, so the two are alike exactly
// when the label shows its text as typed, whatever font is installed.
struct Drawn {
    QImage shown, asTyped;
};
Drawn Draw(QLabel* label)
{
    QWidget holder;   // a child label, as the dialog's: no window background of its own
    QLabel typed(&holder);
    typed.setTextFormat(Qt::PlainText);
    typed.setFont(label->font());
    typed.setPalette(label->palette());
    typed.setAlignment(label->alignment());
    typed.setWordWrap(label->wordWrap());
    typed.setMargin(label->margin());
    typed.setIndent(label->indent());
    typed.setTextInteractionFlags(label->textInteractionFlags());
    typed.setText(label->text());
    typed.resize(label->size());
    return {label->grab().toImage(), typed.grab().toImage()};
}

// Every label of the dialog on screen whose text holds a name in angle brackets:
// each must be drawn as typed. Returns their texts.
QStringList ExpectShownAsTyped(QDialog& d)
{
    QStringList texts;
    for (QLabel* label : d.findChildren<QLabel*>()) {
        if (!label->isVisible() || !label->text().contains(u'<'))
            continue;
        texts << label->text();
        EXPECT_FALSE(label->size().isEmpty()) << label->text().toStdString();
        const Drawn drawn = Draw(label);
        EXPECT_EQ(drawn.shown, drawn.asTyped) << "not shown as typed: " << label->text().toStdString();
    }
    return texts;
}

class PlainTexts : public CommandWalk
{
};

TEST_F(PlainTexts, BrokerImportDialogShowsTheTemplatesFieldNames)
{
    ASSERT_NE(OpenSample(), nullptr);
    // A portfolio of one account, attached as the user does (Open, its file chosen).
    const QString folio = Path(QStringLiteral("Book.Vdeskpfo"));
    {
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(folio, VantroMgr::ModeCreate));
        ASSERT_TRUE(mgr);
        const DovraField root = mgr->GetRoot();
        root.r_Attr().DeclareItem(QStringLiteral("$WSFolio"));
        FolioDeclareAccountSkeleton(root.r_Desc().PushBack(QStringLiteral("Acc"), DovraData(0)));
        ASSERT_TRUE(mgr->Save());
    }
    ExecPrompt exec;
    VantroPromptScope scope(exec);
    exec.AnswerFile(folio);
    ASSERT_TRUE(app->MainFrame()->OnCommand(ID_FILE_OPEN_PORTFOLIO));
    Settle();
    CWSExplorerView* pane = PaneOf(WSKey::WSFolio);
    ASSERT_NE(pane, nullptr);

    QString shownTemplate;
    QStringList marked;
    exec.drive = [&](QDialog& d) {
        auto* templateLabel = d.findChild<QLabel*>(QStringLiteral("1017"));
        ASSERT_NE(templateLabel, nullptr);
        shownTemplate = templateLabel->text();
        marked = ExpectShownAsTyped(d);
    };
    ChooseInPane(pane, pane->GetVantroMgr()->GetRoot()[QStringLiteral("Acc")][QStringLiteral("Transactions")].GetQelpos(),
                 WSFolioCmd::BulkTrans);
    Settle();
    ASSERT_EQ(exec.shown, QStringList{QStringLiteral("CWSFolioParseTransDlg")});
    for (const char* field : {"<Code>", "<Company>", "<DD>/<MM>/<YYYY>", "<BoS>", "<Quantity>"})
        EXPECT_TRUE(shownTemplate.contains(QString::fromLatin1(field))) << field << " in " << shownTemplate.toStdString();
    EXPECT_TRUE(marked.contains(shownTemplate)) << marked.join(u'|').toStdString();
}

} // namespace
