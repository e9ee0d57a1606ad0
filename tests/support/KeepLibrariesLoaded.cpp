// Linked into sanitizer builds of tests that start the video: SDL and the GL driver load
// and unload libraries with every video, and LeakSanitizer cannot say where a leak comes
// from once its library is gone. Unloading is skipped, so every report names its library.
extern "C" int dlclose(void*) {
    return 0;
}
