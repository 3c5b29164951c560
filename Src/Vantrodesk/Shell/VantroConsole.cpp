/*
 * Diverts standard output and standard error through one pipe each into a text window. Start makes
 * the window first, because each reader thread started by Redirect takes a guarded pointer to it.
 * A reader copies its bytes to the stream's earlier target, then queues the text for the window.
 * The destructor undoes both channels before the window member goes.
 */
#include "VantroConsole.h"
#include "Qelpevent.h"

#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

VantroConsole::VantroConsole(const QString& title) : m_title(title)
{
    m_out.fd = STDOUT_FILENO;
    m_err.fd = STDERR_FILENO;
}

VantroConsole::~VantroConsole()
{
    Restore(m_err);
    Restore(m_out);
}

void VantroConsole::Start()
{
    m_window = std::make_unique<QPlainTextEdit>();
    m_window->setReadOnly(true);
    m_window->setWindowTitle(m_title);
    m_window->resize(720, 360);
    Redirect(m_err, "_wfreopen_s(CONERR$) failed");
    Redirect(m_out, "_wfreopen_s(CONOUT$) failed");
    m_window->show();
}

void VantroConsole::Redirect(Channel& c, const char* what)
{
    // Text still buffered belongs to the old target, so it is flushed before the descriptor
    // changes.
    std::fflush(c.fd == STDOUT_FILENO ? stdout : stderr);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0 || (c.saved = ::fcntl(c.fd, F_DUPFD_CLOEXEC, 3)) < 0
        || ::dup2(fds[1], c.fd) < 0) {
        const int error = errno;
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QStringLiteral("CVantrodeskApp::OnConsoleWindow"))
            .Message(QString::fromLatin1(what))
            .HResult(error, nullptr)
            .Throw();
    }
    c.pipeRead = fds[0];
    c.pipeWrite = fds[1];
    QPointer<QPlainTextEdit> window(m_window.get());
    const int read = c.pipeRead;
    const int tee = c.saved;
    c.reader = std::thread([read, tee, window] {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(read, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            // A write may take only part of the bytes, so the rest is offered again.
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(tee, buffer + done, size_t(n - done));
                if (w <= 0)
                    break;
                done += w;
            }
            const QString text = QString::fromLocal8Bit(buffer, int(n));
            if (window)
                QMetaObject::invokeMethod(window, [window, text] {
                    if (window) {
                        // The user may have moved the cursor, and insertPlainText writes at it; a
                        // chunk can end within a line, so no paragraph is added.
                        window->moveCursor(QTextCursor::End);
                        window->insertPlainText(text);
                    }
                }, Qt::QueuedConnection);
        }
    });
}

void VantroConsole::Restore(Channel& c)
{
    // The pipe ends for the reader only when both write ends are gone: dup2 replaces the one on
    // the stream, the close below drops the other. pipeRead and saved stay open until after the
    // join, since the reader uses both.
    if (c.saved >= 0) {
        std::fflush(c.fd == STDOUT_FILENO ? stdout : stderr);
        ::dup2(c.saved, c.fd);
    }
    if (c.pipeWrite >= 0)
        ::close(c.pipeWrite);   // the reader sees the end once the stream is restored
    if (c.reader.joinable())
        c.reader.join();
    if (c.pipeRead >= 0)
        ::close(c.pipeRead);
    if (c.saved >= 0)
        ::close(c.saved);
    // A further call then finds nothing to undo, as with a channel that was never redirected.
    c.saved = c.pipeRead = c.pipeWrite = -1;
}
