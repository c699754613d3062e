#pragma once

// A thin owner of libpq's connection and result: statements with text
// parameters, failures as exceptions that say whether the connection is gone.

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace coilix::scores {

// A failed statement or connection. connection_lost: the server went away
// (restart, network), which the caller answers with "try again later".
class PgError : public std::runtime_error {
  public:
    PgError(const std::string& message, std::string sqlstate, bool connection_lost)
        : std::runtime_error(message),
          sqlstate_(std::move(sqlstate)),
          connection_lost_(connection_lost) {}
    const std::string& sqlstate() const { return sqlstate_; }
    bool connection_lost() const { return connection_lost_; }

  private:
    std::string sqlstate_{};
    bool connection_lost_{false};
};

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};

class PgResult {
  public:
    explicit PgResult(PGresult* result) : result_(result) {}

    bool ok() const;
    std::string sqlstate() const;
    int rows() const { return PQntuples(result_.get()); }
    bool is_null(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }
    std::string_view text(int row, int column) const;
    std::int64_t integer(int row, int column) const;

  private:
    std::unique_ptr<PGresult, ResultDeleter> result_;
};

using PgParams = std::vector<std::optional<std::string>>;

class PgConnection {
  public:
    // Throws PgError (connection_lost) when the server cannot be reached.
    explicit PgConnection(const std::string& conninfo);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs one statement; throws PgError when it fails.
    PgResult exec(const std::string& sql, const PgParams& params = {});
    // Several statements without parameters (a schema file).
    void exec_script(const std::string& sql);

    // Broken: the connection is not to be used again (the pool drops it).
    bool broken() const { return PQstatus(conn_) != CONNECTION_OK || lost_; }
    int socket() const { return PQsocket(conn_); }

    // The payloads of the notifications that have arrived, after reading
    // what the socket holds.
    std::vector<std::string> take_notifications();

  private:
    PGconn* conn_{nullptr};
    bool lost_{false};  // a statement failed as if the server were gone
};

// BEGIN ... COMMIT, rolled back unless committed (also when the connection
// is gone: then nothing is sent).
class PgTransaction {
  public:
    explicit PgTransaction(PgConnection& connection);
    ~PgTransaction();
    PgTransaction(const PgTransaction&) = delete;
    PgTransaction& operator=(const PgTransaction&) = delete;
    void commit();

  private:
    PgConnection& connection_;
    bool open_{true};
};

}  // namespace coilix::scores
