// The SDL2 window front-end.
#include "platform/SdlFrontend.h"

#include <SDL.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/Log.h"
#include "core/Director.h"
#include "platform/FrontendPolicy.h"
#include "render/Renderer.h"
#if QE_HAVE_GL
#include <GLES2/gl2.h>

#include "gpu/GlesRenderer.h"
#endif

namespace qe {

namespace {

using Clock = std::chrono::steady_clock;

// Room for the title bar and borders that the usable area does not leave.
constexpr float kFrameRoom = 0.92f;
// A longer gap (a drag of the window, a debugger stop) counts as one ordinary long frame.
constexpr double kMaxFrameTime = 0.25;

bool isBackKey(SDL_Keycode key) {
    return key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK;
}

// Keys without a meaning here become Unknown and still reach the director, since handle() does not
// filter them.
KeyCode keyCode(SDL_Keycode key) {
    if (isBackKey(key)) return KeyCode::Back;
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Enter;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_MENU:
        case SDLK_APPLICATION: return KeyCode::Menu;
        default: return KeyCode::Unknown;
    }
}

// The window surface's layout in pixman's terms; 0 for one pixman does not have (both name
// packed formats by the native-endian value of a pixel).
pixman_format_code_t pixmanFormat(Uint32 format) {
    switch (format) {
        case SDL_PIXELFORMAT_RGB888: return PIXMAN_x8r8g8b8;
        case SDL_PIXELFORMAT_ARGB8888: return PIXMAN_a8r8g8b8;
        case SDL_PIXELFORMAT_BGR888: return PIXMAN_x8b8g8r8;
        case SDL_PIXELFORMAT_ABGR8888: return PIXMAN_a8b8g8r8;
        case SDL_PIXELFORMAT_RGBX8888: return PIXMAN_r8g8b8x8;
        case SDL_PIXELFORMAT_RGBA8888: return PIXMAN_r8g8b8a8;
        case SDL_PIXELFORMAT_BGRX8888: return PIXMAN_b8g8r8x8;
        case SDL_PIXELFORMAT_BGRA8888: return PIXMAN_b8g8r8a8;
        case SDL_PIXELFORMAT_RGB565: return PIXMAN_r5g6b5;
        case SDL_PIXELFORMAT_BGR565: return PIXMAN_b5g6r5;
        default: return static_cast<pixman_format_code_t>(0);
    }
}

}  // namespace

bool drawsOnTheCpu(const std::string& glRenderer) {
    std::string name = glRenderer;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.find(cpu) != std::string::npos) return true;
    return false;
}

DamageBox frameRect(int frameWidth, int frameHeight, int windowWidth, int windowHeight) {
    Viewport v = letterbox(Size(static_cast<float>(frameWidth), static_cast<float>(frameHeight)), windowWidth, windowHeight);
    const int x = static_cast<int>(std::lround(v.x)), y = static_cast<int>(std::lround(v.y));
    return DamageBox{x, y, x + static_cast<int>(std::lround(frameWidth * v.scale)),
                     y + static_cast<int>(std::lround(frameHeight * v.scale))};
}

DamageBox windowBox(const DamageBox& box, const DamageBox& frame, int frameWidth, int frameHeight) {
    const int fw = frame.x1 - frame.x0, fh = frame.y1 - frame.y0;
    DamageBox w;
    if (fw == frameWidth && fh == frameHeight) {
        w = {frame.x0 + box.x0, frame.y0 + box.y0, frame.x0 + box.x1, frame.y0 + box.y1};
    } else if (frameWidth > 0 && frameHeight > 0) {
        // A window pixel filters the two frame pixels either side of the point it samples, so a
        // changed frame pixel reaches half a pixel further each way, and one more for rounding.
        const double sx = static_cast<double>(fw) / frameWidth, sy = static_cast<double>(fh) / frameHeight;
        w.x0 = static_cast<int>(std::floor(frame.x0 + (box.x0 - 0.5) * sx - 0.5)) - 1;
        w.x1 = static_cast<int>(std::ceil(frame.x0 + (box.x1 + 0.5) * sx - 0.5)) + 1;
        w.y0 = static_cast<int>(std::floor(frame.y0 + (box.y0 - 0.5) * sy - 0.5)) - 1;
        w.y1 = static_cast<int>(std::ceil(frame.y0 + (box.y1 + 0.5) * sy - 0.5)) + 1;
    }
    w = {std::max(w.x0, frame.x0), std::max(w.y0, frame.y0), std::min(w.x1, frame.x1), std::min(w.y1, frame.y1)};
    return w.empty() ? DamageBox{} : w;
}

