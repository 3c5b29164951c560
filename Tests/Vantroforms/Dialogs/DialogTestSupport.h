#pragma once
// Small helpers of the configuration dialogs' tests: a scripted prompt installed for
// one scope (its problems fail the test), controls by id, typing into them, attribute
// texts, and the quantity cases every editor of a contract is driven through.
#include "DovraField.h"
#include "DovrauiPrompt.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

namespace DialogTest {

struct PromptScope {
    VantroScriptedPrompt prompt;
    VantroPrompt* previous = Vantro_SetPrompt(&prompt);
    ~PromptScope()
    {
        Vantro_SetPrompt(previous);
        EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
    }
};

inline QLineEdit* Edit(QWidget& d, int id)
{
    return d.findChild<QLineEdit*>(QString::number(id));
}

// Replaces the box's text as a user does: select all, then type.
inline void TypeInto(QWidget& d, int id, const QString& text)
{
    QLineEdit* edit = Edit(d, id);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

inline QString Attr(const DovraField& node, const char* key)
{
    return node.r_Attr().SelectItem(QString::fromLatin1(key)).r_data().c_wstr();
}

// The contract rule's quantity range as an editor of a contract meets it: a record
// of kQuantityStored units (more than 32 bits count) opens, the quantity box may be
// retyped, the comment (box 2027) is changed, then saved.
struct QuantityCase {
    const char* name;
    const char* typed;   // typed into the quantity box (2062); empty: left as shown
    double qty;          // the stored quantity afterwards
    const char* fault;   // the refusal; empty: saved
};
inline constexpr double kQuantityStored = 5e9;
inline const QString kQuantityComment = QStringLiteral("held for the long run");
inline const QuantityCase kQuantityCases[] = {
    {"five billion units as imported", "", 5e9, ""},
    {"the rule's largest quantity", "1000000000000000", 1e15, ""},
    {"one unit more", "1000000000000001", 5e9,
     "Contract refused: quantity 1000000000000001 is not a whole number of units from 0 to 1e+15"},
};

// Types the case into the dialog; returns the quantity the box showed first.
inline QString TypeQuantityCase(QDialog& d, const QuantityCase& c)
{
    const QString shown = Edit(d, 2062)->text();
    if (*c.typed)
        TypeInto(d, 2062, QString::fromLatin1(c.typed));
    TypeInto(d, 2027, kQuantityComment);
    return shown;
}

// What the record holds and what was reported after the case.
inline void ExpectQuantityCase(const QuantityCase& c, const DovraField& record, const QString& shown,
                               const QelpeventCapture& capture)
{
    EXPECT_EQ(shown, QStringLiteral("5000000000"));
    EXPECT_EQ(record[QStringLiteral("Qty")].r_data().c_double(), c.qty);
    const bool refused = *c.fault != 0;
    EXPECT_EQ(record[QStringLiteral("Comments")].r_data().c_wstr(), refused ? QString() : kQuantityComment);
    if (refused) {
        ASSERT_GE(capture.Count(), 1u);
        EXPECT_EQ(capture.Events()[0].GetMessage(), QString::fromLatin1(c.fault));
    } else {
        EXPECT_EQ(capture.Count(), 0u);
    }
}

} // namespace DialogTest
