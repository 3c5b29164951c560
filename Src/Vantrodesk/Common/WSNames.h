#pragma once
// WSNames: the one rule of the characters a name the user gives an item of a
// store or of the workspace may hold (a label typed in a pane's tree), and the
// words that tell the user why a name was refused.
//
// Why: a name is a step of the item's path ("Store\Folder\Item", where '/' is
// read as '\' too), of the file and folder names the stores keep on disk, and
// of the names the item lookups match, where '?' and '*' are wildcards. So no
// name holds < > " / \ | ? * ^ (WSName::Refused); a kind whose names become
// file names with an extension also refuses '.', and one whose paths address
// attributes ("Item@Attr") '@' (WSName::Dot, WSName::At).
//
// Threads: any. "No value": an empty refusal text means the name may be taken.
#include <QString>

namespace WSName {
inline const QString Refused = QStringLiteral("<>\"/\\|?*^");
inline const QChar Dot = QLatin1Char('.');
inline const QChar At = QLatin1Char('@');
} // namespace WSName

// Why `name` cannot be an item's name under the characters `refused`: the
// refused characters it holds, in the order of `refused`, and what each stands
// for; empty when it holds none (an empty name is refused by its caller).
QString WS_NameRefusal(const QString& name, const QString& refused = WSName::Refused);

// Raises the refusal of `name` as the program's error event under `module`,
// saying that `oldName` stays; returns when the name holds none of `refused`.
void WS_CheckName(const QString& name, const QString& oldName, const QString& module,
                  const QString& refused = WSName::Refused);
