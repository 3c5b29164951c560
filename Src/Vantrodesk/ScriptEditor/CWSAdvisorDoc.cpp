/*
 * Loads a script file for a plain-text editor and writes the edited text back in the file's own
 * byte form. OnOpenDocument finds the file through a workspace item, OpenFile takes it directly;
 * both set the name and the permitted folder, then call load, which records the raw bytes, byte
 * order mark, line ending and read-only state. DoSave depends on that record: Encode rebuilds the
 * bytes from it, and the raw bytes show whether the disk copy has changed.
 */
#include "CWSAdvisorDoc.h"

#include "DovrauiPromptCore.h"
#include "Qelpevent.h"
#include "VantroFiles.h"
#include "VantrouiFile.h"
#include "WSScriptMaps.h"
#include "WSWorkspace.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

const QString kOpenModule = QStringLiteral("CWSAdvisorDoc::OnOpenDocument");
const QString kSaveModule = QStringLiteral("CWSAdvisorDoc::DoSave");
constexpr char kBom[] = "\xEF\xBB\xBF";

// Characters a plain-text edit turns into line breaks or drops: a file holding
// one would not come back as it was, so it opens read-only.
bool EditorCannotKeep(const QString& text)
{
    for (QChar c : text)
        if (c == QChar::Null || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator || c == QChar::LineSeparator
            || c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1)
            return true;
    return false;
}

} // namespace

bool CWSAdvisorDoc::OnOpenDocument(const QString& path)
{
    return Qelpevent_Guard(kOpenModule, [&] {
        // The manager travels as a number: only one of an attached store is used.
        static const QRegularExpression form(QStringLiteral("^\\s*(-?\\d+)\\s*:"));
        const QRegularExpressionMatch m = form.match(path);
        const std::optional<Qelpos> pos = WS_DocumentPosition(path);
        VantroMgr* mgr = nullptr;
        // The number is compared with the addresses of the attached managers and is never itself
        // turned into a pointer, so a stale number in the path leaves mgr null and throws below.
        if (m.hasMatch())
            for (VantroMgr* attached : g_lstDStores())
                if (qint64(reinterpret_cast<quintptr>(attached)) == m.captured(1).toLongLong())
                    mgr = attached;
        // Thrown before a member is assigned, so a bad path leaves the previously bound document
        // as it was.
        if (!pos || !mgr)
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(kOpenModule)
                .Message(QStringLiteral("Invalid script document path [%1]").arg(path))
                .Throw();
        const DovraField item = mgr->Qelpos2Object(*pos, 1);
        const QString file = item.r_data().c_wstr();
        m_mgr = mgr;
        m_pos = *pos;
        m_name = item.GetName();
        const DovraField map = Dovra_FindParentWithAttr(item, QStringLiteral("$EAMap"));
        // A script outside any map is kept to the folder its path names: a link
        // there that leads elsewhere is not followed out of it.
        m_folder = map ? WS_MapDirectory(map, QFileInfo(mgr->GetFilename()).absolutePath())
                       : QFileInfo(file).absolutePath();
        load(file, kOpenModule);
    });
}

bool CWSAdvisorDoc::OpenFile(const QString& file, const QString& folder)
{
    return Qelpevent_Guard(kOpenModule, [&] {
        m_mgr = nullptr;
        m_pos = 0;
        m_name = QFileInfo(file).fileName();
        // Never the folder of what a link points at: that would let a save leave the map.
        m_folder = folder;
        load(file, kOpenModule);
    });
}

