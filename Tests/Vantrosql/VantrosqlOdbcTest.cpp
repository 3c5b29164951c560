// The ODBC layer on its own: connection strings, dates, identifiers, and column
// conversion against real SQLite and PostgreSQL drivers.
#include "SqlTestEnv.h"
#include <QTemporaryDir>
#include <QUuid>
#include <cmath>
#include <cstring>
#include <optional>

using SqlTestEnv::CaptureEvent;

// ---------------------------------------------------------------------------
// Connection strings

TEST(VantrosqlConnString, QuotesOnlyWhatCouldEndOrOpenAValue)
{
    // The always flag forces braces even when the text needs none, so "plain" stays bare with
    // false and becomes {plain} with true.
    struct Case { const char16_t* value; bool always; const char16_t* expected; };
    // Inside braces a closing brace is written twice, while an opening one stays single: "{x}"
    // gives an opening brace, {x, two closing braces for the one in the value, and the final one.
    // "}}" therefore ends in five closing braces, four for the value and one for the end. Leading
    // or trailing blanks also call for braces.
    const Case cases[] = {
        {u"plain", false, u"plain"},
        {u"127.0.0.1", false, u"127.0.0.1"},
        {u"a;b", false, u"{a;b}"},
        {u"a}b", false, u"{a}}b}"},
        {u"{x}", false, u"{{x}}}"},
        {u"k=v", false, u"{k=v}"},
        {u" lead", false, u"{ lead}"},
        {u"trail ", false, u"{trail }"},
        {u"plain", true, u"{plain}"},
        {u"}}", true, u"{}}}}}"},
        {u"", true, u"{}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vantrosql_QuoteConnValue(QString::fromUtf16(c.value), c.always), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.value).toStdString();
}

TEST(VantrosqlConnString, BuildsDriverServerPortDatabaseAndLogin)
{
    VantrosqlServer s;
    s.driver = QStringLiteral("PostgreSQL Unicode");
    s.server = QStringLiteral("db.local");
    s.port = 5433;
    s.database = QStringLiteral("prices");
    // The password holds both a separator and a closing brace, so p;w}d has to come out as
    // {p;w}}d}, while the plain words and the port stay bare.
    EXPECT_EQ(Vantrosql_BuildConnectionString(s, QStringLiteral("ann"), QStringLiteral("p;w}d")),
              QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=db.local;PORT=5433;DATABASE=prices;UID=ann;PWD={p;w}}d};"));
    // No user: the driver's own login, no UID or PWD at all.
    EXPECT_EQ(Vantrosql_BuildConnectionString(s, QString(), QStringLiteral("ignored")),
              QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=db.local;PORT=5433;DATABASE=prices;"));
    // A data source instead of a driver; extra options quoted; a key that is not a
    // plain word, or that names the password, is dropped.
    VantrosqlServer d;
    d.dataSource = QStringLiteral("Prices");
    // The password key is given in lower case to show that the match ignores case. The last value
    // has to be wrapped whole, so that its UID=root remains part of Opt and does not become an
    // attribute.
    d.extra = {{QStringLiteral("UseDeclareFetch"), QStringLiteral("1")},
               {QStringLiteral("A;B"), QStringLiteral("x")},
               {QStringLiteral("pwd"), QStringLiteral("sneaky")},
               {QStringLiteral("Opt"), QStringLiteral("x;UID=root")}};
    EXPECT_EQ(Vantrosql_BuildConnectionString(d, QString(), QString()),
              QStringLiteral("DSN=Prices;UseDeclareFetch=1;Opt={x;UID=root};"));
}

TEST(VantrosqlConnString, NoValueCanAddAnAttribute)
{
    // Whatever the user types, parsing the built string gives back exactly the
    // attributes that were set, with the values as typed.
    const QString nasty[] = {QStringLiteral("x;UID=root"), QStringLiteral("}x;PWD=1"), QStringLiteral("{a}}};b"),
                             QStringLiteral("a=b;c"), QStringLiteral(" }; "), QStringLiteral("}")};
    // One text goes into all five places at once. With "}x;PWD=1" each attribute is written as
    // {}}x;PWD=1}, and the parser has to read the doubled brace as one character and go on to the
    // single closing one.
    for (const QString& v : nasty) {
        VantrosqlServer s;
        s.driver = v;
        s.server = v;
        s.database = v;
        QList<QPair<QString, QString>> kv;
        ASSERT_TRUE(Vantrosql_ParseConnectionString(Vantrosql_BuildConnectionString(s, v, v), kv)) << v.toStdString();
        // The port is left unset, so exactly five attributes come back. This must be an ASSERT,
        // because the loop below indexes kv up to 4.
        ASSERT_EQ(kv.size(), 5) << v.toStdString();
        // The order matters: attributes are compared by position, in the order in which the
        // builder writes them.
        const char* keys[] = {"DRIVER", "SERVER", "DATABASE", "UID", "PWD"};
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(kv[k].first, QLatin1String(keys[k]));
            EXPECT_EQ(kv[k].second, v);
        }
    }
}

TEST(VantrosqlConnString, RedactsThePasswordWherePrinted)
{
    struct Case { const char* in; const char* out; };
    // The redacted text is rebuilt from the parsed attributes, so it ends in a semicolon even when
    // the input did not ("pwd=a" gives "pwd=***;"), and keys keep their spelling. When a brace is
    // never closed the password's extent is unknown, so the whole string is replaced.
    const Case cases[] = {
        {"DRIVER={SQL Server};SERVER=h;UID=u;PWD=secret;", "DRIVER={SQL Server};SERVER=h;UID=u;PWD=***;"},
        {"DSN=x;Password={se;cr}}et};Opt=1", "DSN=x;Password=***;Opt=1;"},
        {"pwd=a", "pwd=***;"},
        {"SERVER=h;Trusted_Connection=yes;", "SERVER=h;Trusted_Connection=yes;"},
        {"SERVER=h;PWD={unterminated;", "<connection string hidden>"},
    };
    for (const Case& c : cases) {
        const QString r = Vantrosql_RedactConnectionString(QString::fromUtf8(c.in));
        EXPECT_EQ(r, QString::fromUtf8(c.out)) << c.in;
        EXPECT_FALSE(r.contains(QLatin1String("secret")));
    }
    // The password comes back as typed, without the outer braces and with the doubled brace
    // reduced to one. Without a password attribute the result is empty.
    EXPECT_EQ(Vantrosql_ConnectionPassword(QStringLiteral("UID=u;PWD={se;cr}}et};")), QStringLiteral("se;cr}et"));
    EXPECT_EQ(Vantrosql_ConnectionPassword(QStringLiteral("UID=u;")), QString());
}

TEST(VantrosqlConnString, WipeClearsOnlyItsOwnCopy)
{
    QString a = QStringLiteral("hunter2");
    QString shared = a;   // implicitly shared with a
    // Both strings use the same character data here. Overwriting it in place would change shared
    // too, so the wipe must empty a and leave shared data alone.
    Vantrosql_Wipe(a);
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(shared, QStringLiteral("hunter2"));
}

// ---------------------------------------------------------------------------
// Dates, identifiers, handles

TEST(VantrosqlCivil, SecondsSince1970AsUtc)
{
    // Expected values from Python's calendar.timegm.
    struct Case { int y, mo, d, h, mi, s; qint64 expected; };
    // The rows cover both sides of 1970, the first and last accepted years, and leap rules. The
    // 1969-07-20 row is 165 days before 1970, so -165 * 86400 + 73060 seconds of that day gives
    // -14182940.
    const Case cases[] = {
        {1970, 1, 1, 0, 0, 0, 0},
        {1969, 12, 31, 23, 59, 59, -1},
        {1900, 1, 1, 0, 0, 0, -2208988800LL},
        {2000, 2, 29, 12, 0, 0, 951825600LL},
        {1600, 3, 1, 0, 0, 0, -11670912000LL},
        {9999, 12, 31, 23, 59, 59, 253402300799LL},
        {1, 1, 1, 0, 0, 0, -62135596800LL},
        {1969, 7, 20, 20, 17, 40, -14182940LL},
        {1950, 6, 15, 8, 30, 5, -616865395LL},
    };
    for (const Case& c : cases) {
        // The start value matches no expected result, so a call that returns true without writing
        // s is noticed.
        qint64 s = 12345;
        ASSERT_TRUE(Vantrosql_CivilToSeconds(c.y, c.mo, c.d, c.h, c.mi, c.s, s)) << c.y << "-" << c.mo << "-" << c.d;
        EXPECT_EQ(s, c.expected) << c.y << "-" << c.mo << "-" << c.d;
    }
    struct Bad { int y, mo, d, h, mi, s; };
    // Each row has a single field out of range. 1900 is divisible by 100 but not by 400, so it has
    // no 29 February, and second 60 is refused, which leaves no room for leap seconds.
    const Bad bad[] = {{2001, 2, 29, 0, 0, 0}, {1900, 2, 29, 0, 0, 0}, {2000, 13, 1, 0, 0, 0}, {2000, 0, 1, 0, 0, 0},
                       {2000, 4, 31, 0, 0, 0}, {2000, 1, 0, 0, 0, 0},  {2000, 1, 1, 24, 0, 0}, {2000, 1, 1, 0, 60, 0},
                       {2000, 1, 1, 0, 0, 60}, {0, 1, 1, 0, 0, 0},     {10000, 1, 1, 0, 0, 0}};
    for (const Bad& b : bad) {
        qint64 s = 0;
        EXPECT_FALSE(Vantrosql_CivilToSeconds(b.y, b.mo, b.d, b.h, b.mi, b.s, s)) << b.y << "-" << b.mo << "-" << b.d;
    }
}

TEST(VantrosqlDecimal, DriverTextToTheNearestDouble)
{
    struct Case { const char* text; bool ok; double value; };
    // The compiler rounds the literals in the value column, and the comparison below is exact, so
    // the conversion has to arrive at the very same double. Rows that are refused carry 7.0, the
    // value v starts with.
    const Case cases[] = {
        {"12.5", true, 12.5},
        {"+12.5", true, 12.5},
        {"-0.000001", true, -0.000001},
        {"1234567890.0123456789", true, 1234567890.0123456789},
        {"1e3", true, 1000.0},
        {"", false, 7.0},
        {"+", false, 7.0},
        {"12,5", false, 7.0},        // no decimal comma, whatever the locale
        {" 12.5", false, 7.0},       // callers trim
        {"12.5x", false, 7.0},
        {"1e400", false, 7.0},       // beyond the double range
    };
    for (const Case& c : cases) {
        double v = 7.0;
        EXPECT_EQ(Vantrosql_DecimalToDouble(QByteArray(c.text), v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;   // untouched when refused
    }
}

TEST(VantrosqlIdentifier, PlainOrSchemaQualifiedOnly)
{
    struct Case { const char* name; bool ok; const char* quoted; };
    // Every part is quoted by itself, since a dot inside the quotes would belong to the name. Up
    // to three parts pass. A dollar sign or digit may follow the first character but not be it,
    // and letters outside ASCII are refused.
    const Case cases[] = {
        {"get_prices", true, "\"get_prices\""},
        {"public.get_prices", true, "\"public\".\"get_prices\""},
        {"db.dbo.Proc1", true, "\"db\".\"dbo\".\"Proc1\""},
        {"_x$1", true, "\"_x$1\""},
        {"a.b.c.d", false, nullptr},
        {"", false, nullptr},
        {"1abc", false, nullptr},
        {"$x", false, nullptr},
        {"p(1)", false, nullptr},
        {"p; drop table t", false, nullptr},
        {"p\"", false, nullptr},
        {"a..b", false, nullptr},
        {".a", false, nullptr},
        {"p }", false, nullptr},
        {"naïve", false, nullptr},
    };
    for (const Case& c : cases) {
        const QString n = QString::fromUtf8(c.name);
        EXPECT_EQ(Vantrosql_IsQualifiedIdentifier(n), c.ok) << c.name;
        // Quoting is tried only on accepted names; the refused rows have no quoted form to compare
        // with.
        if (c.ok) {
            EXPECT_EQ(Vantrosql_QuoteQualifiedIdentifier(n), QString::fromUtf8(c.quoted));
        }
    }
}

TEST(VantrosqlHandle, DerefHandsOverAndDestructorFrees)
{
    // Declared outside the block so that the handle can outlive the holder that first received it.
    SQLHANDLE env = nullptr;
    {
        SafeSQLHANDLE h(SQL_HANDLE_ENV, nullptr);
        // The holder stands in for the output pointer here, so the driver manager writes the new
        // handle straight into it.
        ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, h), SQL_SUCCESS);
        ASSERT_NE(h.Get(), nullptr);
        // After Deref the holder is empty and its destructor has nothing to free; from here on env
        // is the only reference to the handle.
        env = h.Deref();
        EXPECT_EQ(h.Get(), nullptr);
    }
    // Still ours after the holder went: setting an attribute works.
    EXPECT_EQ(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0), SQL_SUCCESS);
    // Takes ownership of env again, so the test must not free env itself.
    SafeSQLHANDLE holder(SQL_HANDLE_ENV, env);
    // Handed to a function taking a handle, the holder gives the handle itself.
    const auto asHandle = [](SQLHANDLE h) { return h; };
    EXPECT_EQ(asHandle(holder), env);
    // SQLHANDLE is a void pointer, and a pointer to a handle would convert to one as well. The
    // check makes sure that the handle is chosen and not the address of the place where it is
    // kept.
    EXPECT_EQ(static_cast<void*>(holder), env);
    // Reset frees the old handle and takes the new one.
    SQLHANDLE second = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &second), SQL_SUCCESS);
    // From here env names a freed handle and must not be used. The second handle is freed when
    // holder goes out of scope.
    holder.Reset(SQL_HANDLE_ENV, second);
    EXPECT_EQ(holder.Get(), second);
    EXPECT_EQ(holder.Type(), SQL_HANDLE_ENV);
}

