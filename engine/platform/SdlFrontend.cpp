// The SDL2 window front-end.
#include "platform/SdlFrontend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "base/Log.h"
#include "core/Director.h"
#include "platform/FrontendPolicy.h"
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

}  // namespace

Size fitWindow(Size game, int displayWidth, int displayHeight) {
    if (game.width <= 0 || game.height <= 0) return game;
    float scale = 1.0f;
    if (displayWidth > 0 && displayHeight > 0)
        scale = std::min({1.0f, kFrameRoom * displayWidth / game.width,
                          kFrameRoom * displayHeight / game.height});
    return Size(std::max(1.0f, std::floor(game.width * scale)),
                std::max(1.0f, std::floor(game.height * scale)));
}

Viewport letterbox(Size game, int windowWidth, int windowHeight) {
    Viewport v;
    v.game = game;
    if (game.width <= 0 || game.height <= 0 || windowWidth <= 0 || windowHeight <= 0) return v;
    v.scale = std::min(windowWidth / game.width, windowHeight / game.height);
    v.x = (windowWidth - game.width * v.scale) / 2;
    v.y = (windowHeight - game.height * v.scale) / 2;
    return v;
}

Vec2 windowToGame(float wx, float wy, const Viewport& view) {
    float s = view.scale > 0 ? view.scale : 1.0f;
    return Vec2((wx - view.x) / s, view.game.height - (wy - view.y) / s);
}

struct SdlFrontend::Impl {
    explicit Impl(Application* app) : policy(app) {}
    FrontendPolicy policy;
    bool videoStarted = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureW = 0, textureH = 0;
    WindowRenderer choice = WindowRenderer::Auto;
#if QE_HAVE_GL
    SDL_GLContext gl = nullptr;
    std::unique_ptr<GlesRenderer> gles;
#endif
    std::string error;
    bool quitting = false;
    bool minimised = false;
    bool mustPresent = true;  // the window lost its picture (shown, exposed, resized)
    bool timing = false;
    struct Totals {
        int frames = 0, presented = 0;
        double draw = 0, upload = 0, present = 0;  // milliseconds of wall time
        double cpu = 0, wall = 0;                  // of the whole run, seconds
    } totals;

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
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // The last SDL user also lets go of what SDL set up for all (its D-Bus connection).
        if (videoStarted && SDL_WasInit(0) == 0) SDL_Quit();
    }

    Viewport viewport() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return letterbox(Director::getInstance()->getWinSize(), w, h);
    }

    // The mouse is the single touch, id 0.
    bool pressed() const { return policy.touchHeld(0); }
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
    // A window with an OpenGL ES 2 context and the GPU back-end drawing into it; false (the
    // window and context gone again) when either cannot be had.
    bool openGl(const std::string& title, Size size) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  static_cast<int>(size.width), static_cast<int>(size.height),
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL);
        if (window) gl = SDL_GL_CreateContext(window);
        auto renderer = std::make_unique<GlesRenderer>();
        if (!gl || SDL_GL_MakeCurrent(window, gl) != 0 || !renderer->init()) {
            error = std::string("no OpenGL ES 2 context: ") + SDL_GetError();
            if (gl) SDL_GL_DeleteContext(gl);
            if (window) SDL_DestroyWindow(window);
            gl = nullptr;
            window = nullptr;
            return false;
        }
        SDL_GL_SetSwapInterval(1);
        gles = std::move(renderer);
        Director::getInstance()->setFrameBackend(gles.get());
        return true;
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
    // uploaded nor presented, the window still shows it.
    void frameSoftware(Director& director) {
        const Clock::time_point t0 = Clock::now();
        const Framebuffer& fb = director.render();
        const Clock::time_point t1 = Clock::now();
        if (director.lastRenderChanged() || mustPresent) {
            if (show(fb)) {
                const Clock::time_point t2 = Clock::now();
                SDL_RenderPresent(renderer);
                mustPresent = false;
                if (timing) {
                    totals.upload += std::chrono::duration<double, std::milli>(t2 - t1).count();
                    totals.present += std::chrono::duration<double, std::milli>(Clock::now() - t2).count();
                    ++totals.presented;
                }
            }
        }
        if (timing) totals.draw += std::chrono::duration<double, std::milli>(t1 - t0).count();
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

    // Draws the frame into the window (the GPU back-end) or copies the director's framebuffer
    // into it, letterboxed; present() then shows it.
    bool draw() {
#if QE_HAVE_GL
        if (gles) return drawGl();
#endif
        return drawSoftware();
    }

    void present() {
#if QE_HAVE_GL
        if (gles) {
            SDL_GL_SwapWindow(window);
            return;
        }
#endif
        SDL_RenderPresent(renderer);
    }

    bool drawSoftware() { return show(Director::getInstance()->render()); }
    bool show(const Framebuffer& fb) {
        if (fb.width() <= 0 || fb.height() <= 0) return false;
        if (!texture || textureW != fb.width() || textureH != fb.height()) {
            if (texture) SDL_DestroyTexture(texture);
            // The framebuffer's words are a8r8g8b8; the window ignores alpha.
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        fb.width(), fb.height());
            if (!texture) {
                log("window: could not make the frame texture: %s", SDL_GetError());
                return false;
            }
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
            textureW = fb.width();
            textureH = fb.height();
        }
        SDL_UpdateTexture(texture, nullptr, fb.pixels(), fb.width() * 4);
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        Viewport v = letterbox(Size(static_cast<float>(fb.width()), static_cast<float>(fb.height())), ow, oh);
        SDL_Rect dst{static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y)),
                     static_cast<int>(std::lround(fb.width() * v.scale)),
                     static_cast<int>(std::lround(fb.height() * v.scale))};
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &dst);
        return true;
    }
};

