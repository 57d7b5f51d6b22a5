// Forced into every compile of scripts/check-portable. libc++ built for glibc waits on a
// condition variable with pthread_cond_clockwait, a GNU extension that glibc declares only with
// _GNU_SOURCE, which the strict compile leaves out; libc++ on macOS uses pthread_cond_timedwait
// instead. Declaring it here lets <condition_variable> compile, and the allow-list lists the name
// beside the function it stands for on macOS.
#pragma once

#include <pthread.h>
#include <time.h>

extern "C" int pthread_cond_clockwait(pthread_cond_t*, pthread_mutex_t*, clockid_t,
                                      const struct timespec*);