// The tighter of the two display ratios wins, capped at 1. A 2000 x 1000 game on a 1000 x 1000
// area gets a scale of about 0.46, so a window of about 920 x 460. A display size of 0 means
// unknown and leaves the scale at 1; the floor of 1 keeps a very flat game from getting a side of
// 0.
Size fitWindow(Size game, int displayWidth, int displayHeight) {
    if (game.width <= 0 || game.height <= 0) return game;
    float scale = 1.0f;
    if (displayWidth > 0 && displayHeight > 0)
        scale = std::min({1.0f, kFrameRoom * displayWidth / game.width,
                          kFrameRoom * displayHeight / game.height});
    return Size(std::max(1.0f, std::floor(game.width * scale)),
                std::max(1.0f, std::floor(game.height * scale)));
}

// The smaller ratio makes both sides fit, and the rest is split evenly into bars. A 480 x 320 game
// in a 960 x 800 window has ratios 2 and 2.5, so scale 2, x = 0 and y = (800 - 640) / 2 = 80. With
// an empty game or window the offset stays 0 and the scale 1.
Viewport letterbox(Size game, int windowWidth, int windowHeight) {
    Viewport v;
    v.game = game;
    if (game.width <= 0 || game.height <= 0 || windowWidth <= 0 || windowHeight <= 0) return v;
    v.scale = std::min(windowWidth / game.width, windowHeight / game.height);
    v.x = (windowWidth - game.width * v.scale) / 2;
    v.y = (windowHeight - game.height * v.scale) / 2;
    return v;
}

// Undoes letterbox() and turns y over. With scale 2, y offset 80 and game height 320, window point
// (480, 400) becomes (240, 320 - 320 / 2) = (240, 160). A scale that is not positive is replaced
// by 1 to avoid dividing by zero.
Vec2 windowToGame(float wx, float wy, const Viewport& view) {
    float s = view.scale > 0 ? view.scale : 1.0f;
    return Vec2((wx - view.x) / s, view.game.height - (wy - view.y) / s);
}

struct SdlFrontend::Impl {
    explicit Impl(Application* app) : policy(app) {}
    FrontendPolicy policy;
    bool videoStarted = false;
    SDL_Window* window = nullptr;
    // The software renderer's frame reaches the window's own surface, only where it changed;
    // `staging` stands in for a surface of a layout pixman cannot write.
    SDL_Surface* staging = nullptr;
    WindowRenderer choice = WindowRenderer::Auto;
    std::string glName;  // GL_RENDERER of the context tried, if any
    std::vector<SDL_Rect> put;  // the window pixels the last upload() wrote
    bool surfaceMissing = false;
#if QE_HAVE_GL
    SDL_GLContext gl = nullptr;
    std::unique_ptr<GlesRenderer> gles;
#endif
    std::string error;
    bool quitting = false;
    bool minimised = false;
    bool mustPresent = true;  // the window lost its picture (shown, exposed, resized)
    bool timing = false;
    WindowFrameTotals totals;

    ~Impl() {
#if QE_HAVE_GL
        if (gles) {
            if (Director* director = Director::peekInstance(); director && director->getFrameBackend() == gles.get())
                director->setFrameBackend(nullptr);
            SDL_GL_MakeCurrent(window, gl);
            gles.reset();
        }
        if (gl) SDL_GL_DeleteContext(gl);
#endif
        if (staging) SDL_FreeSurface(staging);
        if (window) SDL_DestroyWindow(window);
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // The last SDL user also lets go of what SDL set up for all (its D-Bus connection).
        if (videoStarted && SDL_WasInit(0) == 0) SDL_Quit();
    }

