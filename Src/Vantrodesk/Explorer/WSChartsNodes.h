#pragma once
// The workspace's chart tree as data: node kinds, tree images, the upgrade of
// older chart nodes, names for new, pasted and imported nodes, and the chart
// exchange file (".Vdeskws#Chart"). No windows: the Workspace Explorer pane
// arranges these on screen.
//
// Ownership: every function works on DovraField handles the caller holds; new
// nodes are deep copies appended to the caller's tree. Announcing changes to
// the tree's watchers (VantroMgr triggers) is done here only where a function
// says so.
// Threads: the user-interface thread (the workspace tree's thread).
// "No value": a void DovraField is "no node"; an empty name is "no name free".
// Nothing here runs or opens anything a node names: script paths and store
// names are data only.
#include "DovraField.h"

#include <QString>

class VantroMgr;

// The kinds of node in the chart tree, from the node's kind attribute.
enum class WSNodeKind { None, Root, Folder, Chart, PFigure, Scan };

// The kind of a node: chart kinds first, then "$Folder" (only below a parent;
// a parentless folder is no folder), then "$Root"; None otherwise.
WSNodeKind WSCharts_NodeKind(const DovraField& node);
// Folders, charts of both kinds and scans: what Copy, Paste and Export move.
bool WSCharts_IsMovableKind(WSNodeKind kind);

// Tree image indices.
enum : int {
    WSImage_None = 0, WSImage_Chart = 3, WSImage_Folder = 4, WSImage_FolderOpen = 5, WSImage_Root = 6,
    WSImage_PFigure = 7, WSImage_Scan = 8, WSImage_ChartTemplate = 9, WSImage_PFigureTemplate = 10,
    WSImage_Count = 11
};
// The image of a node (normal and selected alike); `expanded` opens folders.
int WSCharts_Image(const DovraField& node, bool expanded);

// Brings a price chart node of an older layout up to date:
//  1. "Description", "CopyrightStamp", "CopyrightStamp@Check" and "DataSetPath"
//     move from the children to the attributes (a child whose attribute already
//     exists stays where it is, so nothing is lost);
//  2. children named "CopyrightStamp@Check" are deleted;
//  3. the entries of a "ViewList" child that are items move up to the node and
//     "ViewList" goes;
//  4. a child "CVantroOHLCvView" becomes an attribute when there is none.
// Returns true when the node changed.
bool WSCharts_UpgradeChartNode(const DovraField& node);

// "Folder", or the first free of "Folder(0)" .. "Folder(8)"; empty when all
// ten are taken under `parent`.
QString WSCharts_NewFolderName(const DovraField& parent);

// The name a pasted node takes under `parent`: its own when free, else
// "<name> - Copy", else "<name> - Copy(1)", "(2)", ... (names compare
// ignoring case).
QString WSCharts_PasteName(const DovraField& parent, const QString& name);

// Appends to `target` a copy of every child of `clip` that is a folder, chart
// or scan, each under its paste name, announcing each insert on `target`
// through `mgr` (may be null). Returns the number appended.
int WSCharts_PasteChildren(const DovraField& target, const DovraField& clip, VantroMgr* mgr);

// Writes a chart exchange file holding a copy of `node`. Raises the store's
// error event on failure; the file is then left as it was.
void WSCharts_ExportNode(const DovraField& node, const QString& path);

// Reads a chart exchange file and appends its folders and charts (scans are
// skipped) to `target`, each under a free name, announcing each insert through
// `mgr` (may be null). The file is never written. Raises an error event
// (module "CWSChartsView::OnItemImport") for a file of another kind; children
// appended before a failure stay. Returns the number appended.
int WSCharts_ImportFile(const QString& path, const DovraField& target, VantroMgr* mgr);

// The store size as the workspace properties show it: "%i bytes" below one
// million, "%.3f Mbytes" below a thousand million, else "%.3f Gbytes".
QString WSCharts_SizeText(quint64 bytes);
