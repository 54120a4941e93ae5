// Slim reader/writer locks held for a scope, for code that runs inside
// other programs (the capture provider, the message log's library): no
// path leaves one held, whatever happens inside, and taking one allocates
// nothing and throws nothing.
#pragma once

#include <windows.h>

namespace core {

class ExclusiveLock {
 public:
  explicit ExclusiveLock(SRWLOCK* lock) noexcept : lock_(lock) { AcquireSRWLockExclusive(lock_); }
  ~ExclusiveLock() { ReleaseSRWLockExclusive(lock_); }
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

 private:
  SRWLOCK* lock_;
};

class SharedLock {
 public:
  explicit SharedLock(SRWLOCK* lock) noexcept : lock_(lock) { AcquireSRWLockShared(lock_); }
  ~SharedLock() { ReleaseSRWLockShared(lock_); }
  SharedLock(const SharedLock&) = delete;
  SharedLock& operator=(const SharedLock&) = delete;

 private:
  SRWLOCK* lock_;
};

}  // namespace core