SdlFrontend::SdlFrontend(Application* app) : impl_(std::make_unique<Impl>(app)) {}

SdlFrontend::~SdlFrontend() = default;

bool SdlFrontend::displayAvailable(std::string* why) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) {
        if (why) *why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (why) *why = std::string("SDL video did not start: ") + SDL_GetError();
        return false;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

bool SdlFrontend::launch() {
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
        if (m.openGl(title, size)) {
            log("window: drawing with the GPU (OpenGL ES 2)");
            return true;
        }
        if (m.choice == WindowRenderer::Gl) return false;
        log("window: %s; drawing with the software renderer", m.error.c_str());
    }
#else
    if (m.choice == WindowRenderer::Gl) {
        m.error = "built without OpenGL ES 2";
        return false;
    }
#endif
    m.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                static_cast<int>(size.width), static_cast<int>(size.height),
                                SDL_WINDOW_RESIZABLE);
    if (!m.window) {
        m.error = std::string("no window: ") + SDL_GetError();
        return false;
    }
    // Any renderer will do: the picture is ready-made, it only has to be scaled.
    m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!m.renderer) m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_SOFTWARE);
    if (!m.renderer) {
        m.error = std::string("no renderer: ") + SDL_GetError();
        SDL_DestroyWindow(m.window);
        m.window = nullptr;
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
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
    const Impl::Totals& t = impl_->totals;
    if (t.frames == 0) return "frames: none run";
    const double presented = std::max(1, t.presented);
    char line[320];
    std::snprintf(line, sizeof line,
                  "frames: %d in %.1f s (%.1f a second), %d presented; draw mean %.2f ms a frame, upload %.2f ms "
                  "and present %.2f ms a presented frame; CPU %.0f %% of a core",
                  t.frames, t.wall, t.frames / std::max(t.wall, 1e-9), t.presented, t.draw / t.frames,
                  t.upload / presented, t.present / presented, t.wall > 0 ? 100 * t.cpu / t.wall : 0.0);
    return line;
}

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
    SDL_GetRendererOutputSize(m.renderer, &width, &height);
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    bool ok = SDL_RenderReadPixels(m.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) == 0;
    SDL_RenderPresent(m.renderer);
    return ok;
}

}  // namespace qe
