// The thread rules clang checks (-Wthread-safety): which mutex guards a member, which a function needs
// held or must not hold. Other compilers see nothing.
//
//   int32 Count GUARDED_BY(Mutex);
//   void AddUnderLock() REQUIRES(Mutex);
//   void Add() EXCLUDES(Mutex);          // takes it itself
//
// A lambda that reads guarded members under a lock its caller holds says so: [this]() REQUIRES(Mutex) {...}.
#pragma once

#if defined(__clang__)
#define PTL_THREAD_ANNOTATION(Attribute) __attribute__((Attribute))
#else
#define PTL_THREAD_ANNOTATION(Attribute)
#endif

#define CAPABILITY(Name) PTL_THREAD_ANNOTATION(capability(Name))
#define SCOPED_CAPABILITY PTL_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(Capability) PTL_THREAD_ANNOTATION(guarded_by(Capability))
#define REQUIRES(...) PTL_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) PTL_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) PTL_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) PTL_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// After a call, the analysis takes the capability as held: for a lock it cannot follow through a
// reference, with a check at run time that the reference is that lock.
#define ASSERT_CAPABILITY(Capability) PTL_THREAD_ANNOTATION(assert_capability(Capability))
