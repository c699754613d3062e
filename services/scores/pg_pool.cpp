/*
 * Lends connections under a mutex, reusing an idle one first and opening a new one only when none
 * is idle, so idle and lent together stay within size_.
 */
#include "pg_pool.h"

namespace coilix::scores {

PgPool::Lease PgPool::borrow() {
    std::unique_lock lock(mutex_);
    if (!freed_.wait_for(lock, wait_, [this] { return !idle_.empty() || lent_ < size_; })) {
        throw PgError("every database connection is busy", "53300", true);
    }
    // Counted before the lock is released, so the slot is reserved while the connection is being
    // made.
    ++lent_;
    if (!idle_.empty()) {
        auto connection = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(connection));
    }
    // Connecting can be slow, and other threads must be able to borrow and return meanwhile.
    lock.unlock();
    try {
        return Lease(*this, std::make_unique<PgConnection>(conninfo_));
    } catch (...) {
        // Frees the reserved slot and wakes a waiter, though there is no connection to keep.
        give_back(nullptr);
        throw;
    }
}

void PgPool::give_back(std::unique_ptr<PgConnection> connection) {
    {
        std::lock_guard lock(mutex_);
        --lent_;
        if (connection && !connection->broken()) {
            idle_.push_back(std::move(connection));
        }
    }
    freed_.notify_one();
}

}  // namespace coilix::scores
