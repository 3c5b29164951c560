#pragma once
// The editors of the markup series a store keeps: events (CEventSeriesDlg), time
// lines (CTimelinesDlg), shades (CShadesDlg) and trade positions (CTradePositionDlg).
// All four are the list editor (VantroformsListEditor.h) on their own layout table.
//
//   CEventSeriesDlg dlg(&parent, &set, owner);   // the set is edited in place
//   if (dlg.DoModal() == IDOK) ...               // name, "Description", "WebRef" stored
//
// Items: events and time lines "Begin", "End" (yyyymmdd), "URL", "Comments"; shades
// "Begin", "End", "Comments"; trades "Code", "BuySell", "Date" (an older "Begin" is
// renamed when the trade opens), "Units" (0 to 1000000000), "Cost", "URL", "Comments".
//
// Shades also carry the series colour "Color" (0x00BBGGRR): the "..." button 2018
// runs the colour chooser of the prompt in use and stores a chosen colour at once
// (it stays after Cancel); the swatch 2025 shows the stored colour.
//
// Ownership and threads: as VantroformsListEditor.
#include "VantroformsListEditor.h"

class QLabel;

class CEventSeriesDlg : public VantroformsListEditor
{
    Q_OBJECT
public:
    CEventSeriesDlg(const DovraField* parentNode, const DovraField* series, QWidget* parent = nullptr);
    static const ListEditorLayout& LayoutTable();
};

class CTimelinesDlg : public VantroformsListEditor
{
    Q_OBJECT
public:
    CTimelinesDlg(const DovraField* parentNode, const DovraField* series, QWidget* parent = nullptr);
    static const ListEditorLayout& LayoutTable();
};

class CShadesDlg : public VantroformsListEditor
{
    Q_OBJECT
public:
    CShadesDlg(const DovraField* parentNode, const DovraField* series, QWidget* parent = nullptr);
    static const ListEditorLayout& LayoutTable();

    // The colour button 2018: the chooser starts on the stored colour.
    void OnBtnClickedColor();
    // The colour the swatch shows (0x00BBGGRR).
    unsigned SwatchColor() const { return m_swatchColor; }

protected:
    void OnInitDialog() override;

private:
    void PaintSwatch();
    QLabel* m_swatch;
    unsigned m_swatchColor = kDefaultColor;
};

class CTradePositionDlg : public VantroformsListEditor
{
    Q_OBJECT
public:
    CTradePositionDlg(const DovraField* parentNode, const DovraField* series, QWidget* parent = nullptr);
    static const ListEditorLayout& LayoutTable();
};
