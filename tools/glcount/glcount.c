/*
 * Live GL object counts of a running program, for the soak: loaded with LD_PRELOAD, it counts the
 * programs, shaders, display lists, textures, buffers, framebuffers and renderbuffers the program
 * creates and has not deleted, and on SIGUSR1 appends one line with the counts to the file named by
 * TESSALOOM_GLCOUNT_FILE:
 *
 *   programs 7 shaders 55 lists 11 textures 5 buffers 0 framebuffers 2 renderbuffers 2
 *
 * Counts that stay the same at the same settings say the program gives back every object it makes;
 * memory that still grows then grows inside the driver.
 *
 * GL 1.1 entry points (lists, textures) are replaced by name; later ones are reached through
 * glXGetProcAddress, which hands back a counting wrapper around the driver's function. Names are
 * tracked one bit each, so deleting a name twice, or deleting 0 or a name never made, counts nothing.
 */
#define _GNU_SOURCE
#include <GL/gl.h>
#include <GL/glx.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum Kind { PROGRAMS, SHADERS, LISTS, TEXTURES, BUFFERS, FRAMEBUFFERS, RENDERBUFFERS, KINDS };
static const char* const KIND_NAMES[KINDS] = {"programs", "shaders", "lists", "textures",
                                              "buffers", "framebuffers", "renderbuffers"};

/* Names past this are counted on creation only; GL names are small integers handed out in order. */
#define TRACKED_NAMES (1u << 20)
static unsigned char live[KINDS][TRACKED_NAMES / 8];
static volatile long counts[KINDS];

static void made(enum Kind kind, GLuint name)
{
    if (name == 0)
        return;
    if (name >= TRACKED_NAMES)
    {
        ++counts[kind];
        return;
    }
    unsigned char* byte = &live[kind][name / 8];
    const unsigned char bit = (unsigned char)(1u << (name % 8));
    if (!(*byte & bit))
    {
        *byte |= bit;
        ++counts[kind];
    }
}

static void deleted(enum Kind kind, GLuint name)
{
    if (name == 0 || name >= TRACKED_NAMES)
        return;
    unsigned char* byte = &live[kind][name / 8];
    const unsigned char bit = (unsigned char)(1u << (name % 8));
    if (*byte & bit)
    {
        *byte &= (unsigned char)~bit;
        --counts[kind];
    }
}

static void* next(const char* name)
{
    return dlsym(RTLD_NEXT, name);
}

/* GL 1.1: exported by libGL and called directly. */
GLuint glGenLists(GLsizei range)
{
    static GLuint (*real)(GLsizei);
    if (!real)
        real = (GLuint(*)(GLsizei))next("glGenLists");
    const GLuint first = real(range);
    for (GLsizei i = 0; first != 0 && i < range; ++i)
        made(LISTS, first + (GLuint)i);
    return first;
}

void glDeleteLists(GLuint list, GLsizei range)
{
    static void (*real)(GLuint, GLsizei);
    if (!real)
        real = (void (*)(GLuint, GLsizei))next("glDeleteLists");
    for (GLsizei i = 0; i < range; ++i)
        deleted(LISTS, list + (GLuint)i);
    real(list, range);
}

void glGenTextures(GLsizei n, GLuint* names)
{
    static void (*real)(GLsizei, GLuint*);
    if (!real)
        real = (void (*)(GLsizei, GLuint*))next("glGenTextures");
    real(n, names);
    for (GLsizei i = 0; i < n; ++i)
        made(TEXTURES, names[i]);
}

void glDeleteTextures(GLsizei n, const GLuint* names)
{
    static void (*real)(GLsizei, const GLuint*);
    if (!real)
        real = (void (*)(GLsizei, const GLuint*))next("glDeleteTextures");
    for (GLsizei i = 0; i < n; ++i)
        deleted(TEXTURES, names[i]);
    real(n, names);
}

/* Later entry points: the driver's functions, wrapped. */
typedef void (*Function)(void);

static GLuint (*realCreateProgram)(void);
static void (*realDeleteProgram)(GLuint);
static GLuint (*realCreateShader)(GLenum);
static void (*realDeleteShader)(GLuint);
static void (*realGenBuffers)(GLsizei, GLuint*);
static void (*realDeleteBuffers)(GLsizei, const GLuint*);
static void (*realGenFramebuffers)(GLsizei, GLuint*);
static void (*realDeleteFramebuffers)(GLsizei, const GLuint*);
static void (*realGenRenderbuffers)(GLsizei, GLuint*);
static void (*realDeleteRenderbuffers)(GLsizei, const GLuint*);

static GLuint countedCreateProgram(void)
{
    const GLuint name = realCreateProgram();
    made(PROGRAMS, name);
    return name;
}

static void countedDeleteProgram(GLuint name)
{
    deleted(PROGRAMS, name);
    realDeleteProgram(name);
}

static GLuint countedCreateShader(GLenum type)
{
    const GLuint name = realCreateShader(type);
    made(SHADERS, name);
    return name;
}