// ---------------------------------------------------------------------------
// SQLite through its ODBC driver

class VantrosqlSqlite : public ::testing::Test
{
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test works with a path in a
    // folder that was not created.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        cs = SqlTestEnv::SqliteConnectionString(dir.filePath(QStringLiteral("t.db")));
    }
    // Every test gets its own fixture object and so its own empty database. The folder is removed
    // with the fixture, after the sessions local to the test body have closed.
    QTemporaryDir dir;
    QString cs;
};

TEST_F(VantrosqlSqlite, ConvertsEachColumnType)
{
    SqlTestEnv::Session s(cs);
    s.Exec(QStringLiteral("CREATE TABLE t (i INTEGER, r REAL, n NUMERIC, tx TEXT, ts TIMESTAMP, b BLOB, c VARCHAR(10))"));
    s.Exec(QStringLiteral("INSERT INTO t VALUES (42, 0.1, 12.5, 'Zürich €', '1969-07-20 20:17:40', x'00ff10', 'abc       ')"));
    s.Exec(QStringLiteral("INSERT INTO t VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
    std::vector<VantrosqlColumn> cols;
    // Sorting by rowid keeps the insertion order, so the row with values is rows[0] and the
    // all-NULL row is rows[1].
    const auto rows = s.Query(QStringLiteral("SELECT i, r, n, tx, ts, b, c FROM t ORDER BY rowid"), &cols);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(cols.size(), 7u);
    EXPECT_EQ(cols[0].name, QStringLiteral("i"));
    const auto& r = rows[0];
    EXPECT_EQ(r[0].kind, VantrosqlCell::Int32);
    EXPECT_EQ(r[0].i, 42);
    EXPECT_EQ(r[1].kind, VantrosqlCell::Double);
    EXPECT_EQ(r[1].d, 0.1);
    EXPECT_EQ(r[2].kind, VantrosqlCell::Double);
    EXPECT_EQ(r[2].d, 12.5);
    EXPECT_EQ(r[3].kind, VantrosqlCell::Text);
    EXPECT_EQ(r[3].text, QStringLiteral("Zürich €"));
    EXPECT_EQ(r[4].kind, VantrosqlCell::Time);
    EXPECT_EQ(r[4].i, -14182940);
    EXPECT_EQ(r[5].kind, VantrosqlCell::Binary);
    // The length is passed explicitly because the first byte is zero; read as a C string, the
    // literal would end at once.
    EXPECT_EQ(r[5].bytes, QByteArray("\x00\xff\x10", 3));
    // Varying text arrives as stored, trailing blanks included.
    EXPECT_EQ(r[6].kind, VantrosqlCell::Text);
    EXPECT_EQ(r[6].text, QStringLiteral("abc       "));
    // NULL has to win over the column type: the same seven columns that gave typed cells above now
    // all give Null.
    for (const auto& c : rows[1])
        EXPECT_EQ(c.kind, VantrosqlCell::Null) << c.sqlType;
}

TEST_F(VantrosqlSqlite, TextAndBlobsOfAnyLength)
{
    SqlTestEnv::Session s(cs);
    s.Exec(QStringLiteral("CREATE TABLE big (tx TEXT, b BLOB)"));
    // 70,000 characters, some outside the 8-bit range, and a 50,000-byte blob.
    s.Exec(QStringLiteral("INSERT INTO big VALUES (replace(hex(zeroblob(35000)), '00', 'aé'), zeroblob(50000))"));
    // hex() turns the 35,000 zero bytes into 35,000 pairs "00", and each pair is replaced by two
    // characters, which makes the 70,000 expected below.
    const auto rows = s.Query(QStringLiteral("SELECT tx, b FROM big"));
    ASSERT_EQ(rows.size(), 1u);
    QString expected;
    for (int k = 0; k < 35000; ++k)
        expected += QStringLiteral("aé");
    EXPECT_EQ(rows[0][0].text.size(), 70000);
    EXPECT_EQ(rows[0][0].text, expected);
    EXPECT_EQ(rows[0][1].bytes, QByteArray(50000, '\0'));
}

TEST_F(VantrosqlSqlite, BadStatementCarriesDriverDiagnostics)
{
    SqlTestEnv::Session s(cs);
    // The statement fails inside Session::Exec, so the event carries that function's name as its
    // module.
    const auto ev = CaptureEvent([&] { s.Exec(QStringLiteral("SELECT * FROM no_such_table")); });
    ASSERT_TRUE(ev.has_value());
    EXPECT_EQ(ev->GetModule(), QStringLiteral("SqlTestEnv::Exec"));
    const QStringList lines = ev->GetMessage().split(u'\n');
    // The message has the driver's diagnostics first and the SQL text as its last line. At least
    // two lines are needed for the checks on the first and last to look at different ones.
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("SQLGetDiagRec() -> "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QLatin1String("no_such_table"))) << lines[0].toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("SELECT * FROM no_such_table"));
}

