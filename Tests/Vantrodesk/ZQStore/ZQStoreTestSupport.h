#pragma once
// Small fixtures for the store tests: a store in a temporary folder, bars
// written as the importers write them, and file snapshots.
#include "DovrauiPrompt.h"
#include "StoredBar.h"
#include "VantroMgr.h"
#include "ZQStore.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace ZQTest {

inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Writes a day bar (yyyy, mm, dd) holding `close` into a data set node.
inline void AddBar(const DovraField& set, int y, int m, int d, double close)
{
    DovraField year = set.DeclareItem(QString::asprintf("Y%04d", y));
    DovraField month = year.DeclareItem(QString::asprintf("M%02d", m));
    StoredBar bar;
    bar.nDate = y * 10000 + m * 100 + d;
    bar.dOpen = bar.dHigh = bar.dLow = bar.dClose = close;
    bar.dVolume = 1000;
    month.DeclareItem(QString::asprintf("D%02d", d)).r_data() = DovraData(StoredBar_Encode(bar), DovraType_Bars);
}

// The close of a day bar, or 0 when there is none.
inline double BarClose(const DovraField& set, int y, int m, int d)
{
    const DovraField day = set.SelectObject(QString::asprintf("Y%04d\\M%02d\\D%02d", y, m, d));
    StoredBar bar;
    return !day.IsVoid() && StoredBar_Decode(day.r_data().c_blob(), bar) ? bar.dClose : 0.0;
}

// Every file below a folder with its bytes, for "nothing changed on disk".
inline QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        files.insert(p.mid(folder.size()), ReadFile(p));
    }
    return files;
}

// A new store "Prices" with country Land1, market XYZ and data set ABC.
class StoreFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("Prices"));
        m_store = std::make_unique<ZQStore>();
        m_store->New(m_folder, nullptr);
        m_country = m_store->NewCountry(m_store->Root());
        ASSERT_TRUE(m_store->Rename(m_country, QStringLiteral("Land1"), nullptr));
        m_market = m_store->NewMarket(m_country);
        ASSERT_TRUE(m_store->Rename(m_market, QStringLiteral("XYZ"), nullptr));
        m_set = m_store->NewOHLCvs(m_market);
        ASSERT_TRUE(m_store->Rename(m_set, QStringLiteral("ABC"), nullptr));
    }

    QString SetFile() const { return m_folder + QStringLiteral("/Land1.Vdeskcountry/XYZ.Vdeskmarket/ABC.VdeskOHLCvs"); }
    unsigned Flags(const DovraField& n) { return m_store->PageFlags(n, 0, 0); }
    // Closes the store (without saving) and opens it again.
    void Reopen()
    {
        m_store = std::make_unique<ZQStore>();
        m_store->Open(m_folder, nullptr);
        m_country = m_store->Root().SelectItem(QStringLiteral("Land1"));
        m_market = m_country.SelectItem(QStringLiteral("XYZ"));
        m_set = m_market.SelectItem(QStringLiteral("ABC"));
    }

    QTemporaryDir m_dir;
    QString m_folder;
    std::unique_ptr<ZQStore> m_store;
    DovraField m_country, m_market, m_set;
};

// An answer for the store's questions that records what was asked.
struct Asker {
    int answer = IDYES;
    QStringList asked;
    ZQStoreAsk fn()
    {
        return [this](const QString& text, const QString&) {
            asked << text;
            return answer;
        };
    }
};

} // namespace ZQTest
