// SPDX-License-Identifier: MIT
#pragma once

// What each lock guards, said so that clang checks it (-Wthread-safety, on in clang
// builds): a member GUARDED_BY a mutex is touched only with the mutex held, a function
// that REQUIRES it is called only so. Other compilers see nothing. The standard
// library's mutexes carry no such attributes; platform/mutex.h has ones that do.
#if defined(__clang__)
#define TAMZO_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define TAMZO_THREAD_ANNOTATION(x)
#endif

#define TAMZO_CAPABILITY(x) TAMZO_THREAD_ANNOTATION(capability(x))
#define TAMZO_SCOPED_CAPABILITY TAMZO_THREAD_ANNOTATION(scoped_lockable)
#define TAMZO_GUARDED_BY(x) TAMZO_THREAD_ANNOTATION(guarded_by(x))
#define TAMZO_PT_GUARDED_BY(x) TAMZO_THREAD_ANNOTATION(pt_guarded_by(x))
#define TAMZO_REQUIRES(...) TAMZO_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define TAMZO_REQUIRES_SHARED(...) TAMZO_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
#define TAMZO_ACQUIRE(...) TAMZO_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define TAMZO_ACQUIRE_SHARED(...) TAMZO_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
#define TAMZO_RELEASE(...) TAMZO_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TAMZO_RELEASE_SHARED(...) TAMZO_THREAD_ANNOTATION(release_shared_capability(__VA_ARGS__))
#define TAMZO_EXCLUDES(...) TAMZO_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
