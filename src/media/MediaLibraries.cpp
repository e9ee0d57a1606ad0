// Qt's headers come before the X11 one that MediaLibraries.h brings, whose macros
// (None, Bool, ...) would break them.
#include "protocol/Errors.h"

#define TORVIN_MEDIA_LIBRARIES_TABLE
#include "media/MediaLibraries.h"

#include <atomic>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <vector>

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

void* Open(const char* soname) {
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

// The open libraries: their handles and the table of their functions.
struct Opened {
    MediaLibraries table;
    std::vector<void*> handles;

    ~Opened() {
        // The reverse of the opening order: SDL and the decoder before the utilities.
        for (auto h = handles.rbegin(); h != handles.rend(); ++h)
            dlclose(*h);
    }
};

std::mutex g_mutex;                     // guards opening and closing
std::atomic<Opened*> g_opened{nullptr}; // null while closed
int g_uses = 0;                         // Use objects alive (under g_mutex)

std::unique_ptr<Opened> OpenAll() {
    auto opened = std::make_unique<Opened>();
    auto open = [&](const char* soname) {
        void* handle = Open(soname);
        opened->handles.push_back(handle);
        return handle;
    };
    void* avutil = open(kAvutil);
    void* avcodec = open(kAvcodec);
    void* sdl = open(kSdl);
#define TORVIN_RESOLVE_AVCODEC(name) Resolve(avcodec, kAvcodec, #name, &opened->table.fn_##name);
#define TORVIN_RESOLVE_AVUTIL(name) Resolve(avutil, kAvutil, #name, &opened->table.fn_##name);
#define TORVIN_RESOLVE_SDL(name) Resolve(sdl, kSdl, #name, &opened->table.fn_##name);
    TORVIN_AVCODEC_FUNCTIONS(TORVIN_RESOLVE_AVCODEC)
    TORVIN_AVUTIL_FUNCTIONS(TORVIN_RESOLVE_AVUTIL)
    TORVIN_SDL_FUNCTIONS(TORVIN_RESOLVE_SDL)
#ifdef TORVIN_HAVE_X11
    // Only the drawing on an X server needs it; elsewhere its functions stay null.
    if (void* x11 = dlopen(kX11, RTLD_NOW | RTLD_LOCAL)) {
        opened->handles.push_back(x11);
#define TORVIN_RESOLVE_X11(name) Resolve(x11, kX11, #name, &opened->table.fn_##name);
        TORVIN_X11_FUNCTIONS(TORVIN_RESOLVE_X11)
    }
#endif
    return opened;
}

} // namespace

const MediaLibraries& MediaLibraries::Get() {
    if (const Opened* opened = g_opened.load(std::memory_order_acquire))
        return opened->table;
    std::lock_guard lock(g_mutex);
    if (!g_opened.load())
        g_opened.store(OpenAll().release(), std::memory_order_release);
    return g_opened.load()->table;
}

MediaLibraryUse::MediaLibraryUse() {
    std::lock_guard lock(g_mutex);
    ++g_uses;
}

MediaLibraryUse::~MediaLibraryUse() {
    std::lock_guard lock(g_mutex);
    --g_uses;
}

void CloseUnusedMediaLibraries() {
    std::lock_guard lock(g_mutex);
    if (g_uses == 0)
        delete g_opened.exchange(nullptr);
}

bool MediaLibrariesOpen() {
    return g_opened.load() != nullptr;
}
