// What a barge's rows may hold and the office must keep apart: a number that comes back after a
// delete, values at the edges of what SQLite holds, databases that are not the fleet's, connection
// strings with passwords or bad values, and the dates of the office's list.
#include <regex>

#include "fleet/conninfo.h"
#include "fleet_support.h"

namespace ijken::fleet {
namespace {

// Survey 1's row again under another number and ship, through a table of the test's own.
void copy_survey(Barge& barge, int survey_id, int ship, const std::string& cargo) {
    barge.sql("CREATE TABLE Kopie AS SELECT * FROM IJkOpnames WHERE Opnameid = 1");
    barge.sql("UPDATE Kopie SET Opnameid = " + std::to_string(survey_id) + ", Schipid = " +
              std::to_string(ship) + ", Lading = '" + cargo + "', InvoerDatum = datetime('now')");
    barge.sql("INSERT INTO IJkOpnames SELECT * FROM Kopie");
    barge.sql("DROP TABLE Kopie");
}

TEST(FleetRows, ANumberThatComesBackNamesAnotherShipOrSurveyAndTheOldOneStays) {
    const std::string db = fresh_database();
    Barge barge;
    barge.sql("UPDATE Schiptable SET Name = 'Oude Schip', Min_inzinking = 51, Max_inzinking = 251 WHERE SchipID = 5");
    barge.sql("INSERT INTO IJKtable SELECT 5, Inzinking, Tonnage FROM IJKtable WHERE SchipID = 1");
    copy_survey(barge, 4, 5, "Oud");
    ASSERT_EQ(barge.push(conninfo(db)).status, 0);
    ASSERT_EQ(barge.report("--ship 5 --survey 4", "old.pdf").status, 0);
    // Ship 5 deleted with its survey and table, and a new ship 5 made before the next push.
    for (const char* table : {"IJkOpnames", "IJKtable", "Schiptable"})
        barge.sql(std::string("DELETE FROM ") + table + " WHERE SchipID = 5");
    barge.sql("INSERT INTO Schiptable (SchipID, Name, Meetbrief_NR, Aantal_ijken, Max_inzinking, Min_inzinking, taal,"
              " Selected) VALUES (5, 'Nieuw Schip', 'XY999', 3, 251, 51, 1, 0)");
    barge.sql("INSERT INTO IJKtable SELECT 5, Inzinking, Tonnage * 0.9 FROM IJKtable WHERE SchipID = 1");
    const auto pushed = [&](const std::string& counts) {
        const Outcome o = barge.push(conninfo(db));
        EXPECT_NE(o.out.find(counts), std::string::npos) << o.out << o.err;
    };
    pushed("(0 surveys new or changed, 1 marked deleted,");
    const auto office_pdf = [&](const std::string& name) {
        const Outcome r = barge.office_report(db, name, "o.pdf");
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        return barge.pdf("o.pdf");
    };
    EXPECT_EQ(office_pdf("4"), barge.pdf("old.pdf"));

    // Number 4 again, on the new ship 5: another survey; the deleted one keeps its name ~1.
    copy_survey(barge, 4, 5, "Nieuw");
    pushed("(1 survey new or changed, 0 marked deleted");
    // And again between two pushes, on another ship: the one in the office is marked deleted.
    ASSERT_EQ(barge.report("--ship 5 --survey 4", "new.pdf").status, 0);
    barge.sql("DELETE FROM IJkOpnames WHERE Opnameid = 4");
    copy_survey(barge, 4, 1, "Derde");
    pushed("(1 survey new or changed, 1 marked deleted");
    EXPECT_EQ(rows(db, "SELECT generation, schipid, lading, deleted_at IS NULL FROM ijken.surveys"
                       " WHERE opnameid = 4 ORDER BY generation"),
              (std::vector<std::string>{"1|5|Oud|f", "2|5|Nieuw|f", "3|1|Derde|t"}));
    ASSERT_EQ(barge.report("--ship 1 --survey 4", "now.pdf").status, 0);
    for (const auto& [name, file] : {std::pair{"4~1", "old.pdf"}, {"4~2", "new.pdf"}, {"4", "now.pdf"}}) {
        EXPECT_EQ(office_pdf(name), barge.pdf(file)) << name;
    }
    EXPECT_EQ(barge.office_report(db, "4~4", "x.pdf").status, 1);
    // The list with the deleted surveys names each as office report takes it.
    ASSERT_EQ(barge.run("office surveys --deleted --from '" + conninfo(db) + "' --output all.csv").status, 0);
    const std::string all = read_file(barge.dir.path() / "all.csv");
    for (const char* name : {",5,4~1,Oude Schip,", ",5,4~2,Nieuw Schip,", ",1,4,Dummy 1,"}) {
        EXPECT_NE(all.find(barge.installation() + name), std::string::npos) << name << "\n" << all;
    }
}

TEST(FleetRows, EveryValueSQLiteHoldsGoesToTheOfficeOrNamesItsRow) {
    const std::string db = fresh_database();
    Barge barge;
    barge.sql("UPDATE IJkOpnames SET Lading = 'Ma' || char(0) || 'is' WHERE Opnameid = 1");
    barge.sql("UPDATE IJkOpnames SET Opnameid = 3000000000 WHERE Opnameid = 3");
    barge.sql("UPDATE Schiptable SET Aantal_ijken = 5000000000 WHERE SchipID = 4");
    const Outcome o = barge.push(conninfo(db));
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(rows(db, "SELECT opnameid, lading FROM ijken.surveys ORDER BY 1"),
              (std::vector<std::string>{"1|Ma", "2|", "3000000000|"}));
    EXPECT_EQ(rows(db, "SELECT aantal_ijken FROM ijken.ships WHERE schipid = 4"), std::vector<std::string>{"5000000000"});
    // The office's list holds what the barge's export shows, the report is written.
    ASSERT_EQ(barge.run("export --db '" + barge.dir.db_path() + "' --ship 1 --output b.csv").status, 0);
    ASSERT_EQ(barge.run("office surveys --from '" + conninfo(db) + "' --output o.csv").status, 0);
    const std::string office = std::regex_replace(read_file(barge.dir.path() / "o.csv"),
                                                  std::regex("(^|\n)(\xEF\xBB\xBF)?[^,\n]*,[^,\n]*,"), "$1$2");
    EXPECT_EQ(office, read_file(barge.dir.path() / "b.csv"));
    EXPECT_EQ(barge.office_report(db, "3000000000", "r.pdf").status, 0);

    // A value no office column can take refuses the push in one line naming its row.
    const std::pair<std::string, std::string> cases[] = {
        {"UPDATE IJkOpnames SET ZoutCorrectie = 'abc' WHERE Opnameid = 2",
         "ijken push: survey 2 of ship 1 (Dummy 1) holds \"abc\" in ZoutCorrectie, which the office cannot take"},
        {"UPDATE Schiptable SET taal = 'x' WHERE SchipID = 2",
         "ijken push: ship 2 (Dummy 2) holds \"x\" in taal, which the office cannot take"},
    };
    const std::string before = central_state(db);
    for (const auto& [statement, message] : cases) {
        Barge odd;
        odd.sql(statement);
        const Outcome refused = odd.push(conninfo(db));
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err.rfind(message, 0), 0u) << refused.err;
        EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    }
    EXPECT_EQ(central_state(db), before);
}

TEST(FleetRows, ADatabaseThatIsNotTheFleetsIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        std::string setup, message;
    };
    const Case cases[] = {
        {"CREATE TABLE ijken.schema_version (version integer); INSERT INTO ijken.schema_version VALUES (2)",
         "the office database's schema \"ijken\" is not this program's fleet tables (ijken.schema_version.created_at"},
        {"CREATE TABLE ijken.schema_version (version integer, created_at timestamptz);"
         " INSERT INTO ijken.schema_version VALUES (2); CREATE TABLE ijken.installations (x integer)",
         "the office database's schema \"ijken\" is not this program's fleet tables (ijken.installations.installation"},
        {"CREATE TABLE ijken.schema_version (version integer); INSERT INTO ijken.schema_version VALUES (1)",
         "the office database's schema \"ijken\" is not this program's fleet tables (ijken.schema_version.created_at"},
        {"CREATE TABLE ijken.schema_version (version text); INSERT INTO ijken.schema_version VALUES ('abc')",
         "the office database's fleet tables have an unknown version (abc)"},
        {"CREATE TABLE ijken.schema_version (version numeric);"
         " INSERT INTO ijken.schema_version VALUES (99999999999999999999)",
         "the office database's fleet tables have an unknown version (99999999999999999999)"},
    };
    for (const Case& c : cases) {
        const std::string db = fresh_database();
        rows(db, "CREATE SCHEMA ijken; " + c.setup);
        Barge barge;
        const std::string before = read_file(barge.dir.db_path());
        for (const std::string& command : {"push --db '" + barge.dir.db_path() + "' --to", std::string("office init --to")}) {
            const Outcome o = barge.run(command + " '" + conninfo(db) + "'");
            EXPECT_EQ(o.status, 1) << command;
            EXPECT_NE(o.err.find(": " + c.message), std::string::npos) << c.setup << "\n" << o.err;
            EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        }
        EXPECT_EQ(read_file(barge.dir.db_path()), before);
        EXPECT_EQ(rows(db, "SELECT count(*) FROM pg_tables WHERE schemaname = 'ijken'").size(), 1u);
    }
}

