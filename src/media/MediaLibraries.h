/*
 * Lists the library functions the program calls as X-macros and expands them in three places: into
 * the typed pointer fields of MediaLibraries, into the resolving code of MediaLibraries.cpp, and
 * into macros that redirect each listed name to its table entry. The four lists and the define
 * block below are kept in step by hand. Adding a function means adding it to its library's list
 * and adding a matching define. The field types come from the libraries' own declarations, so the
 * table always has their exact signatures.
 */
#pragma once

// The decoder, encoder and drawing libraries are opened when the first picture work
// starts, not when the program starts: the window and the command-line tool map none of
// them until video, a focus audit, a photo or a snapshot needs them.
//
// A media source includes this header after the libraries' own headers; every call of a
// function listed below then goes through the table filled at the first use. Only the
// names listed here may be called: a call of any other library function fails the link,
// as the program links none of these libraries.

#include "media/MediaLibraryUse.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_syswm.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

// Last of all: its macros (None, Bool, ...) break Qt headers included after it.
#ifdef TORVIN_HAVE_X11
#include <X11/Xlib.h>
#endif

// Resolved from the libavcodec soname by the stringized name, so each entry must be the exported
// symbol's exact name; one missing symbol makes Get raise MediaError and leaves no library usable.
// The packet and parser functions belong here because libavcodec exports them.
#define TORVIN_AVCODEC_FUNCTIONS(X)                                                                \
    X(avcodec_alloc_context3)                                                                      \
    X(avcodec_find_decoder)                                                                        \
    X(avcodec_find_encoder)                                                                        \
    X(avcodec_free_context)                                                                        \
    X(avcodec_open2)                                                                               \
    X(avcodec_receive_frame)                                                                       \
    X(avcodec_receive_packet)                                                                      \
    X(avcodec_send_frame)                                                                          \
    X(avcodec_send_packet)                                                                         \
    X(av_packet_alloc)                                                                             \
    X(av_packet_free)                                                                              \
    X(av_packet_unref)                                                                             \
    X(av_parser_close)                                                                             \
    X(av_parser_init)                                                                              \
    X(av_parser_parse2)

// Resolved from libavutil, which exports the frame and logging functions; adding a libavutil
// function elsewhere would make Resolve look for it in the wrong library and fail.
#define TORVIN_AVUTIL_FUNCTIONS(X)                                                                 \
    X(av_frame_alloc)                                                                              \
    X(av_frame_free)                                                                               \
    X(av_frame_ref)                                                                                \
    X(av_frame_unref)                                                                              \
    X(av_log_set_level)

// Resolved from the SDL 2 soname; like the other lists, one missing name fails the whole open.
#define TORVIN_SDL_FUNCTIONS(X)                                                                    \
    X(SDL_CreateRenderer)                                                                          \
    X(SDL_CreateSoftwareRenderer)                                                                  \
    X(SDL_CreateRGBSurfaceWithFormat)                                                              \
    X(SDL_CreateTexture)                                                                           \
    X(SDL_CreateWindowFrom)                                                                        \
    X(SDL_DestroyRenderer)                                                                         \
    X(SDL_DestroyTexture)                                                                          \
    X(SDL_DestroyWindow)                                                                           \
    X(SDL_FreeSurface)                                                                             \
    X(SDL_GetRendererInfo)                                                                         \
    X(SDL_GetRendererOutputSize)                                                                   \
    X(SDL_GetWindowWMInfo)                                                                         \
    X(SDL_InitSubSystem)                                                                           \
    X(SDL_PollEvent)                                                                               \
    X(SDL_Quit)                                                                                    \
    X(SDL_RenderClear)                                                                             \
    X(SDL_RenderCopy)                                                                              \
    X(SDL_RenderDrawRect)                                                                          \
    X(SDL_RenderFillRect)                                                                          \
    X(SDL_RenderPresent)                                                                           \
    X(SDL_SetHint)                                                                                 \
    X(SDL_SetRenderDrawColor)                                                                      \
    X(SDL_UpdateYUVTexture)

#ifdef TORVIN_HAVE_X11
// Resolved only when libX11.so.6 opens; when it does not, Get still succeeds and both entries stay
// null, so code that calls XFlush or XSelectInput has to check the table entry first. If the
// library opens but lacks one of these, the open fails as for the other lists.
#define TORVIN_X11_FUNCTIONS(X)                                                                    \
    X(XFlush)                                                                                      \
    X(XSelectInput)
#else
// Without X11 support the list expands to nothing, so neither the fields nor the redirecting
// macros exist.
#define TORVIN_X11_FUNCTIONS(X)
#endif

// Fields are declared in this order: avcodec, avutil, SDL, then X11.
#define TORVIN_MEDIA_FUNCTIONS(X)                                                                  \
    TORVIN_AVCODEC_FUNCTIONS(X)                                                                    \
    TORVIN_AVUTIL_FUNCTIONS(X) TORVIN_SDL_FUNCTIONS(X) TORVIN_X11_FUNCTIONS(X)

// The opened libraries' functions.
struct MediaLibraries {
// This expands before the redirecting macros are defined, so ::name still names the library's own
// declaration and decltype takes its real type. The fn_ prefix keeps the fields from being
// rewritten by those macros in code that includes this header.
#define TORVIN_MEDIA_POINTER(name) decltype(&::name) fn_##name = nullptr;
    TORVIN_MEDIA_FUNCTIONS(TORVIN_MEDIA_POINTER)
#undef TORVIN_MEDIA_POINTER

