#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pg.h"

namespace coilix::scores {

// A few connections shared by the server's threads. A connection found
// broken is dropped and a new one made on the next borrow, so the pool
// heals by itself when the database comes back.
class PgPool {
  public:
    PgPool(std::string conninfo, int size, std::chrono::milliseconds wait)
        : conninfo_(std::move(conninfo)), size_(size), wait_(wait) {}

    class Lease {
      public:
        Lease(PgPool& pool, std::unique_ptr<PgConnection> connection)
            : pool_(pool), connection_(std::move(connection)) {}
        ~Lease() { pool_.give_back(std::move(connection_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        PgConnection& operator*() const { return *connection_; }
        PgConnection* operator->() const { return connection_.get(); }

      private:
        PgPool& pool_;
        std::unique_ptr<PgConnection> connection_;
    };

    // Throws PgError (connection_lost) when no connection is free within the
    // wait or the database cannot be reached.
    Lease borrow();

  private:
    void give_back(std::unique_ptr<PgConnection> connection);

    std::string conninfo_;
    int size_{1};
    std::chrono::milliseconds wait_{0};
    std::mutex mutex_{};
    std::condition_variable freed_{};
    std::vector<std::unique_ptr<PgConnection>> idle_{};
    int lent_{0};
};

}  // namespace coilix::scores