TEST_F(VantrosqlSqlite, UnknownDriverFailsAndFreesTheHandles)
{
    // The holders start out empty. env is declared before dbc so that dbc is destroyed first, as
    // ODBC does not free an environment that still has connections.
    SafeSQLHANDLE env, dbc;
    const auto ev = CaptureEvent([&] {
        // The complete connection string is given, so data source, user and password stay empty.
        // The last two arguments are the module and the closing text of the event.
        Vantrosql_Connect(env, dbc, QStringLiteral("DRIVER={No Such Driver};PWD={sekrit};"), QString(), QString(),
                          QString(), QStringLiteral("T::Connect"), QStringLiteral("connect failed"));
    });
    ASSERT_TRUE(ev.has_value());
    // Looking up a driver already needs both handles, so a failed connect has to release them and
    // leave the holders empty.
    EXPECT_EQ(env.Get(), nullptr);
    EXPECT_EQ(dbc.Get(), nullptr);
    EXPECT_TRUE(ev->GetMessage().endsWith(QLatin1String("connect failed")));
    EXPECT_TRUE(ev->GetMessage().startsWith(QLatin1String("SQLGetDiagRec() -> ")));
    // Text() is searched as well as the message being checked, because the password was part of
    // the string that failed to connect.
    EXPECT_FALSE(ev->Text().contains(QLatin1String("sekrit")));
}