    // Worked out afresh on each call, so a resized window needs no event handling of its own. It
    // uses window coordinates, the same as the mouse events.
    Viewport viewport() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return letterbox(Director::getInstance()->getWinSize(), w, h);
    }

    // The mouse is the single touch, id 0.
    bool pressed() const { return policy.touchHeld(0); }
    // The point is not clamped to the game: a drag that continues onto the bars gives coordinates
    // below 0 or beyond the game's size.
    void mouse(EventDispatcher::TouchPhase phase, int x, int y) {
        policy.touch(phase, 0, windowToGame(static_cast<float>(x), static_cast<float>(y), viewport()));
    }

    void handle(const SDL_Event& e) {
        using Phase = EventDispatcher::TouchPhase;
        switch (e.type) {
            case SDL_QUIT:
                quitting = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                // A press on the bars beside the game is no touch.
                if (e.button.button == SDL_BUTTON_LEFT && !pressed() &&
                    viewport().contains(static_cast<float>(e.button.x), static_cast<float>(e.button.y)))
                    mouse(Phase::Began, e.button.x, e.button.y);
                break;
            case SDL_MOUSEMOTION:
                if (pressed()) mouse(Phase::Moved, e.motion.x, e.motion.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && pressed()) mouse(Phase::Ended, e.button.x, e.button.y);
                break;
            case SDL_KEYDOWN:
                if (!e.key.repeat) Director::getInstance()->handleKey(keyCode(e.key.keysym.sym), true);
                break;
            case SDL_KEYUP:
                Director::getInstance()->handleKey(keyCode(e.key.keysym.sym), false);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                policy.enterBackground();
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                policy.enterForeground();
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                        minimised = true;
                        policy.enterBackground();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        policy.enterBackground();
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        minimised = false;
                        policy.enterForeground();
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        quitting = true;
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        mustPresent = true;
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }

#if QE_HAVE_GL
    enum class GlOutcome { Drawing, None, OnTheCpu };
    // A window with an OpenGL ES 2 context and the GPU back-end drawing into it. None: no context
    // could be had; OnTheCpu: one was, but the choice is Auto and it rasterises on the CPU. Either
    // way the window and context are gone again (the window was never shown).
    GlOutcome openGl(const std::string& title, Size size) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  static_cast<int>(size.width), static_cast<int>(size.height),
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) gl = SDL_GL_CreateContext(window);
        auto renderer = std::make_unique<GlesRenderer>();
        GlOutcome outcome = GlOutcome::None;
        if (gl && SDL_GL_MakeCurrent(window, gl) == 0 && renderer->init()) {
            const GLubyte* name = glGetString(GL_RENDERER);
            glName = name ? reinterpret_cast<const char*>(name) : "";
            outcome = choice == WindowRenderer::Auto && drawsOnTheCpu(glName) ? GlOutcome::OnTheCpu : GlOutcome::Drawing;
        } else {
            error = std::string("no OpenGL ES 2 context: ") + SDL_GetError();
        }
        if (outcome != GlOutcome::Drawing) {
            renderer.reset();  // while its context is current
            if (gl) SDL_GL_DeleteContext(gl);
            if (window) SDL_DestroyWindow(window);
            gl = nullptr;
            window = nullptr;
            return outcome;
        }
        SDL_GL_SetSwapInterval(1);
        SDL_ShowWindow(window);
        gles = std::move(renderer);
        Director::getInstance()->setFrameBackend(gles.get());
        return outcome;
    }

    // Draws the frame straight into the window, letterboxed; with `onlyIfChanged`, a frame like
    // the last is not drawn (false) and the window keeps showing it.
    bool drawGl(bool onlyIfChanged = false) {
        int ow = 0, oh = 0;
        SDL_GL_GetDrawableSize(window, &ow, &oh);
        const Size game = Director::getInstance()->getWinSize();
        Viewport v = letterbox(game, ow, oh);
        const int vw = static_cast<int>(std::lround(game.width * v.scale));
        const int vh = static_cast<int>(std::lround(game.height * v.scale));
        const int vx = static_cast<int>(std::lround(v.x));
        const int vy = oh - vh - static_cast<int>(std::lround(v.y));  // GL counts rows from the bottom
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gles->setViewport(vx, vy, vw, vh);
        if (!Director::getInstance()->drawFrame(onlyIfChanged)) return false;
        // The bars beside the frame are black.
        const int bars[4][4] = {{0, 0, vx, oh}, {vx + vw, 0, ow - vx - vw, oh}, {vx, 0, vw, vy}, {vx, vy + vh, vw, oh - vy - vh}};
        glEnable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        for (const auto& b : bars) {
            if (b[2] <= 0 || b[3] <= 0) continue;
            glScissor(b[0], b[1], b[2], b[3]);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        return true;
    }
#endif

    // One frame in the window with the software renderer: a frame like the last is neither
    // uploaded nor presented (the window still shows it), and of a changed one only the boxes
    // that changed are.
    void frameSoftware(Director& director) {
        const Clock::time_point t0 = Clock::now();
        const Framebuffer& fb = director.render();
        const Clock::time_point t1 = Clock::now();
        if (timing) totals.draw += std::chrono::duration<double, std::milli>(t1 - t0).count();
        if (!director.lastRenderChanged() && !mustPresent) return;
        if (!upload(fb, mustPresent ? nullptr : &Renderer::instance().lastDamage())) return;
        const Clock::time_point t2 = Clock::now();
        if (!presentSoftware()) return;
        mustPresent = false;
        if (timing) {
            totals.upload += std::chrono::duration<double, std::milli>(t2 - t1).count();
            totals.present += std::chrono::duration<double, std::milli>(Clock::now() - t2).count();
            ++totals.presented;
        }
    }

    // One frame with the GPU back-end: a frame like the last is neither drawn nor swapped (the
    // window still shows it); a changed one is drawn whole into the back buffer and swapped.
    void frameGl() {
#if QE_HAVE_GL
        const Clock::time_point t0 = Clock::now();
        const bool drawn = drawGl(!mustPresent);
        const Clock::time_point t1 = Clock::now();
        if (drawn) {
            present();
            mustPresent = false;
        }
        if (timing) {
            totals.draw += std::chrono::duration<double, std::milli>(t1 - t0).count();
            if (drawn) {
                totals.present += std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
                ++totals.presented;
            }
        }
#endif
    }

    bool usesGl() const {
#if QE_HAVE_GL
        return gles != nullptr;
#else
        return false;
#endif
    }

    // Draws the whole frame into the window (the GPU back-end) or copies all of the director's
    // framebuffer into it, letterboxed; present() then shows it.
    bool draw() {
#if QE_HAVE_GL
        if (gles) return drawGl();
#endif
        return upload(Director::getInstance()->render(), nullptr);
    }

    bool present() {
#if QE_HAVE_GL
        if (gles) {
            SDL_GL_SwapWindow(window);
            return true;
        }
#endif
        return presentSoftware();
    }

    // The surface the software renderer's frame is written to (the window's own, or the
    // staging one when pixman cannot write that), with its layout for pixman; null when the
    // window has none.
    SDL_Surface* target(pixman_format_code_t& format) {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface) {
            if (!surfaceMissing) log("window: no surface to draw into: %s", SDL_GetError());
            surfaceMissing = true;
            return nullptr;
        }
        surfaceMissing = false;
        format = pixmanFormat(surface->format->format);
        if (format) return surface;
        if (!staging || staging->w != surface->w || staging->h != surface->h) {
            if (staging) SDL_FreeSurface(staging);
            staging = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
            if (!staging) return nullptr;
            SDL_SetSurfaceBlendMode(staging, SDL_BLENDMODE_NONE);
        }
        format = PIXMAN_x8r8g8b8;
        return staging;
    }

    // Writes the framebuffer's changed boxes (all of it, and the black bars beside it, when
    // `boxes` is null) into the window's surface, scaled to the window; `put` then holds the
    // window pixels written, for presentSoftware(). False when there is nowhere to write.
    bool upload(const Framebuffer& fb, const std::vector<DamageBox>* boxes) {
        put.clear();
        pixman_format_code_t format{};
        SDL_Surface* into = fb.width() > 0 && fb.height() > 0 ? target(format) : nullptr;
        if (!into) return false;
        const DamageBox frame = frameRect(fb.width(), fb.height(), into->w, into->h);
        pixman_region32_t region;
        if (boxes) {
            std::vector<pixman_box32_t> inWindow;
            for (const DamageBox& b : *boxes) {
                const DamageBox w = windowBox(b, frame, fb.width(), fb.height());
                if (!w.empty()) inWindow.push_back({w.x0, w.y0, w.x1, w.y1});
            }
            // Boxes that overlap are put once.
            pixman_region32_init_rects(&region, inWindow.data(), static_cast<int>(inWindow.size()));
        } else {
            pixman_region32_init_rect(&region, 0, 0, static_cast<unsigned>(into->w), static_cast<unsigned>(into->h));
        }
        if (SDL_MUSTLOCK(into) && SDL_LockSurface(into) != 0) {
            pixman_region32_fini(&region);
            return false;
        }
        pixman_image_t* dst = pixman_image_create_bits(format, into->w, into->h, static_cast<uint32_t*>(into->pixels), into->pitch);
        // Opaque in the window whatever the frame's alpha says.
        pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, fb.width(), fb.height(),
                                                       const_cast<uint32_t*>(fb.pixels()), fb.width() * 4);
        if (!boxes) {
            const pixman_color_t black{0, 0, 0, 0xffff};
            const pixman_box32_t all{0, 0, into->w, into->h};
            pixman_image_fill_boxes(PIXMAN_OP_SRC, dst, &black, 1, &all);
        }
        const int fw = frame.x1 - frame.x0, fh = frame.y1 - frame.y0;
        const bool scaled = fw != fb.width() || fh != fb.height();
        if (scaled && fw > 0 && fh > 0) {
            // Window pixels to frame pixels, filtered; the frame's edge pixels extend past it.
            const double sx = static_cast<double>(fb.width()) / fw, sy = static_cast<double>(fb.height()) / fh;
            pixman_transform_t t{};
            t.matrix[0][0] = pixman_double_to_fixed(sx);
            t.matrix[0][2] = pixman_double_to_fixed(-frame.x0 * sx);
            t.matrix[1][1] = pixman_double_to_fixed(sy);
            t.matrix[1][2] = pixman_double_to_fixed(-frame.y0 * sy);
            t.matrix[2][2] = pixman_fixed_1;
            pixman_image_set_transform(src, &t);
            pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
            pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
        }
        int count = 0;
        const pixman_box32_t* rects = pixman_region32_rectangles(&region, &count);
        for (int i = 0; i < count; ++i) {
            DamageBox r{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2};
            if (boxes) {
                put.push_back({r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
            }
            // Only the frame's own pixels come from it (the rest is the bars).
            r = {std::max(r.x0, frame.x0), std::max(r.y0, frame.y0), std::min(r.x1, frame.x1), std::min(r.y1, frame.y1)};
            if (r.empty()) continue;
            const int sx = scaled ? r.x0 : r.x0 - frame.x0, sy = scaled ? r.y0 : r.y0 - frame.y0;
            pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, sx, sy, 0, 0, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        }
        if (!boxes) put.push_back({0, 0, into->w, into->h});
        pixman_image_unref(src);
        pixman_image_unref(dst);
        pixman_region32_fini(&region);
        if (SDL_MUSTLOCK(into)) SDL_UnlockSurface(into);
        if (into == staging) {
            SDL_Surface* surface = SDL_GetWindowSurface(window);
            for (SDL_Rect r : put) {
                SDL_Rect to = r;
                SDL_BlitSurface(staging, &r, surface, &to);
            }
        }
        if (timing) {
            for (const SDL_Rect& r : put) totals.pixelsPut += static_cast<double>(r.w) * r.h;
            totals.windowPixels += static_cast<double>(into->w) * into->h;
        }
        return true;
    }

    // Shows what upload() wrote: under X11 only those rectangles go to the server.
    bool presentSoftware() {
        if (put.empty()) return true;
        if (SDL_UpdateWindowSurfaceRects(window, put.data(), static_cast<int>(put.size())) != 0) {
            log("window: could not show the frame: %s", SDL_GetError());
            return false;
        }
        return true;
    }
};

