// Qt's headers come before the X11 one that MediaLibraries.h brings, whose macros
// (None, Bool, ...) would break them.
#include "protocol/Errors.h"

#define TORVIN_MEDIA_LIBRARIES_TABLE
#include "media/MediaLibraries.h"

#include <atomic>
#include <dlfcn.h>
#include <mutex>

namespace {

#define TORVIN_STRINGIFY2(x) #x
#define TORVIN_STRINGIFY(x) TORVIN_STRINGIFY2(x)

// The sonames of the versions the program was built against: an ABI of another major
// version is never opened.
constexpr const char* kAvcodec = "libavcodec.so." TORVIN_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* kAvutil = "libavutil.so." TORVIN_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
constexpr const char* kSdl = "libSDL2-2.0.so.0";
#ifdef TORVIN_HAVE_X11
constexpr const char* kX11 = "libX11.so.6";
#endif

std::atomic<bool> g_opened{false};

void* Open(const char* soname) {
    g_opened = true;
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw MediaError(QStringLiteral("Cannot open the media library %1: %2")
                             .arg(QString::fromLatin1(soname), QString::fromLocal8Bit(dlerror())));
    return handle;
}

template <typename F> void Resolve(void* handle, const char* soname, const char* name, F* target) {
    void* symbol = dlsym(handle, name);
    if (!symbol)
        throw MediaError(QStringLiteral("The media library %1 lacks %2")
                             .arg(QString::fromLatin1(soname), QString::fromLatin1(name)));
    *target = reinterpret_cast<F>(symbol);
}

struct Loaded {
    MediaLibraries table;
    QString error; // empty when every function was found
};

Loaded LoadAll() {
    Loaded loaded;
    try {
        // Kept open for the life of the process: the libraries keep threads and static
        // state that an unload would leave dangling.
        void* avutil = Open(kAvutil);
        void* avcodec = Open(kAvcodec);
        void* sdl = Open(kSdl);
#define TORVIN_RESOLVE_AVCODEC(name) Resolve(avcodec, kAvcodec, #name, &loaded.table.fn_##name);
#define TORVIN_RESOLVE_AVUTIL(name) Resolve(avutil, kAvutil, #name, &loaded.table.fn_##name);
#define TORVIN_RESOLVE_SDL(name) Resolve(sdl, kSdl, #name, &loaded.table.fn_##name);
        TORVIN_AVCODEC_FUNCTIONS(TORVIN_RESOLVE_AVCODEC)
        TORVIN_AVUTIL_FUNCTIONS(TORVIN_RESOLVE_AVUTIL)
        TORVIN_SDL_FUNCTIONS(TORVIN_RESOLVE_SDL)
#ifdef TORVIN_HAVE_X11
        // Only the drawing on an X server needs it; elsewhere its functions stay null.
        if (void* x11 = dlopen(kX11, RTLD_NOW | RTLD_LOCAL)) {
#define TORVIN_RESOLVE_X11(name) Resolve(x11, kX11, #name, &loaded.table.fn_##name);
            TORVIN_X11_FUNCTIONS(TORVIN_RESOLVE_X11)
        }
#endif
    } catch (const MediaError& e) {
        loaded.error = e.message();
    }
    return loaded;
}

} // namespace

const MediaLibraries& MediaLibraries::Get() {
    static const Loaded loaded = LoadAll();
    if (!loaded.error.isEmpty())
        throw MediaError(loaded.error);
    return loaded.table;
}

bool MediaLibrariesOpened() {
    return g_opened;
}