static void countedDeleteShader(GLuint name)
{
    deleted(SHADERS, name);
    realDeleteShader(name);
}

#define COUNTED_GEN_DELETE(KIND, GEN, DELETE)                                                         \
    static void counted##GEN(GLsizei n, GLuint* names)                                                 \
    {                                                                                                  \
        real##GEN(n, names);                                                                           \
        for (GLsizei i = 0; i < n; ++i)                                                                \
            made(KIND, names[i]);                                                                      \
    }                                                                                                  \
    static void counted##DELETE(GLsizei n, const GLuint* names)                                        \
    {                                                                                                  \
        for (GLsizei i = 0; i < n; ++i)                                                                \
            deleted(KIND, names[i]);                                                                   \
        real##DELETE(n, names);                                                                        \
    }

COUNTED_GEN_DELETE(BUFFERS, GenBuffers, DeleteBuffers)
COUNTED_GEN_DELETE(FRAMEBUFFERS, GenFramebuffers, DeleteFramebuffers)
COUNTED_GEN_DELETE(RENDERBUFFERS, GenRenderbuffers, DeleteRenderbuffers)

/* The wrapper for a driver function named name (with or without an ARB or EXT suffix), or the
 * function itself when it is not counted. */
static Function wrapped(const char* name, Function real)
{
    static const struct
    {
        const char* base;
        Function* realSlot;
        Function counted;
    } WRAPPERS[] = {
        {"glCreateProgram", (Function*)&realCreateProgram, (Function)countedCreateProgram},
        {"glDeleteProgram", (Function*)&realDeleteProgram, (Function)countedDeleteProgram},
        {"glCreateShader", (Function*)&realCreateShader, (Function)countedCreateShader},
        {"glDeleteShader", (Function*)&realDeleteShader, (Function)countedDeleteShader},
        {"glGenBuffers", (Function*)&realGenBuffers, (Function)countedGenBuffers},
        {"glDeleteBuffers", (Function*)&realDeleteBuffers, (Function)countedDeleteBuffers},
        {"glGenFramebuffers", (Function*)&realGenFramebuffers, (Function)countedGenFramebuffers},
        {"glDeleteFramebuffers", (Function*)&realDeleteFramebuffers, (Function)countedDeleteFramebuffers},
        {"glGenRenderbuffers", (Function*)&realGenRenderbuffers, (Function)countedGenRenderbuffers},
        {"glDeleteRenderbuffers", (Function*)&realDeleteRenderbuffers, (Function)countedDeleteRenderbuffers},
    };
    if (real == NULL)
        return real;
    for (size_t i = 0; i < sizeof WRAPPERS / sizeof WRAPPERS[0]; ++i)
    {
        const size_t length = strlen(WRAPPERS[i].base);
        if (strncmp(name, WRAPPERS[i].base, length) != 0)
            continue;
        const char* suffix = name + length;
        if (strcmp(suffix, "") != 0 && strcmp(suffix, "ARB") != 0 && strcmp(suffix, "EXT") != 0)
            continue;
        /* One driver function per entry point: the first one asked for is the one wrapped. */
        if (*WRAPPERS[i].realSlot == NULL)
            *WRAPPERS[i].realSlot = real;
        return *WRAPPERS[i].realSlot == real ? WRAPPERS[i].counted : real;
    }
    return real;
}

Function glXGetProcAddressARB(const GLubyte* name)
{
    static Function (*real)(const GLubyte*);
    if (!real)
        real = (Function(*)(const GLubyte*))next("glXGetProcAddressARB");
    return wrapped((const char*)name, real(name));
}

Function glXGetProcAddress(const GLubyte* name)
{
    return glXGetProcAddressARB(name);
}

/* The signal handler writes with async-signal-safe calls only. */
static char* appendText(char* at, const char* text)
{
    while (*text)
        *at++ = *text++;
    return at;
}

static char* appendNumber(char* at, long value)
{
    char digits[24];
    int n = 0;
    if (value < 0)
    {
        *at++ = '-';
        value = -value;
    }
    do
    {
        digits[n++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        *at++ = digits[--n];
    return at;
}

static const char* outputPath;

static void writeCounts(int signalNumber)
{
    (void)signalNumber;
    char line[256];
    char* at = line;
    for (int kind = 0; kind < KINDS; ++kind)
    {
        if (kind > 0)
            at = appendText(at, " ");
        at = appendText(at, KIND_NAMES[kind]);
        at = appendText(at, " ");
        at = appendNumber(at, counts[kind]);
    }
    *at++ = '\n';
    const int file = open(outputPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0)
        return;
    ssize_t written = write(file, line, (size_t)(at - line));
    (void)written;
    close(file);
}

__attribute__((constructor)) static void installSignalHandler(void)
{
    outputPath = getenv("TESSALOOM_GLCOUNT_FILE");
    if (outputPath == NULL || outputPath[0] == '\0')
        return;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = writeCounts;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, NULL);
}
