#include "gpu/EglOffscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstring>

#include "base/Log.h"

namespace qe {
namespace {

EGLDisplay openDisplay(bool& surfaceless) {
    surfaceless = false;
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (extensions && strstr(extensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) {
                surfaceless = true;
                return display;
            }
        }
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
    return EGL_NO_DISPLAY;
}

}  // namespace

EglOffscreen::~EglOffscreen() {
    if (!display_) return;
    if (context_ && makeCurrent()) destroyTarget();
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_) eglDestroySurface(display_, surface_);
    if (context_) eglDestroyContext(display_, context_);
    eglTerminate(display_);
}

bool EglOffscreen::create(int width, int height) {
    bool surfaceless = false;
    EGLDisplay display = openDisplay(surfaceless);
    if (display == EGL_NO_DISPLAY) {
        log("gl: no EGL display (%#x)", eglGetError());
        return false;
    }
    display_ = display;
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0) {
        log("gl: no EGL configuration for OpenGL ES 2");
        return false;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (!context_) {
        log("gl: no OpenGL ES 2 context (%#x)", eglGetError());
        return false;
    }
    if (!surfaceless) {
        // The surface is only there to make the context current: drawing goes to the FBO.
        const EGLint pbuffer[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface_ = eglCreatePbufferSurface(display, config, pbuffer);
    }
    if (!makeCurrent()) {
        log("gl: the offscreen context cannot be made current (%#x)", eglGetError());
        return false;
    }
    return resize(width, height);
}

bool EglOffscreen::makeCurrent() {
    if (!display_ || !context_) return false;
    if (!eglMakeCurrent(display_, surface_, surface_, context_)) return false;
    if (framebuffer_) glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
}

void EglOffscreen::destroyTarget() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (color_) glDeleteTextures(1, &color_);
    framebuffer_ = color_ = 0;
}

bool EglOffscreen::resize(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    if (!makeCurrent()) return false;
    destroyTarget();
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log("gl: the offscreen target of %dx%d is incomplete", width, height);
        destroyTarget();
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

}  // namespace qe
