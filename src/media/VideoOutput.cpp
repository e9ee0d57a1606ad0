#include "media/VideoOutput.h"

#include "protocol/Errors.h"

#include <cstring>

extern "C" {
#include <libavutil/frame.h>
}

#include "media/MediaLibraries.h"

namespace {

SDL_Rect Sdl(const ViewRect& r) {
    return SDL_Rect{r.x, r.y, r.w, r.h};
}

} // namespace

VideoOutput::VideoOutput() = default;

VideoOutput::~VideoOutput() {
    DropTextures();
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    if (m_surface)
        SDL_FreeSurface(m_surface);
    if (m_window)
        SDL_DestroyWindow(m_window); // the wrapper only: the native window stays the panel's
    // This thread is SDL's only user: all of it goes, its hints and event state too.
    if (m_sdl)
        SDL_Quit();
}

void VideoOutput::Open(quintptr nativeWindow) {
    // SDL's software renderer, drawing through the window system's shared-memory images: an
    // OpenGL renderer loads the GL driver, whose compiler libraries (tens of MB) can never be
    // unloaded again, so the window would keep them long after "Stop Video"; and where the
    // GL driver itself runs on the processor, it costs more than the software renderer.
    // Nor may SDL put a GL renderer behind the window's surface on its own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The program handles its own end: SDL must not take SIGINT and SIGTERM for itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw MediaError(QStringLiteral("gWindow not create"));
    m_sdl = true;
    m_window = SDL_CreateWindowFrom(reinterpret_cast<void*>(nativeWindow));
    if (!m_window)
        throw MediaError(QStringLiteral("gWindow not create"));
#ifdef TORVIN_HAVE_X11
    // SDL keeps the size it found unless its own connection hears of the changes.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (MediaLibraries::Get().fn_XSelectInput && SDL_GetWindowWMInfo(m_window, &info) &&
        info.subsystem == SDL_SYSWM_X11) {
        XSelectInput(info.info.x11.display, info.info.x11.window, StructureNotifyMask);
        XFlush(info.info.x11.display);
    }
#endif
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer)
        throw MediaError(QStringLiteral("renderer not create"));
}

void VideoOutput::OpenImage(const std::atomic<int>& width, const std::atomic<int>& height,
                            ImageReady ready) {
    // Nothing of SDL's needs starting for drawing into memory, but what it sets up on the
    // way (its per-thread state) goes only with SDL_Quit, as in the window mode.
    m_sdl = true;
    m_imageWidth = &width;
    m_imageHeight = &height;
    m_imageReady = std::move(ready);
    MakeImageRenderer(qMax(int(width), 1), qMax(int(height), 1));
}

void VideoOutput::MakeImageRenderer(int width, int height) {
    // The textures belong to the renderer: they go with it and come back at the next upload.
    DropTextures();
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    m_renderer = nullptr;
    if (m_surface)
        SDL_FreeSurface(m_surface);
    m_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (m_surface)
        m_renderer = SDL_CreateSoftwareRenderer(m_surface);
    if (!m_renderer)
        throw MediaError(QStringLiteral("renderer not create"));
}

void VideoOutput::DropTextures() {
    if (m_picture)
        SDL_DestroyTexture(m_picture);
    if (m_focus)
        SDL_DestroyTexture(m_focus);
    m_picture = m_focus = nullptr;
}

void VideoOutput::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
}

void VideoOutput::UploadPicture(const AVFrame* p) {
    if (m_surface) {
        const int w = qMax(int(*m_imageWidth), 1);
        const int h = qMax(int(*m_imageHeight), 1);
        if (w != m_surface->w || h != m_surface->h)
            MakeImageRenderer(w, h);
    }
    if (!m_picture || p->width != m_width || p->height != m_height) {
        DropTextures();
        m_picture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_YV12, SDL_TEXTUREACCESS_STREAMING,
                                      p->width, p->height);
        m_focus = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_YV12, SDL_TEXTUREACCESS_STREAMING,
                                    p->width, p->height);
        m_width = p->width;
        m_height = p->height;
    }
    if (m_picture)
        SDL_UpdateYUVTexture(m_picture, nullptr, p->data[0], p->linesize[0], p->data[1],
                             p->linesize[1], p->data[2], p->linesize[2]);
}

void VideoOutput::UploadFocus(const uint8_t* edges, int lineSize, const AVFrame* p) {
    if (m_focus)
        SDL_UpdateYUVTexture(m_focus, nullptr, edges, lineSize, p->data[1], p->linesize[1],
                             p->data[2], p->linesize[2]);
}

void VideoOutput::Draw(bool focus, const ViewRect& source, const ZoomPan& zoom, int pictureWidth) {
    SDL_RenderClear(m_renderer);
    const SDL_Rect src = Sdl(source);
    SDL_RenderCopy(m_renderer, focus ? m_focus : m_picture, &src, nullptr);
    if (zoom.Zoom == 1)
        return;
    int w = 0;
    int h = 0;
    OutputSize(&w, &h);
    const ZoomPan::Inset in = zoom.InsetFor(w, h, pictureWidth);
    const SDL_Rect frame = Sdl(in.frame);
    const SDL_Rect picture = Sdl(in.picture);
    const SDL_Rect outer = Sdl(in.outer);
    const SDL_Rect inner = Sdl(in.inner);
    SDL_SetRenderDrawColor(m_renderer, 128, 128, 128, 255);
    SDL_RenderFillRect(m_renderer, &frame);
    SDL_RenderCopy(m_renderer, m_picture, nullptr, &picture);
    SDL_SetRenderDrawColor(m_renderer, 0, 255, 0, 255);
    SDL_RenderDrawRect(m_renderer, &outer);
    SDL_SetRenderDrawColor(m_renderer, 0, 200, 0, 255);
    SDL_RenderDrawRect(m_renderer, &inner);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
}

void VideoOutput::Present() {
    SDL_RenderPresent(m_renderer);
    if (m_surface && m_imageReady) {
        // Lines packed to the image's width, as the window's image wants them.
        const int w = m_surface->w;
        const int h = m_surface->h;
        QByteArray pixels(qsizetype(w) * h * 4, Qt::Uninitialized);
        const auto* from = static_cast<const char*>(m_surface->pixels);
        for (int y = 0; y < h; ++y)
            memcpy(pixels.data() + qsizetype(y) * w * 4, from + qsizetype(y) * m_surface->pitch,
                   size_t(w) * 4);
        m_imageReady(pixels, w, h);
    }
}

void VideoOutput::OutputSize(int* w, int* h) const {
    if (SDL_GetRendererOutputSize(m_renderer, w, h) != 0)
        *w = *h = 0;
}

const char* VideoOutput::RendererName() const {
    SDL_RendererInfo info;
    return m_renderer && SDL_GetRendererInfo(m_renderer, &info) == 0 ? info.name : "";
}
