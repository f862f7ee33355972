#pragma once
// Tests that set their own address-space or thread limits can't run in a
// sanitizer build: ASan and TSan reserve terabytes of shadow address space and
// start helper threads of their own, so a limit fitted to a plain process makes
// the runtime itself fail. Such tests start with TL_SKIP_UNDER_SANITIZER(), and
// their ctest entries carry the label "rlimit".

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TL_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TL_UNDER_SANITIZER 1
#endif
#endif
#ifndef TL_UNDER_SANITIZER
#define TL_UNDER_SANITIZER 0
#endif

#define TL_SKIP_UNDER_SANITIZER()                                                                          \
    if (TL_UNDER_SANITIZER)                                                                                \
    GTEST_SKIP() << "sets its own address-space limit, which the sanitizer runtime's shadow memory "       \
                    "cannot live with"
