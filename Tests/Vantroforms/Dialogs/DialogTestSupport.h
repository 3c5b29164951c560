#pragma once
// Small helpers of the configuration dialogs' tests: a scripted prompt installed for
// one scope (its problems fail the test), controls by id, typing into them, attribute texts.
#include "DovraField.h"
#include "DovrauiPrompt.h"

#include <gtest/gtest.h>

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

} // namespace DialogTest
