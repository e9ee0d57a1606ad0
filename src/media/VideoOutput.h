#pragma once

#include "media/ZoomPan.h"

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <functional>

struct AVFrame;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

// SDL's accelerated renderer on a native window that the window system gave us (the
// video panel): two YV12 streaming textures, the picture and its edge image, drawn
// through the zoomed window with the overview inset. Set up, used and released in one
// thread.
//
// Where the toolkit gives no window SDL can draw into (Wayland, or no window system at
// all), the same drawing goes to an image in memory instead (SDL's software renderer),
// handed to the window after each picture, which paints it itself.
class VideoOutput {
public:
    VideoOutput();
    ~VideoOutput(); // releases the renderer, the window wrapper and SDL
    VideoOutput(const VideoOutput&) = delete;
    VideoOutput& operator=(const VideoOutput&) = delete;

    // Starts SDL's video and wraps the native window. Raises MediaError
    // "gWindow not create" or "renderer not create".
    void Open(quintptr nativeWindow);

    // Draws into images of the panel's size (read from `width` and `height` before each
    // picture, so that the images follow the panel); `ready` gets each finished one as
    // 32-bit pixels, 0xffRRGGBB per pixel in memory order of the machine, lines
    // `width` * 4 bytes long. Raises MediaError "renderer not create".
    using ImageReady = std::function<void(const QByteArray& pixels, int width, int height)>;
    void OpenImage(const std::atomic<int>& width, const std::atomic<int>& height, ImageReady ready);
    bool DrawsImages() const { return m_surface != nullptr; }

    // Lets SDL see the window's size changes; drops its other events (the mouse reaches
    // us through the toolkit, which keeps the button presses for itself).
    void PumpEvents();

    // Makes both textures the picture's size (anew when it changed) and uploads it.
    void UploadPicture(const AVFrame* picture);
    // Uploads an edge image as the focus texture's luma, with the picture's chroma.
    void UploadFocus(const uint8_t* edges, int lineSize, const AVFrame* picture);

    // Clears and draws the picture (or the edge image) through `source`; with a zoom above
    // 1 the overview inset follows. Present() shows it.
    void Draw(bool focus, const ViewRect& source, const ZoomPan& zoom, int pictureWidth);
    void Present();

    // The drawable's size in pixels.
    void OutputSize(int* w, int* h) const;
    // The renderer's name ("opengl", "software", ...).
    const char* RendererName() const;

private:
    void MakeImageRenderer(int width, int height);
    void DropTextures();

    SDL_Window* m_window = nullptr;
    SDL_Surface* m_surface = nullptr;
    const std::atomic<int>* m_imageWidth = nullptr;
    const std::atomic<int>* m_imageHeight = nullptr;
    ImageReady m_imageReady;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_picture = nullptr;
    SDL_Texture* m_focus = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_sdl = false;
};
