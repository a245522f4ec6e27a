#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace yipp {

// One dog per user: a lock beside the settings file, released when this goes away (or found
// stale when the holder died). It sits with the files that two dogs would both write, so it
// holds whatever runtime folder each was started with; the user id in its name keeps two users
// apart should they share a folder.
class SingleInstance {
public:
    // None when another instance already holds the lock. A lock that cannot be made at all (a
    // read-only folder) does not keep the app from running.
    static std::unique_ptr<SingleInstance> claim(const QString& lockPath = defaultLockPath());
    static QString defaultLockPath();

    explicit SingleInstance(const QString& lockPath) : lock_(lockPath) {}

private:
    QLockFile lock_;
};

}  // namespace yipp
