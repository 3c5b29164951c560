/*
 * Tries up to three paths for a separate library, looks up one exported function in it by name and
 * calls that through a pointer, so nothing here refers to the library at link time.
 */
#include "VantroWebLoader.h"
#include "Qelpevent.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace VantroWebLoader_detail {

using OpenProc = QWidget* (*)(const QString*);

OpenProc Resolve(QString& why)
{
    // Only a success is kept: after a failure this stays null and the next call searches again.
    static OpenProc proc = nullptr;
    if (proc)
        return proc;
    // The build's own copy first, then one beside the program or in ../lib.
    const QString name = QFileInfo(QStringLiteral(VANTRO_WEB_LIBRARY)).fileName();
    const QDir programDir(QCoreApplication::applicationDirPath());
    for (const QString& path : {QStringLiteral(VANTRO_WEB_LIBRARY), programDir.filePath(name),
                                programDir.filePath(QStringLiteral("../lib/") + name)}) {
        if (!QFileInfo::exists(path))
            continue;
        // Destroying a QLibrary does not unload it, so the resolved pointer outlives this local.
        QLibrary library(path);
        library.setLoadHints(QLibrary::ExportExternalSymbolsHint);
        proc = reinterpret_cast<OpenProc>(library.resolve("VantrodeskWeb_Open"));
        if (proc)
            return proc;
        // The last load failure wins; a path that does not exist leaves the text as it was.
        why = library.errorString();
    }
    if (why.isEmpty())
        why = QStringLiteral("%1 not found").arg(name);
    return nullptr;
}

} // namespace VantroWebLoader_detail

QWidget* Vantro_OpenWebView(const QString& address)
{
    QString why;
    VantroWebLoader_detail::OpenProc open = VantroWebLoader_detail::Resolve(why);
    if (!open)
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QStringLiteral("CVantroHtmlDoc::OnOpenDocument"))
            .Message(QStringLiteral("Web page windows are not available"))
            .Advice(why)
            .Throw();
    return open(&address);
}
