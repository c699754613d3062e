/*
 * Wraps libpq so that a failed statement becomes a PgError and results free themselves. Both ways
 * of running SQL check the result, take its SQLSTATE and ask means_lost whether the server is
 * gone. The answer goes into the exception for the caller and into lost_, which broken() reports
 * from then on. PgTransaction relies on that to decide whether a ROLLBACK is worth sending.
 */
#include "pg.h"

#include <charconv>

namespace coilix::scores {

namespace {

// libpq ends its messages with a line break, which is cut off here so the text can stand inside a
// longer one.
std::string message_of(PGconn* conn) {
    std::string message = PQerrorMessage(conn);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    return message.empty() ? "the database did not answer" : message;
}

// Whether a failed statement means the server is gone or going: a failure
// that libpq itself reports (no SQLSTATE: the socket closed under it), a
// connection exception, or the server shutting down or starting up.
bool means_lost(PGconn* conn, const std::string& sqlstate) {
    // The search from position 0 tests the prefix only: 08006 matches, 42P08 does not.
    return PQstatus(conn) != CONNECTION_OK || sqlstate.empty() || sqlstate.rfind("08", 0) == 0 ||
           sqlstate == "57P01" || sqlstate == "57P02" || sqlstate == "57P03";
}

}  // namespace

// The view points into the result's memory, so it must not outlive this PgResult. An SQL NULL
// reads as empty text; is_null tells the two apart.
std::string_view PgResult::text(int row, int column) const {
    return {PQgetvalue(result_.get(), row, column),
            static_cast<std::size_t>(PQgetlength(result_.get(), row, column))};
}

bool PgResult::ok() const {
    const ExecStatusType status = PQresultStatus(result_.get());
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

std::string PgResult::sqlstate() const {
    const char* state = PQresultErrorField(result_.get(), PG_DIAG_SQLSTATE);
    return state != nullptr ? state : "";
}

// The whole field must be a number: 12 passes, while 12a, 2.0 and an empty or NULL field throw.
std::int64_t PgResult::integer(int row, int column) const {
    const std::string_view value = text(row, column);
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc{} || end != value.data() + value.size()) {
        throw PgError("not a whole number: " + std::string(value), "", false);
    }
    return number;
}

PgConnection::PgConnection(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
    if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
        const std::string message = conn_ == nullptr ? "out of memory" : message_of(conn_);
        // The destructor does not run when the constructor throws, so the handle is freed here,
        // after its message has been copied.
        PQfinish(conn_);
        conn_ = nullptr;
        throw PgError("cannot connect to the database: " + message, "08006", true);
    }
}

PgConnection::~PgConnection() {
    PQfinish(conn_);
}

PgResult PgConnection::exec(const std::string& sql, const PgParams& params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& param : params) {
        // These pointers borrow from params, which outlives the call; an absent value is sent as
        // NULL.
        values.push_back(param ? param->c_str() : nullptr);
    }
    PgResult result(PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                 values.data(), nullptr, nullptr, 0));
    if (!result.ok()) {
        const std::string sqlstate = result.sqlstate();
        // Once set, this stays set: the status can still read as good after the server has
        // announced its shutdown.
        lost_ = lost_ || means_lost(conn_, sqlstate);
        throw PgError(message_of(conn_), sqlstate, means_lost(conn_, sqlstate));
    }
    return result;
}

void PgConnection::exec_script(const std::string& sql) {
    // PQexec takes several statements in one string, stops at the first that fails and returns the
    // last result, so one check covers the script.
    const PgResult result(PQexec(conn_, sql.c_str()));
    if (!result.ok()) {
        const std::string sqlstate = result.sqlstate();
        lost_ = lost_ || means_lost(conn_, sqlstate);
        throw PgError(message_of(conn_), sqlstate, means_lost(conn_, sqlstate));
    }
}

std::vector<std::string> PgConnection::take_notifications() {
    if (PQconsumeInput(conn_) == 0) {
        throw PgError(message_of(conn_), "08006", true);
    }
    std::vector<std::string> payloads;
    // PQnotifies only hands out what PQconsumeInput has read. Each notification is the caller's to
    // free, after its payload is copied.
    while (PGnotify* notify = PQnotifies(conn_)) {
        payloads.emplace_back(notify->extra);
        PQfreemem(notify);
    }
    return payloads;
}

PgTransaction::PgTransaction(PgConnection& connection) : connection_(connection) {
    connection_.exec("BEGIN");
}

PgTransaction::~PgTransaction() {
    if (open_ && !connection_.broken()) {
        try {
            connection_.exec("ROLLBACK");
        } catch (const PgError&) {
            // The connection is gone; the server has rolled back already.
        }
    }
}

void PgTransaction::commit() {
    // Cleared before the COMMIT is sent, so that if it throws, the destructor does not follow it
    // with a ROLLBACK.
    open_ = false;
    connection_.exec("COMMIT");
}

}  // namespace coilix::scores
