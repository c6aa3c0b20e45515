/*
 * Brings up an SDL window with an OpenGL context and takes both down again. `open` goes through
 * the video subsystem, the window and context, the GL entry points and a size check; a failure
 * after the first stage goes through `close`, which undoes just what was reached. The members
 * record how far that got. The entry points sit in the shared `gl` table, which is filled once a
 * context exists and emptied when it is deleted.
 */
#include "render/window.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "render/gl_functions.hpp"

namespace fl::render {

namespace {

// Passed to `gl.load` after the context is made, because some platforms only resolve GL functions
// while a context is current.
void* resolve_gl(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

const char* kNoDisplay =
    "no display to open a window on; run 'fareline --headless' to play without one";

}  // namespace

Window::~Window() {
    close();
}

Window::OpenResult Window::open(const WindowOptions& options, const std::string& title,
                                std::string& error) {
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // With both hints off SDL makes no mouse events from touches and no touches from the mouse, so
    // one press does not arrive twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
#if defined(__linux__) && !defined(__ANDROID__)
    // Probing for a Wayland compositor that is not there prints a complaint; skip it.
    if (std::getenv("SDL_VIDEODRIVER") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm,offscreen");
#endif
    // The hints above have to be set before this call, since the choice of video driver is made
    // here.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = kNoDisplay;
        return OpenResult::NoDisplay;
    }
    // Set as soon as the subsystem is up, so that every later `close` balances the initialisation
    // exactly once.
    sdl_video_ = true;
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const bool offscreen = driver == "offscreen" || driver == "dummy";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    bool asked_offscreen = asked != nullptr && std::strcmp(asked, "offscreen") == 0;
    // An invisible driver is accepted only if the options allow it or the environment names
    // "offscreen" itself; asking for "dummy" there is not enough.
    if (offscreen && !options.allow_offscreen && !asked_offscreen) {
        // SDL quietly falls back to an invisible surface when there is no display.
        error = kNoDisplay;
        close();
        return OpenResult::NoDisplay;
    }

    // Desktop GL 3.3 core, or GLES 3.0 where that is what the device has; the shaders are
    // written for both.
    bool want_es = options.gles;
#if defined(__ANDROID__)
    want_es = true;
#endif
    for (int attempt = 0; attempt < 2 && context_ == nullptr; ++attempt) {
        // The second pass tries the other API, so `es_` ends up describing the context that was
        // obtained.
        es_ = attempt == 0 ? want_es : !want_es;
        // These attributes must be in place before the window is created, because SDL picks its
        // pixel format from them.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            es_ ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es_ ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.width, options.height, flags);
        // A window that cannot be created ends the attempt at once; only a failed context leads to
        // the other API.
        if (window_ == nullptr) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            close();
            return OpenResult::Failed;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (context_ == nullptr) {
            // The window's pixel format belongs to the API it was made for: start over.
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
    }
    if (context_ == nullptr) {
        error = std::string("cannot get an OpenGL 3.3 or OpenGL ES 3.0 context: ") + SDL_GetError();
        close();
        return OpenResult::Failed;
    }
    if (const char* missing = gl.load(&resolve_gl)) {
        error = std::string("the OpenGL driver lacks ") + missing;
        close();
        return OpenResult::Failed;
    }
    // A size past what the driver can draw would only fail later, after gigabytes of buffers.
    GLint viewport[2] = {0, 0}, renderbuffer = 0;
    gl.GetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    gl.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    // The tightest of the three limits holds: a viewport of 16384 with a renderbuffer of 8192
    // allows at most 8192. If a query leaves a zero, the check below is skipped rather than
    // refusing every size.
    const int most_w = std::min({viewport[0], renderbuffer, WindowOptions::kMaxSize});
    const int most_h = std::min({viewport[1], renderbuffer, WindowOptions::kMaxSize});
    if (most_w > 0 && most_h > 0 && (options.width > most_w || options.height > most_h)) {
        error = "window size " + std::to_string(options.width) + "x" +
                std::to_string(options.height) + " is more than this OpenGL driver draws: from " +
                std::to_string(WindowOptions::kMinSize) + "x" +
                std::to_string(WindowOptions::kMinSize) + " to " + std::to_string(most_w) + "x" +
                std::to_string(most_h);
        close();
        return OpenResult::Failed;
    }
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    const auto* r = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
    // GetString may return null, which a std::string cannot be assigned from.
    renderer_ = r != nullptr ? r : "";
    return OpenResult::Ok;
}

// Tears down in reverse order of creation: context, window, subsystem. Each step clears its own
// marker, so calling this again, as the destructor does after a failed `open`, does nothing more.
void Window::close() {
    if (context_ != nullptr) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        context_ = nullptr;
        // The loaded pointers belonged to the deleted context, so the table goes back to its
        // initial state.
        gl = GlFunctions{};
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (sdl_video_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        sdl_video_ = false;
        // The last subsystem out shuts SDL down, so its own connections (the desktop bus)
        // are closed rather than left for the process exit.
        if (SDL_WasInit(0) == 0) SDL_Quit();
    }
}

void Window::swap() {
    if (window_ != nullptr) SDL_GL_SwapWindow(window_);
}

void Window::drawable_size(int& width, int& height) const {
    // Zeroed first, so without a window the caller gets 0 by 0 rather than stale values.
    width = height = 0;
    if (window_ != nullptr) SDL_GL_GetDrawableSize(window_, &width, &height);
}

void Window::window_size(int& width, int& height) const {
    width = height = 0;
    if (window_ != nullptr) SDL_GetWindowSize(window_, &width, &height);
}

}  // namespace fl::render