TEST(FleetRows, MalformedConnectionsExitWithTwoAndNoMessageHoldsAPassword) {
    struct Case {
        std::string to;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"postgresql://u:S3cretPW@[::1/fleet", 2, "invalid connection string: "},
        {"postgresql://u:S3cretPW%zz@localhost/fleet", 2, "invalid connection string: "},
        {"postgresql://u@localhost/fleet?password=S3cretPW&sslmode=sometimes", 2, "invalid connection string: sslmode"},
        {"port=abc", 2, "invalid connection string: port \"abc\" is not a port number"},
        {"host=/tmp port=99999", 2, "invalid connection string: port \"99999\" is not a port number"},
        {"sslmode=sometimes", 2, "invalid connection string: sslmode \"sometimes\" is not one of"},
        {"connect_timeout=x password=S3cretPW", 2, "invalid connection string: connect_timeout \"x\""},
        {"host=/nonexistent dbname=x password='S3cretPW'", 1, "cannot connect to the office database: "},
    };
    for (const Case& c : cases) {
        Barge barge;
        const Outcome o = barge.push(c.to);
        EXPECT_EQ(o.status, c.status) << c.to << ": " << o.err;
        EXPECT_EQ(o.err.rfind("ijken push: " + c.message, 0), 0u) << o.err;
        EXPECT_EQ(o.err.find("S3cret"), std::string::npos) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    }
}

