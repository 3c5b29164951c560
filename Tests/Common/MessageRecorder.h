#pragma once
// A window that records the messages posted or sent to it (the application's
// thread-message target, a chart or scan view) for tests of what was posted.
#include "DovrauiMessage.h"

#include <QObject>
#include <vector>

namespace VantroTest {

class MessageRecorder : public QObject
{
public:
    struct Msg {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    bool event(QEvent* e) override
    {
        if (e->type() != VantroMessageEvent::Type())
            return QObject::event(e);
        auto* m = static_cast<VantroMessageEvent*>(e);
        got.push_back({m->message(), m->wParam(), m->lParam()});
        return true;
    }
    std::vector<Msg> got;
};

} // namespace VantroTest
