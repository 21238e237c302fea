/* Forced into every translation unit of the Windows cross-build (see
   cmake/mingw-w64.cmake): the few POSIX calls the tests use to set up their
   environment and scratch folders, over the Windows C runtime's own. */
#ifndef HW_MINGW_W64_COMPAT_H
#define HW_MINGW_W64_COMPAT_H

#include <direct.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

static inline int setenv(const char* name, const char* value, int overwrite) {
    if (name == NULL || *name == '\0' || strchr(name, '=') != NULL) {
        errno = EINVAL;
        return -1;
    }
    if (!overwrite && getenv(name) != NULL) return 0;
    /* An empty value would remove the variable on Windows; there is no way to
       keep it set but empty, so it is removed. */
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

static inline int unsetenv(const char* name) {
    if (name == NULL || *name == '\0' || strchr(name, '=') != NULL) {
        errno = EINVAL;
        return -1;
    }
    return _putenv_s(name, "") == 0 ? 0 : -1;
}

/* Replaces the trailing XXXXXX of tmpl and makes the folder, retrying on a clash. */
static inline char* mkdtemp(char* tmpl) {
    size_t n = tmpl != NULL ? strlen(tmpl) : 0;
    if (n < 6 || strcmp(tmpl + n - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return NULL;
    }
    for (int attempt = 0; attempt < 100; attempt++) {
        memcpy(tmpl + n - 6, "XXXXXX", 6);
        if (_mktemp_s(tmpl, n + 1) != 0) return NULL;
        if (_mkdir(tmpl) == 0) return tmpl;
        if (errno != EEXIST) return NULL;
    }
    return NULL;
}

#endif