TEST(FleetConninfo, PasswordsAreFoundAndMasked) {
    struct Case {
        std::string conninfo, message, masked;
        bool password;
    };
    const Case cases[] = {
        {"postgresql://u:S3cretPW@[::1/fleet", "invalid IPv6 host address in URI: \"postgresql://u:S3cretPW@[::1/fleet\"",
         "invalid IPv6 host address in URI: \"postgresql://u:***@[::1/fleet\"", true},
        {"postgresql://u:S3cret%41W@h/db", "password for S3cretAW or S3cret%41W", "password for *** or ***", true},
        {"host=h password='a b\\'c' user=u", "saw a b\\'c and password=xyz", "saw *** and password=***", true},
        {"host=h user=u", "connection to server at h failed", "connection to server at h failed", false},
        {"postgresql://u@h/db?password=pw9&x=1", "pw9 in postgresql://u:pw9@h", "*** in postgresql://u:***@h", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mask_passwords(c.message, c.conninfo), c.masked) << c.conninfo;
        EXPECT_EQ(holds_password(c.conninfo), c.password) << c.conninfo;
    }
}

TEST(FleetRows, TheListsDatesAreDaysWithBothEndsIncluded) {
    const std::string db = fresh_database();
    Barge barge;
    barge.sql("UPDATE IJkOpnames SET InvoerDatum = CASE Opnameid WHEN 1 THEN '2024-03-05 23:59:59'"
              " WHEN 2 THEN '9999-12-31 12:00:00' ELSE '2024-03-06 00:00:00' END");
    ASSERT_EQ(barge.push(conninfo(db)).status, 0);
    struct Case {
        std::string since, until, ids;
    };
    const Case cases[] = {
        {"", "9999-12-31", "1 3 2"},         {"", "9999-12-30", "1 3"},
        {"2024-03-05", "2024-03-05", "1"},   {"2024-03-06", "2024-03-06", "3"},
        {"9999-12-31", "9999-12-31", "2"},   {"2024-03-07", "9999-12-30", ""},
        {"0001-01-01", "", "1 3 2"},
    };
    for (const Case& c : cases) {
        std::string args = "office surveys --from '" + conninfo(db) + "' --output o.csv";
        if (!c.since.empty()) args += " --since " + c.since;
        if (!c.until.empty()) args += " --until " + c.until;
        const Outcome o = barge.run(args);
        ASSERT_EQ(o.status, 0) << o.err;
        // The third field of every line after the heading.
        const std::string csv = read_file(barge.dir.path() / "o.csv");
        const std::regex third("\n[^,\n]*,[^,\n]*,([^,\n]*)");
        std::string ids;
        for (std::sregex_iterator m(csv.begin(), csv.end(), third), end; m != end; ++m)
            ids += (ids.empty() ? "" : " ") + (*m)[1].str();
        EXPECT_EQ(ids, c.ids) << c.since << ".." << c.until;
    }
}

}  // namespace
}  // namespace ijken::fleet

