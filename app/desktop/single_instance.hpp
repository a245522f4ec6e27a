#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace yipp {

// One dog per user: a lock in the user's runtime folder, released when this goes away (or
// found stale when the holder died).
class SingleInstance {
public:
    // None when another instance already holds the lock.
    static std::unique_ptr<SingleInstance> claim(const QString& lockPath = defaultLockPath());
    static QString defaultLockPath();

    explicit SingleInstance(const QString& lockPath) : lock_(lockPath) {}

private:
    QLockFile lock_;
};

}  // namespace yipp
