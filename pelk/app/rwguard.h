#pragma once
// Scoped read and write locks on a QReadWriteLock. Qt's lock is compiled
// without ThreadSanitizer, so in a ThreadSanitizer build the guards tell it
// what the lock orders; elsewhere they are plain QReadLocker/QWriteLocker.
#include <QReadWriteLock>

#if defined(__SANITIZE_THREAD__)
extern "C" void AnnotateRWLockAcquired(const char* file, int line, const volatile void* lock, long isWrite);
extern "C" void AnnotateRWLockReleased(const char* file, int line, const volatile void* lock, long isWrite);
#define PELK_RW_ACQUIRED(l, w) AnnotateRWLockAcquired(__FILE__, __LINE__, (l), (w))
#define PELK_RW_RELEASED(l, w) AnnotateRWLockReleased(__FILE__, __LINE__, (l), (w))
#else
#define PELK_RW_ACQUIRED(l, w) ((void)0)
#define PELK_RW_RELEASED(l, w) ((void)0)
#endif

class ReadGuard {
public:
    explicit ReadGuard(QReadWriteLock* lock) : l(lock)
    {
        l->lockForRead();
        PELK_RW_ACQUIRED(l, 0);
    }
    ~ReadGuard()
    {
        PELK_RW_RELEASED(l, 0);
        l->unlock();
    }
    ReadGuard(const ReadGuard&) = delete;
    ReadGuard& operator=(const ReadGuard&) = delete;

private:
    QReadWriteLock* l;
};

class WriteGuard {
public:
    explicit WriteGuard(QReadWriteLock* lock) : l(lock)
    {
        l->lockForWrite();
        PELK_RW_ACQUIRED(l, 1);
    }
    ~WriteGuard()
    {
        PELK_RW_RELEASED(l, 1);
        l->unlock();
    }
    WriteGuard(const WriteGuard&) = delete;
    WriteGuard& operator=(const WriteGuard&) = delete;

private:
    QReadWriteLock* l;
};
