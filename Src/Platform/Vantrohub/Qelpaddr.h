#pragma once
// A peer-message address: the name of a hub ("MFC", "ODBC").
//
// A message is posted through a target; its to-address is resolved first among
// the hubs that the posting target is registered under (directly or through its
// parents), then among all hubs by name. So each SQL store pane reaches its own
// "ODBC" hub even when several exist.
#include <QAnyStringView>
#include <QString>

class Qelpaddr
{
public:
    Qelpaddr() = default;
    Qelpaddr(const QString& hubName) : m_hub(hubName) {}           // implicit: Qelpaddr a = "MFC";
    Qelpaddr(const char* hubName) : m_hub(QString::fromUtf8(hubName)) {}
    Qelpaddr(const char16_t* hubName) : m_hub(QString::fromUtf16(hubName)) {}

    const QString& GetHubName() const { return m_hub; }
    QString ToString() const { return m_hub; }
    bool IsEmpty() const { return m_hub.isEmpty(); }

    bool operator==(const Qelpaddr& o) const { return m_hub == o.m_hub; }
    bool operator!=(const Qelpaddr& o) const { return m_hub != o.m_hub; }

private:
    QString m_hub;
};

// The address of the SQL hub: its requests ("SQLDriverConnect", "SQLselect", ...)
// go here. It names the hub "ODBC".
extern const Qelpaddr g_oQelpaddrODBCserver;