// ---------------------------------------------------------------------------
// PostgreSQL through psqlODBC

TEST(VantrosqlPostgres, ConvertsEachColumnTypeExactly)
{
    SqlTestEnv::Pg pg;
    // Fills pg, or ends the test by skipping or failing, so nothing below runs without a server.
    VANTRO_REQUIRE_PG(pg);
    SqlTestEnv::Session s(SqlTestEnv::PgConnectionString(pg));
    // The parentheses around -2147483648 are needed because the cast binds tighter than the minus:
    // without them 2147483648 would be cast first and overflow. 9007199254740993 is 2^53 + 1,
    // which a double would turn into 9007199254740992.
    const QString sql = QStringLiteral(
        "SELECT 7::smallint AS sm, (-2147483648)::integer AS i, 9007199254740993::bigint AS bi,"
        " 12.5::numeric(12,3) AS nu, 0.1::double precision AS dp, 1.5::real AS re,"
        " 'abc'::char(10) AS ch, 'Zürich'::varchar(20) AS vc, true AS bo,"
        " '1969-07-20'::date AS da, '1969-07-20 20:17:40.25'::timestamp AS ts, '08:30:05'::time AS tm,"
        " 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'::uuid AS id, '\\x00ff10'::bytea AS by,"
        " '1234567890.0123456789'::numeric AS nu2, 'NaN'::numeric AS nan");
    std::vector<VantrosqlColumn> cols;
    std::vector<SqlTestEnv::Row> rows;
    // rows and cols are declared outside because the macro runs the statement in a block of its
    // own.
    VANTRO_NO_EVENT(rows = s.Query(sql, &cols));
    ASSERT_EQ(rows.size(), 1u);
    const auto& r = rows[0];
    ASSERT_EQ(r.size(), 16u);
    EXPECT_EQ(cols[0].name, QStringLiteral("sm"));
    EXPECT_EQ(r[0].kind, VantrosqlCell::Int16);
    EXPECT_EQ(r[0].i, 7);
    EXPECT_EQ(r[1].kind, VantrosqlCell::Int32);
    EXPECT_EQ(r[1].i, -2147483648LL);
    EXPECT_EQ(r[2].kind, VantrosqlCell::Int64);
    EXPECT_EQ(r[2].i, 9007199254740993LL);   // not representable as a double
    EXPECT_EQ(r[3].kind, VantrosqlCell::Double);
    EXPECT_EQ(r[3].d, 12.5);
    // psqlODBC reports double precision as SQL_FLOAT: it must stay a double.
    EXPECT_EQ(cols[4].sqlType, SQL_FLOAT);
    EXPECT_EQ(r[4].kind, VantrosqlCell::Double);
    EXPECT_EQ(r[4].d, 0.1);
    EXPECT_EQ(r[5].d, 1.5);
    // The server pads char(10) with blanks to ten characters; fixed-width text has to arrive
    // without them, unlike the varying text in the SQLite test.
    EXPECT_EQ(r[6].text, QStringLiteral("abc"));
    EXPECT_EQ(r[7].text, QStringLiteral("Zürich"));
    // Booleans arrive as the driver shows them (BoolsAsChar): "1".
    EXPECT_TRUE(r[8].kind == VantrosqlCell::Bool ? r[8].i == 1 : r[8].text == QLatin1String("1"));
    EXPECT_EQ(r[9].kind, VantrosqlCell::Time);
    // A date counts as midnight UTC: -165 days * 86400 = -14256000.
    EXPECT_EQ(r[9].i, -14256000);
    EXPECT_EQ(r[10].kind, VantrosqlCell::Time);
    EXPECT_EQ(r[10].i, -14182940);
    // The fraction is kept apart from the seconds and counts forward even before 1970, so .25 is
    // 250,000,000 nanoseconds after -14182940.
    EXPECT_EQ(r[10].nanos, 250000000);
    EXPECT_EQ(r[11].kind, VantrosqlCell::Time);
    // A time without a date is held as seconds since midnight, here 30605.
    EXPECT_EQ(r[11].i, 8 * 3600 + 30 * 60 + 5);
    EXPECT_EQ(r[12].kind, VantrosqlCell::Guid);
    EXPECT_EQ(r[12].uuid(), QUuid(QStringLiteral("{a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11}")));
    EXPECT_EQ(r[13].kind, VantrosqlCell::Binary);
    EXPECT_EQ(r[13].bytes, QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(r[14].kind, VantrosqlCell::Double);
    EXPECT_EQ(r[14].d, 1234567890.0123456789);   // correctly rounded from the text
    EXPECT_EQ(r[15].kind, VantrosqlCell::Double);
    // NaN is not equal to itself, so an equality check could not pass.
    EXPECT_TRUE(std::isnan(r[15].d));
}

TEST(VantrosqlPostgres, NullsLongTextAndBytes)
{
    SqlTestEnv::Pg pg;
    VANTRO_REQUIRE_PG(pg);
    SqlTestEnv::Session s(SqlTestEnv::PgConnectionString(pg));
    // The NULLs are cast so that each column has a definite type. The text is 120,000 characters
    // long, and the 60,000 hex digits decode to 30,000 bytes of 0xab.
    const auto rows = s.Query(QStringLiteral(
        "SELECT NULL::integer, NULL::text, NULL::timestamp, NULL::double precision, NULL::bytea,"
        " repeat('xé', 60000) AS big, decode(repeat('ab', 30000), 'hex') AS blob"));
    ASSERT_EQ(rows.size(), 1u);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(rows[0][size_t(c)].kind, VantrosqlCell::Null) << c;
    QString big;
    for (int k = 0; k < 60000; ++k)
        big += QStringLiteral("xé");
    EXPECT_EQ(rows[0][5].text, big);
    EXPECT_EQ(rows[0][6].bytes, QByteArray(30000, char(0xab)));
}

TEST(VantrosqlPostgres, BadLoginCarriesDiagnosticsButNoPassword)
{
    SqlTestEnv::Pg pg;
    VANTRO_REQUIRE_PG(pg);
    // A random password cannot turn up in the message by chance, so finding it there would mean
    // that it leaked.
    const QString wrong = QStringLiteral("WrongPass-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    SafeSQLHANDLE env, dbc;
    const auto ev = CaptureEvent([&] {
        Vantrosql_Connect(env, dbc, SqlTestEnv::PgConnectionString(pg, pg.user, wrong), QString(), QString(), QString(),
                          QStringLiteral("T::Connect"), QStringLiteral("connect failed"));
    });
    ASSERT_TRUE(ev.has_value());
    EXPECT_TRUE(ev->GetMessage().contains(QLatin1String("password authentication failed"))) << ev->Text().toStdString();
    EXPECT_FALSE(ev->Text().contains(wrong));
    // An SQLSTATE is five characters long; the event carries it as a parameter of its own besides
    // the message text.
    EXPECT_EQ(ev->GetFParam(QStringLiteral("SQLState")).toString().size(), 5);
    EXPECT_EQ(env.Get(), nullptr);
    EXPECT_EQ(dbc.Get(), nullptr);
}

TEST(VantrosqlPostgres, PasswordsWithSeparatorsLogInAndCannotInject)
{
    SqlTestEnv::Pg pg;
    VANTRO_REQUIRE_PG(pg);
    SqlTestEnv::Session admin(SqlTestEnv::PgConnectionString(pg));
    // The same password as in the CREATE ROLE statement below, trailing blank included. In the
    // connection string it becomes {a}}b;c=d{e}}}}f }, and the login succeeds only if the driver
    // reads back every character.
    const QString tricky = QStringLiteral("a}b;c=d{e}}f ");
    // A run that stopped early may have left the role behind, and CREATE ROLE would then fail.
    admin.Exec(QStringLiteral("DROP ROLE IF EXISTS vantro_tricky"));
    admin.Exec(QStringLiteral("CREATE ROLE vantro_tricky LOGIN PASSWORD 'a}b;c=d{e}}f '"));
    {
        SqlTestEnv::Session s(SqlTestEnv::PgConnectionString(pg, QStringLiteral("vantro_tricky"), tricky));
        const auto rows = s.Query(QStringLiteral("SELECT current_user::text"));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].text, QStringLiteral("vantro_tricky"));
    }
    // A password that tries to name another user and the real password stays one
    // (wrong) password for the user it was given with.
    const QString inject = QStringLiteral("x;UID=%1;PWD=%2").arg(pg.user, pg.password);
    SafeSQLHANDLE env, dbc;
    const auto ev = CaptureEvent([&] {
        Vantrosql_Connect(env, dbc, SqlTestEnv::PgConnectionString(pg, QStringLiteral("vantro_tricky"), inject),
                          QString(), QString(), QString(), QStringLiteral("T::Connect"), QStringLiteral("connect failed"));
    });
    ASSERT_TRUE(ev.has_value());
    // The server names the user it refused, which shows that the UID inside the password did not
    // replace the real one.
    EXPECT_TRUE(ev->GetMessage().contains(QLatin1String("vantro_tricky"))) << ev->Text().toStdString();
    EXPECT_FALSE(ev->Text().contains(pg.password));
    admin.Exec(QStringLiteral("DROP ROLE vantro_tricky"));
}

