#pragma once
// The diagnostics console: while it exists, standard output and standard error
// are fed through pipes into a text window, and still copied to where they went
// before (the terminal). Deleting it restores both streams and closes the window.
//
// Threads: made and deleted on the user-interface thread; one reader thread per
// stream copies the bytes (so a writer never waits for the user-interface thread)
// and hands the text to the window through queued calls.
#include <QString>
#include <memory>
#include <thread>

class QPlainTextEdit;

class VantroConsole
{
public:
    explicit VantroConsole(const QString& title);
    ~VantroConsole();
    VantroConsole(const VantroConsole&) = delete;
    VantroConsole& operator=(const VantroConsole&) = delete;

    // Redirects the streams and shows the window; raises an error event
    // (module "CVantrodeskApp::OnConsoleWindow") when a stream cannot be redirected.
    void Start();
    QPlainTextEdit* Window() const { return m_window.get(); }

private:
    struct Channel {
        int fd = -1;          // 1 or 2
        int saved = -1;       // where the stream went before
        int pipeRead = -1;
        int pipeWrite = -1;
        std::thread reader;
    };
    void Redirect(Channel& channel, const char* what);
    void Restore(Channel& channel);

    QString m_title;
    std::unique_ptr<QPlainTextEdit> m_window;
    Channel m_out;
    Channel m_err;
};