    // The table, the libraries opened at the first call after start or after a close (from
    // any thread). Raises MediaError naming the library or function that is missing.
    static const MediaLibraries& Get();
};

#ifndef TORVIN_MEDIA_LIBRARIES_TABLE
// Every use calls Get: after the first open that is one acquire load, but the first use opens
// every library and may throw MediaError, so any listed call can throw. After
// CloseUnusedMediaLibraries the next listed call, even SDL_Quit or a free function, opens them all
// again. MediaLibraries.cpp defines TORVIN_MEDIA_LIBRARIES_TABLE, so it sees the names
// unredirected.
#define TORVIN_MEDIA_CALL(name) (MediaLibraries::Get().fn_##name)
// Object-like, so avcodec_alloc_context3(codec) becomes
// (MediaLibraries::Get().fn_avcodec_alloc_context3)(codec); the parentheses keep the member access
// bound before the call.
#define avcodec_alloc_context3 TORVIN_MEDIA_CALL(avcodec_alloc_context3)
#define avcodec_find_decoder TORVIN_MEDIA_CALL(avcodec_find_decoder)
#define avcodec_find_encoder TORVIN_MEDIA_CALL(avcodec_find_encoder)
#define avcodec_free_context TORVIN_MEDIA_CALL(avcodec_free_context)
#define avcodec_open2 TORVIN_MEDIA_CALL(avcodec_open2)
#define avcodec_receive_frame TORVIN_MEDIA_CALL(avcodec_receive_frame)
#define avcodec_receive_packet TORVIN_MEDIA_CALL(avcodec_receive_packet)
#define avcodec_send_frame TORVIN_MEDIA_CALL(avcodec_send_frame)
#define avcodec_send_packet TORVIN_MEDIA_CALL(avcodec_send_packet)
#define av_packet_alloc TORVIN_MEDIA_CALL(av_packet_alloc)
#define av_packet_free TORVIN_MEDIA_CALL(av_packet_free)
#define av_packet_unref TORVIN_MEDIA_CALL(av_packet_unref)
#define av_parser_close TORVIN_MEDIA_CALL(av_parser_close)
#define av_parser_init TORVIN_MEDIA_CALL(av_parser_init)
#define av_parser_parse2 TORVIN_MEDIA_CALL(av_parser_parse2)
#define av_frame_alloc TORVIN_MEDIA_CALL(av_frame_alloc)
#define av_frame_free TORVIN_MEDIA_CALL(av_frame_free)
#define av_frame_ref TORVIN_MEDIA_CALL(av_frame_ref)
#define av_frame_unref TORVIN_MEDIA_CALL(av_frame_unref)
#define av_log_set_level TORVIN_MEDIA_CALL(av_log_set_level)
// The SDL names redirect the same way; each must also appear in TORVIN_SDL_FUNCTIONS or the field
// it names does not exist and the build fails.
#define SDL_CreateRenderer TORVIN_MEDIA_CALL(SDL_CreateRenderer)
#define SDL_CreateSoftwareRenderer TORVIN_MEDIA_CALL(SDL_CreateSoftwareRenderer)
#define SDL_CreateRGBSurfaceWithFormat TORVIN_MEDIA_CALL(SDL_CreateRGBSurfaceWithFormat)
#define SDL_CreateTexture TORVIN_MEDIA_CALL(SDL_CreateTexture)
#define SDL_CreateWindowFrom TORVIN_MEDIA_CALL(SDL_CreateWindowFrom)
#define SDL_DestroyRenderer TORVIN_MEDIA_CALL(SDL_DestroyRenderer)
#define SDL_DestroyTexture TORVIN_MEDIA_CALL(SDL_DestroyTexture)
#define SDL_DestroyWindow TORVIN_MEDIA_CALL(SDL_DestroyWindow)
#define SDL_FreeSurface TORVIN_MEDIA_CALL(SDL_FreeSurface)
#define SDL_GetRendererInfo TORVIN_MEDIA_CALL(SDL_GetRendererInfo)
#define SDL_GetRendererOutputSize TORVIN_MEDIA_CALL(SDL_GetRendererOutputSize)
#define SDL_GetWindowWMInfo TORVIN_MEDIA_CALL(SDL_GetWindowWMInfo)
#define SDL_InitSubSystem TORVIN_MEDIA_CALL(SDL_InitSubSystem)
#define SDL_PollEvent TORVIN_MEDIA_CALL(SDL_PollEvent)
#define SDL_Quit TORVIN_MEDIA_CALL(SDL_Quit)
#define SDL_RenderClear TORVIN_MEDIA_CALL(SDL_RenderClear)
#define SDL_RenderCopy TORVIN_MEDIA_CALL(SDL_RenderCopy)
#define SDL_RenderDrawRect TORVIN_MEDIA_CALL(SDL_RenderDrawRect)
#define SDL_RenderFillRect TORVIN_MEDIA_CALL(SDL_RenderFillRect)
#define SDL_RenderPresent TORVIN_MEDIA_CALL(SDL_RenderPresent)
#define SDL_SetHint TORVIN_MEDIA_CALL(SDL_SetHint)
#define SDL_SetRenderDrawColor TORVIN_MEDIA_CALL(SDL_SetRenderDrawColor)
#define SDL_UpdateYUVTexture TORVIN_MEDIA_CALL(SDL_UpdateYUVTexture)
#ifdef TORVIN_HAVE_X11
// These call through the table even when the entry is null, hence the check noted at the X11 list.
#define XFlush TORVIN_MEDIA_CALL(XFlush)
#define XSelectInput TORVIN_MEDIA_CALL(XSelectInput)
#endif
#endif
