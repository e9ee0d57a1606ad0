#pragma once

// When the decoder and drawing libraries (media/MediaLibraries.h) may be closed again.

// Picture work holds one for as long as it runs: CloseUnusedMediaLibraries leaves the
// libraries open while any is held. A thread that calls the libraries without holding one
// must be sure that nobody closes them meanwhile (the command-line tool never does).
class MediaLibraryUse {
public:
    MediaLibraryUse();
    ~MediaLibraryUse();
    MediaLibraryUse(const MediaLibraryUse&) = delete;
    MediaLibraryUse& operator=(const MediaLibraryUse&) = delete;
};

// Closes the libraries when no MediaLibraryUse holds them, so that their code and data
// leave the process (the window after its video ended); the next call opens them again.
void CloseUnusedMediaLibraries();

// Whether the libraries are open now.
bool MediaLibrariesOpen();