SdlFrontend::SdlFrontend(Application* app) : impl_(std::make_unique<Impl>(app)) {}

SdlFrontend::~SdlFrontend() = default;

bool SdlFrontend::displayAvailable(std::string* why) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as unset.
    if ((!x11 || !*x11) && (!wayland || !*wayland)) {
        if (why) *why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (why) *why = std::string("SDL video did not start: ") + SDL_GetError();
        return false;
    }
    // SDL counts subsystem starts, so this gives back only the probe's own and does not close
    // video under a front-end that is already running.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

bool SdlFrontend::launch() {
    // The application goes first because the window takes its title and size from the director,
    // which launching may set up. With a null application only the window is opened.
    if (impl_->policy.app() && !impl_->policy.launch()) {
        impl_->error = "the application did not launch";
        return false;
    }
    return openWindow();
}

bool SdlFrontend::appLaunched() const { return impl_->policy.launched(); }

bool SdlFrontend::openWindow() {
    Impl& m = *impl_;
    if (m.window) return true;
    if (!m.videoStarted) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            m.error = std::string("SDL video did not start: ") + SDL_GetError();
            return false;
        }
        m.videoStarted = true;
    }
    Director* director = Director::getInstance();
    std::string title = director->getOpenGLView() ? director->getOpenGLView()->getViewName() : "";
    if (title.empty()) title = "Quiltera";
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) usable = {0, 0, mode.w, mode.h};
    }
    Size size = fitWindow(director->getWinSize(), usable.w, usable.h);