void CWSAdvisorDoc::load(const QString& file, const QString& module)
{
    m_path = file;
    m_modified = false;
    m_bytes.clear();
    m_text.clear();
    m_readOnly = false;
    // Called after the flag is cleared and before the file is read, so the title names the new
    // script even when loading fails; callers therefore set m_name first.
    if (onTitleChanged)
        onTitleChanged(GetTitle());
    // The whole path, a link in its last part too, must lead inside the folder.
    QString outside;
    if (Vantro_ResolveInside(file, m_folder, outside).isEmpty())
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(module)
            .Message(file)
            .Message(QStringLiteral("The script is not opened: %1").arg(outside))
            .SetFParam(QStringLiteral("lpszFilename"), file)
            .Throw();
    std::optional<QByteArray> bytes = CFile_Load2Memory(file, kMaxBytes);
    if (!bytes)
        ThrowQelpevent();
    m_bytes = *bytes;
    m_bom = m_bytes.startsWith(kBom);
    const QByteArray body = m_bom ? m_bytes.mid(3) : m_bytes;
    const qsizetype firstLf = body.indexOf('\n');
    // The first line break decides for the whole file: in "a\r\nb" the LF is at 2 and byte 1 is
    // CR, so m_crlf is true. An index of -1 (no LF) or 0 (nothing before it) gives false.
    m_crlf = firstLf > 0 && body.at(firstLf - 1) == '\r';
    // Stateless makes a sequence cut off at the end of the file count as an error.
    // ConvertInitialBom keeps a second mark as text instead of dropping it silently.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(body);
    const bool invalid = decoder.hasError();
    if (m_crlf)
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // With m_crlf set, the CRLF pairs are already folded here, so a CR still found stands alone. A
    // file whose first break is a bare LF keeps its later pairs, so "a\nb\r\n" opens read-only.
    if (invalid || EditorCannotKeep(text)) {
        // Shown as well as it can be, never written back.
        m_readOnly = true;
        // Latin-1 gives each byte a character, so undecodable input can still be shown.
        m_text = invalid ? QString::fromLatin1(body) : text;
        Qelpevent::MakeEvent(Qelpevent::QelpeventInformation)
            .Module_(module)
            .Message(file)
            .Message(invalid ? QStringLiteral("The script is not valid UTF-8 text: it opens read-only")
                             : QStringLiteral("The script holds characters the editor cannot keep: it opens read-only"))
            .Cancel();
        return;
    }
    m_text = text;
}

QString CWSAdvisorDoc::GetTitle() const
{
    return m_modified ? m_name + QLatin1Char('*') : m_name;
}

void CWSAdvisorDoc::SetModifiedFlag(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    if (onTitleChanged)
        onTitleChanged(GetTitle());
}

bool CWSAdvisorDoc::Shows(WPARAM wParam, LPARAM lParam) const
{
    return m_mgr && WPARAM(reinterpret_cast<quintptr>(m_mgr)) == wParam && qint32(m_pos) == qint32(lParam);
}

QByteArray CWSAdvisorDoc::Encode(const QString& text) const
{
    QString lines = text;
    // Reverses load: line ends first, then the mark in front. With both flags set, "a\nb" becomes
    // EF BB BF 61 0D 0A 62.
    if (m_crlf)
        lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QByteArray bytes = lines.toUtf8();
    if (m_bom)
        bytes.prepend(kBom);
    return bytes;
}

bool CWSAdvisorDoc::DoSave(const QString& text)
{
    bool written = false;
    Qelpevent_Guard(kSaveModule, [&] {
        if (m_path.isEmpty())
            Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(kSaveModule).Message(QStringLiteral("No script is loaded")).Throw();
        if (m_readOnly)
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(kSaveModule)
                .Message(m_path)
                .Message(QStringLiteral("The script was opened read-only and is not written"))
                .Throw();
        const QByteArray bytes = Encode(text);
        // The limit is the one load passes when reading, measured on the encoded bytes because
        // CRLF and the mark add to the length.
        if (bytes.size() > kMaxBytes)
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(kSaveModule)
                .Message(m_path)
                .Message(QStringLiteral("The script would be %1 bytes long, over the limit of %2 bytes").arg(bytes.size()).arg(kMaxBytes))
                .Throw();
        // Someone else's change to the file is not overwritten unasked.
        const std::optional<QByteArray> onDisk = CFile_Load2Memory(m_path, -1);
        // Compared with the bytes last loaded or saved. Declining returns from the lambda with
        // written still false, so the file, m_bytes and the modified flag stay as they are.
        if (!onDisk || *onDisk != m_bytes) {
            const QString question = onDisk ? QStringLiteral("The script [%1] was changed on disk since it was loaded.\nOverwrite it with the editor's text?")
                                            : QStringLiteral("The script [%1] can no longer be read from disk.\nWrite the editor's text to it?");
            if (Vantro_MessageBox(question.arg(m_path), m_name, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL, parentWidget) != IDYES)
                return;
        }
        // Written inside the folder only, never through a link it did not resolve.
        QString why;
        if (!Vantro_WriteInside(m_path, m_folder, bytes, why))
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(kSaveModule)
                .Message(m_path)
                .Message(QStringLiteral("The script is not written: %1").arg(why))
                .SetFParam(QStringLiteral("lpszFilename"), m_path)
                .Throw();
        // Updated after the write succeeded, so the next save compares the disk with what this one
        // wrote and does not ask about its own change.
        m_bytes = bytes;
        written = true;
    });
    if (written)
        SetModifiedFlag(false);
    return written;
}