namespace ijken::fleet {
namespace {

// Version 2 of the tables, made from version 3 the way it was: installations bound to their role by
// its name, no office's names.
const std::string kBackToVersion2 = [] {
    std::string s = "DROP VIEW ijken.barges; DROP TRIGGER installations_guard ON ijken.installations;"
                    " DROP FUNCTION ijken.installations_guard(); DROP POLICY own_installation ON ijken.installations;"
                    " CREATE POLICY own_installation ON ijken.installations USING (role_name = current_user)"
                    " WITH CHECK (role_name = current_user);";
    for (const char* t : {"ships", "ship_versions", "gauge_rows", "surveys", "survey_versions"}) {
        s += std::string(" DROP POLICY own_rows ON ijken.") + t + "; CREATE POLICY own_rows ON ijken." + t +
             " USING (installation IN (SELECT i.installation FROM ijken.installations i WHERE i.role_name ="
             " current_user));";
    }
    return s + " ALTER TABLE ijken.installations DROP COLUMN role_oid, DROP COLUMN office_name;"
               " UPDATE ijken.schema_version SET version = 2;";
}();

// Version 1 of the tables, made from version 2 the way it was: no ship periods, no generations,
// no last instant, no check on periods.
const std::string kBackToVersion1 = kBackToVersion2 +
    "DROP TABLE ijken.ship_versions; ALTER TABLE ijken.installations DROP COLUMN last_push;"
    " ALTER TABLE ijken.surveys DROP CONSTRAINT surveys_pkey; DROP INDEX ijken.surveys_live;"
    " ALTER TABLE ijken.surveys DROP COLUMN generation; ALTER TABLE ijken.surveys ADD PRIMARY KEY (installation, opnameid);"
    " ALTER TABLE ijken.survey_versions DROP COLUMN generation;"
    " CREATE INDEX survey_versions_by_survey ON ijken.survey_versions (installation, opnameid);"
    " ALTER TABLE ijken.gauge_rows DROP CONSTRAINT gauge_rows_check; UPDATE ijken.schema_version SET version = 1";

TEST(FleetRows, TheOfficeBringsVersion1UpToDateAndABargeGoesOn) {
    const std::string db = fresh_database();
    Barge barge;
    ASSERT_EQ(barge.push(conninfo(db)).status, 0);
    barge.sql("UPDATE IJkOpnames SET Lading = 'Gerst' WHERE Opnameid = 2");
    ASSERT_EQ(barge.push(conninfo(db)).status, 0);
    rows(db, kBackToVersion1);
    const std::string before = read_file(barge.dir.db_path());
    const Outcome refused = barge.push(conninfo(db));
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "ijken push: the office database has version 1 of the fleet tables, older than this"
                           " program's (" + std::to_string(kSchemaVersion) + "); the office's administrator brings them up to date with ijken office init\n");
    EXPECT_EQ(read_file(barge.dir.db_path()), before);

    const Outcome init = barge.run("office init --to '" + conninfo(db) + "'");
    EXPECT_EQ(init.out, "ijken office init: the fleet tables were brought up to date\n") << init.err;
    EXPECT_EQ(rows(db, "SELECT max(version) FROM ijken.schema_version"),
              std::vector<std::string>{std::to_string(kSchemaVersion)});
    EXPECT_EQ(rows(db, "SELECT count(*), min(valid_from) FROM ijken.ship_versions"),
              std::vector<std::string>{"5|-infinity"});
    const Outcome same = barge.push(conninfo(db));
    EXPECT_NE(same.out.find("(0 surveys new or changed, 0 marked deleted, 0 gauge tables"), std::string::npos)
        << same.out << same.err;
    barge.sql("UPDATE IJkOpnames SET Lading = 'Haver' WHERE Opnameid = 2");
    ASSERT_EQ(barge.push(conninfo(db)).status, 0);
    EXPECT_EQ(rows(db, "SELECT lading, generation FROM ijken.survey_versions ORDER BY replaced_at"),
              (std::vector<std::string>{"|1", "Gerst|1"}));
    ASSERT_EQ(barge.report("--survey 2", "b.pdf").status, 0);
    ASSERT_EQ(barge.office_report(db, "2", "o.pdf").status, 0);
    EXPECT_EQ(barge.pdf("o.pdf"), barge.pdf("b.pdf"));
}

}  // namespace
}  // namespace ijken::fleet