#if QE_HAVE_GL
    if (m.choice != WindowRenderer::Software) {
        switch (m.openGl(title, size)) {
            case Impl::GlOutcome::Drawing:
                log("window: drawing with the GPU (OpenGL ES 2, %s)", m.glName.c_str());
                return true;
            case Impl::GlOutcome::OnTheCpu:
                log("window: OpenGL ES 2 is drawn on the CPU here (%s); drawing with the software renderer",
                    m.glName.c_str());
                break;
            case Impl::GlOutcome::None:
                if (m.choice == WindowRenderer::Gl) return false;
                log("window: %s; drawing with the software renderer", m.error.c_str());
                break;
        }
    }
#else
    if (m.choice == WindowRenderer::Gl) {
        m.error = "built without OpenGL ES 2";
        return false;
    }
#endif
    // X11's own window surface puts only the rectangles given on the screen (shared memory);
    // the one SDL would otherwise make over a GL texture draws and swaps the whole window each
    // time. SDL decides once, on the first surface; SDL_FRAMEBUFFER_ACCELERATION still rules.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && !std::strcmp(driver, "x11"))
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    m.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                static_cast<int>(size.width), static_cast<int>(size.height),
                                SDL_WINDOW_RESIZABLE);
    if (!m.window) {
        m.error = std::string("no window: ") + SDL_GetError();
        return false;
    }
    // The frame is ready-made: it goes to the window's own surface, which the run loop paces.
    if (!SDL_GetWindowSurface(m.window)) {
        m.error = std::string("no window surface: ") + SDL_GetError();
        SDL_DestroyWindow(m.window);
        m.window = nullptr;
        return false;
    }
    return true;
}

