#include "WSScriptMaps.h"

#include <QDir>
#include <QFileInfo>

namespace {
WSAdvisorMaps* g_maps = nullptr;
} // namespace

WSAdvisorMaps* WS_SetAdvisorMaps(WSAdvisorMaps* maps)
{
    WSAdvisorMaps* old = g_maps;
    g_maps = maps;
    return old;
}

WSAdvisorMaps* WS_AdvisorMaps()
{
    return g_maps;
}

QStringList WS_ScriptExtensions(WSScriptUse use)
{
    if (use == WSScriptUse::Chart)
        return {QStringLiteral(".pya"), QStringLiteral(".pyw")};
    return {QStringLiteral(".pys"), QStringLiteral(".pyw")};
}

QString WS_ScriptRefusalAdvice()
{
    return QStringLiteral("Map the script's folder in the Python Experts pane and run it from there");
}

QString WS_ScriptRefusal(const WSMappedScript& script, WSScriptUse use)
{
    const QString name = script.file;
    if (name.isEmpty())
        return QStringLiteral("No script file is named");
    bool extensionOk = false;
    for (const QString& ext : WS_ScriptExtensions(use))
        extensionOk = extensionOk || name.endsWith(ext, Qt::CaseInsensitive);
    if (!extensionOk)
        return QStringLiteral("Script [%1] is not a %2 script (%3)")
            .arg(name, use == WSScriptUse::Chart ? QStringLiteral("chart") : QStringLiteral("scan"),
                 WS_ScriptExtensions(use).join(QLatin1Char('/')));
    // Links are resolved first, so a link inside the folder cannot point out of it.
    const QString real = QFileInfo(name).canonicalFilePath();
    const QString dir = script.mappedDir.isEmpty() ? QString() : QFileInfo(script.mappedDir).canonicalFilePath();
    if (real.isEmpty())
        return QStringLiteral("Script file [%1] does not exist").arg(name);
    if (!QFileInfo(real).isFile())
        return QStringLiteral("Script [%1] is not a regular file").arg(name);
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return QStringLiteral("Mapped folder [%1] of script [%2] does not exist").arg(script.mappedDir, name);
    const QString prefix = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
    if (!real.startsWith(prefix))
        return QStringLiteral("Script [%1] lies outside its mapped folder [%2]").arg(name, script.mappedDir);
    return QString();
}

QString WS_ScriptFileRefusal(const QString& file, WSScriptUse use)
{
    const QStringList dirs = g_maps ? g_maps->MappedDirs() : QStringList();
    QString first;
    for (const QString& dir : dirs) {
        const QString why = WS_ScriptRefusal(WSMappedScript{file, dir}, use);
        if (why.isEmpty())
            return why;
        if (first.isEmpty() || !why.contains(QStringLiteral("outside")))
            first = why;
    }
    if (dirs.isEmpty() || first.contains(QStringLiteral("outside")))
        return QStringLiteral("Script [%1] is not inside a folder mapped by an attached Python Experts map").arg(file);
    return first;
}
