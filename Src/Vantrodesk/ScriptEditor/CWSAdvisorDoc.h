#pragma once
// CWSAdvisorDoc: the document of a script editor window. It stands for one
// script item of an advisor map (the item's name is the file name, its text the
// file's full path), loads the file's bytes and writes them back.
//
// Text is UTF-8 both ways. A file that is not valid UTF-8 opens read-only with a
// message, so a save can never damage it. Line endings and a leading byte-order
// mark are kept as read: the editor shows "\n" lines, a save writes the file's
// own ending (a file whose first line ends in "\r\n" keeps "\r\n"). Files over
// 200,000 bytes are refused, never truncated. A script of a map opens only when
// its path, links resolved (its last part too), lies inside the map's folder; a
// script outside any map is kept to the folder its path names, and a file opened
// directly to the folder its opener names. A save replaces the file
// atomically inside that folder (a temporary file beside it, synced, renamed
// over it; Vantro_WriteInside), never through a link it did not resolve, and asks
// first when the file changed on disk since it was loaded or saved here.
//
// Ownership: the document owns its loaded bytes; the advisor map's manager is
// not owned and is only compared (never dereferenced) after the opening, so the
// document outlives a released map safely. Threads: user-interface thread.
// "No value": no file loaded means an empty path and no bytes.
#include "DovrauiMessage.h"
#include "VantroMgr.h"

#include <QByteArray>
#include <QString>
#include <functional>

class QWidget;

class CWSAdvisorDoc
{
public:
    static constexpr qint64 kMaxBytes = 200000;

    CWSAdvisorDoc() = default;
    CWSAdvisorDoc(const CWSAdvisorDoc&) = delete;
    CWSAdvisorDoc& operator=(const CWSAdvisorDoc&) = delete;

    // "%i:%i": an attached advisor map's manager and the script item's position.
    // Failures are reported (module "CWSAdvisorDoc::OnOpenDocument") and false
    // returned; an invalid UTF-8 file opens (true) read-only with a message.
    bool OnOpenDocument(const QString& path);
    // The same on a file known directly (title: its file name), kept to folder
    // (its map's): a file whose path, links resolved, leaves it is not opened.
    bool OpenFile(const QString& file, const QString& folder);

    // The title: the script's name, "*" once while modified.
    QString GetTitle() const;
    QString GetPathName() const { return m_path; }
    bool IsModified() const { return m_modified; }
    // Stores the flag; a change re-titles (onTitleChanged).
    void SetModifiedFlag(bool modified);
    bool IsReadOnly() const { return m_readOnly; }
    // The loaded text as the editor shows it ("\n" lines, no byte-order mark).
    QString Text() const { return m_text; }

    // Writes the text (editor form) to the script's own file; Save As writes the
    // same file. False, with the failure reported (module "CWSAdvisorDoc::DoSave")
    // and the document still modified, when refused, declined or not written.
    bool DoSave(const QString& text);

    // Whether the document shows the item a view-opening message names.
    bool Shows(WPARAM wParam, LPARAM lParam) const;
    VantroMgr* Manager() const { return m_mgr; }
    Qelpos ScriptPosition() const { return m_pos; }

    // The bytes a save of `text` writes (the file's ending and mark).
    QByteArray Encode(const QString& text) const;

    // Whom a question is asked over (the view).
    QWidget* parentWidget = nullptr;
    std::function<void(const QString&)> onTitleChanged;

private:
    void load(const QString& file, const QString& module);

    VantroMgr* m_mgr = nullptr;
    Qelpos m_pos = 0;
    QString m_name;
    QString m_path;
    QString m_folder;     // the folder the script must lie in (its map's); writes stay inside it
    QByteArray m_bytes;   // what the file held when loaded or last saved here
    QString m_text;
    bool m_crlf = false;
    bool m_bom = false;
    bool m_readOnly = false;
    bool m_modified = false;
};