const std::string& SdlFrontend::lastError() const { return impl_->error; }

int SdlFrontend::run(double seconds) {
    Impl& m = *impl_;
    if (!m.window) return 0;
    Director* director = Director::getInstance();
    m.quitting = false;
    const Clock::time_point start = Clock::now();
    const std::clock_t cpuStart = std::clock();
    Clock::time_point last = start, next = start;
    int frames = 0;
    while (!m.quitting) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) m.handle(e);
        if (m.quitting) break;
        Clock::time_point now = Clock::now();
        if (seconds > 0 && std::chrono::duration<double>(now - start).count() >= seconds) break;
        if (now < next) {
            int ms = static_cast<int>(std::chrono::duration<double, std::milli>(next - now).count());
            if (SDL_WaitEventTimeout(&e, std::max(1, ms))) m.handle(e);
            continue;
        }
        double dt = std::min(kMaxFrameTime, std::chrono::duration<double>(now - last).count());
        last = now;
        director->mainLoop(static_cast<float>(dt));
        if (!m.minimised) {
            if (m.usesGl())
                m.frameGl();
            else
                m.frameSoftware(*director);
        }
        ++frames;
        const auto interval = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(director->getAnimationInterval()));
        next += interval;
        if (next <= now) next = now + interval;  // fell behind: skip, do not race to catch up
    }
    m.totals.frames += frames;
    m.totals.wall += std::chrono::duration<double>(Clock::now() - start).count();
    m.totals.cpu += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    return frames;
}