TEST(VantrosqlPostgres, ConnectsByDataSourceName)
{
    SqlTestEnv::Pg pg;
    VANTRO_REQUIRE_PG(pg);
    if (qEnvironmentVariable("ODBCSYSINI").isEmpty())
        GTEST_SKIP() << "no test odbc.ini (ODBCSYSINI unset)";
    SafeSQLHANDLE env, dbc;
    // With an empty connection string the data source name, user and password are used instead. An
    // event is not caught here, so one fails the test.
    Vantrosql_Connect(env, dbc, QString(), QStringLiteral("VantroPG"), pg.user, pg.password, QStringLiteral("T::Connect"),
                      QStringLiteral("connect failed"));
    ASSERT_NE(dbc.Get(), nullptr);
    // ODBC requires a connection to be closed before its handle can be freed.
    EXPECT_EQ(SQLDisconnect(dbc.Get()), SQL_SUCCESS);
}

TEST(VantrosqlPostgres, BindsParametersOfEachKind)
{
    SqlTestEnv::Pg pg;
    VANTRO_REQUIRE_PG(pg);
    SqlTestEnv::Session s(SqlTestEnv::PgConnectionString(pg));
    std::vector<VantrosqlCell> params(5);
    params[0].kind = VantrosqlCell::Int32;
    params[0].i = 41;
    params[1].kind = VantrosqlCell::Int64;
    params[1].i = 9007199254740993LL;
    params[2].kind = VantrosqlCell::Double;
    params[2].d = 0.1;
    params[3].kind = VantrosqlCell::Text;
    params[3].text = QStringLiteral("it's; -- €");
    params[4].kind = VantrosqlCell::Null;
    // Declared after the session, so the statement is freed before the connection it belongs to.
    SafeSQLHANDLE stmt(SQL_HANDLE_STMT, nullptr);
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, s.Dbc(), stmt), SQL_SUCCESS);
    // The casts give the server a type for each placeholder, and the + 1 shows that the first
    // value arrives as a number: 41 gives 42.
    const QString sql = QStringLiteral("SELECT ?::integer + 1, ?::bigint, ?::double precision, ?::text, ?::text IS NULL");
    std::vector<SQLLEN> ind;
    ASSERT_EQ(SQLPrepareW(stmt.Get(), reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(reinterpret_cast<const char16_t*>(sql.utf16()))), SQL_NTS),
              SQL_SUCCESS);
    // ODBC reads bound values only when the statement is executed, so params and ind must stay
    // alive and must not be resized before SQLExecute.
    Vantrosql_BindParameters(stmt.Get(), params, ind, QStringLiteral("T"));
    const SQLRETURN rc = SQLExecute(stmt.Get());
    ASSERT_TRUE(rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO);
    const auto cols = Vantrosql_DescribeColumns(stmt.Get(), QStringLiteral("T"), QStringLiteral("cols"));
    ASSERT_EQ(SQLFetch(stmt.Get()), SQL_SUCCESS);
    std::vector<VantrosqlCell> out(cols.size());
    // ODBC numbers columns from 1, so index c is column c + 1. Reading them in ascending order
    // matters because many drivers cannot go back to an earlier column.
    for (size_t c = 0; c < cols.size(); ++c)
        Vantrosql_GetCell(stmt.Get(), SQLUSMALLINT(c + 1), cols[c], out[c], QStringLiteral("T"));
    EXPECT_EQ(out[0].i, 42);
    EXPECT_EQ(out[1].i, 9007199254740993LL);
    EXPECT_EQ(out[2].d, 0.1);
    // The quote, semicolon and comment dashes come back unchanged because the text travels as a
    // parameter and is not parsed as SQL.
    EXPECT_EQ(out[3].text, QStringLiteral("it's; -- €"));
    EXPECT_TRUE(out[4].kind == VantrosqlCell::Bool ? out[4].i == 1 : out[4].text == QLatin1String("1"));
}
