/*
 * Brings the schema up to date over one connection of its own: under a lock, each schema file
 * whose version has no row in schema_versions is run and recorded, and the report gains a line for
 * it.
 */
#include "migrate.h"

#include "pg.h"
#include "schema_files.h"

namespace coilix::scores {

namespace {

// Any number for the advisory lock that keeps two migrators apart.
constexpr const char* MIGRATION_LOCK = "7365720311";

}  // namespace

std::string migrate(const std::string& conninfo) {
    PgConnection connection(conninfo);
    // Taken before the versions are read, so a second migrator waits here and then sees the first
    // one's rows. The lock belongs to the session: when a statement throws, closing the connection
    // releases it.
    connection.exec(std::string("SELECT pg_advisory_lock(") + MIGRATION_LOCK + ")");
    connection.exec(
        "CREATE TABLE IF NOT EXISTS schema_versions ("
        " version integer PRIMARY KEY, name text NOT NULL,"
        " applied_at timestamptz NOT NULL DEFAULT now())");
    std::string report;
    for (const SchemaFile& file : schema_files()) {
        const std::string version = std::to_string(file.version);
        if (connection.exec("SELECT 1 FROM schema_versions WHERE version = $1", {version}).rows() >
            0) {
            continue;
        }
        PgTransaction transaction(connection);
        // The script shares the transaction with its version row, so a failed script leaves no row
        // and runs again next time.
        connection.exec_script(std::string(file.sql));
        connection.exec("INSERT INTO schema_versions (version, name) VALUES ($1, $2)",
                        {version, std::string(file.name)});
        transaction.commit();
        report += "applied " + std::string(file.name) + "\n";
    }
    if (report.empty()) {
        report = "the schema is up to date\n";
    }
    connection.exec(std::string("SELECT pg_advisory_unlock(") + MIGRATION_LOCK + ")");
    return report;
}

}  // namespace coilix::scores