void SdlFrontend::setTimeFrames(bool on) { impl_->timing = on; }

std::string SdlFrontend::frameReport() const {
    const WindowFrameTotals& t = impl_->totals;
    if (t.frames == 0) return "frames: none run";
    const double presented = std::max(1, t.presented);
    char line[400];
    int n = std::snprintf(line, sizeof line,
                          "frames: %d in %.1f s (%.1f a second), %d presented; draw mean %.2f ms a frame, upload "
                          "%.2f ms and present %.2f ms a presented frame",
                          t.frames, t.wall, t.frames / std::max(t.wall, 1e-9), t.presented, t.draw / t.frames,
                          t.upload / presented, t.present / presented);
    // The GPU back-end swaps whole frames; the software one says how much of the window it put.
    if (t.windowPixels > 0 && n > 0 && n < static_cast<int>(sizeof line))
        n += std::snprintf(line + n, sizeof line - n, ", %.1f %% of the window put", 100 * t.pixelsPut / t.windowPixels);
    if (n > 0 && n < static_cast<int>(sizeof line))
        std::snprintf(line + n, sizeof line - n, "; CPU %.0f %% of a core", t.wall > 0 ? 100 * t.cpu / t.wall : 0.0);
    return line;
}

const WindowFrameTotals& SdlFrontend::frameTotals() const { return impl_->totals; }

uint32_t SdlFrontend::windowId() const { return impl_->window ? SDL_GetWindowID(impl_->window) : 0; }

const std::string& SdlFrontend::glRenderer() const { return impl_->glName;
}

// Called from within a frame, this lets that frame finish and be counted before run() returns.
void SdlFrontend::quit() { impl_->quitting = true; }
bool SdlFrontend::inBackground() const { return impl_->policy.inBackground(); }

std::string SdlFrontend::windowTitle() const {
    return impl_->window ? SDL_GetWindowTitle(impl_->window) : "";
}

Size SdlFrontend::windowSize() const {
    int w = 0, h = 0;
    if (impl_->window) SDL_GetWindowSize(impl_->window, &w, &h);
    return Size(static_cast<float>(w), static_cast<float>(h));
}

void SdlFrontend::setRenderer(WindowRenderer choice) { impl_->choice = choice; }

const char* SdlFrontend::rendererName() const { return impl_->usesGl() ? "gl" : "software"; }

bool SdlFrontend::readWindow(std::vector<uint8_t>& rgba, int& width, int& height) {
    Impl& m = *impl_;
    if (!m.window || !m.draw()) return false;
#if QE_HAVE_GL
    if (m.gles) {
        SDL_GL_GetDrawableSize(m.window, &width, &height);
        std::vector<uint8_t> up(static_cast<size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
        rgba.resize(up.size());
        const size_t row = static_cast<size_t>(width) * 4;
        for (int y = 0; y < height; ++y)
            std::copy_n(up.data() + (height - 1 - y) * row, row, rgba.data() + y * row);
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window shows no alpha
        m.present();
        return true;
    }
#endif
    // What the window surface holds is what went to the screen.
    pixman_format_code_t format{};
    SDL_Surface* shown = m.target(format);
    if (!shown || !m.present()) return false;
    width = shown->w;
    height = shown->h;
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    if (SDL_MUSTLOCK(shown) && SDL_LockSurface(shown) != 0) return false;
    const bool ok = SDL_ConvertPixels(width, height, shown->format->format, shown->pixels, shown->pitch,
                                      SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) == 0;
    if (SDL_MUSTLOCK(shown)) SDL_UnlockSurface(shown);
    return ok;
}

}  // namespace qe
