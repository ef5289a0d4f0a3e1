#include "gpu/GlesRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "base/Log.h"
#include "image/Texture.h"
#include "render/Framebuffer.h"

namespace qe {
namespace {

const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_uv;
attribute vec4 a_box;
attribute vec4 a_color;
attribute float a_outside;
uniform vec2 u_size;
varying vec2 v_uv;
varying vec4 v_box;
varying vec4 v_color;
varying float v_outside;
void main() {
    v_uv = a_uv;
    v_box = a_box;
    v_color = a_color;
    v_outside = a_outside;
    gl_Position = vec4(a_position / u_size * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Bilinear filtering done here rather than by the sampler: the four texels come from the
// command's own source box (clamped to its edge, or transparent outside it), as the software
// compositor's source view gives them. Texels are stored as the software words' bytes (b, g, r, a).
const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
uniform vec2 u_texSize;
varying vec2 v_uv;
varying vec4 v_box;
varying vec4 v_color;
varying float v_outside;
vec4 texel(vec2 i) {
    vec2 c = clamp(i, v_box.xy, v_box.zw - 1.0);
    vec4 t = texture2D(u_texture, (c + 0.5) / u_texSize).bgra;
    if (v_outside > 0.5 && (c.x != i.x || c.y != i.y)) t = vec4(0.0);
    return t;
}
void main() {
    vec2 p = v_uv - 0.5;
    vec2 i = floor(p);
    vec2 f = p - i;
    vec4 top = mix(texel(i), texel(i + vec2(1.0, 0.0)), f.x);
    vec4 bottom = mix(texel(i + vec2(0.0, 1.0)), texel(i + vec2(1.0, 1.0)), f.x);
    vec4 t = mix(top, bottom, f.y);
    gl_FragColor = vec4(t.rgb * v_color.rgb, t.a) * v_color.a;
}
)";

enum Attribute : GLuint { kPosition, kUv, kBox, kColor, kOutside };

GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[512] = {};
        glGetShaderInfoLog(shader, sizeof text, nullptr, text);
        log("gl: a shader does not compile: %s", text);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// A picture held for longer than this many frames without being drawn is given back.
constexpr uint64_t kIdleFrames = 300;

}  // namespace

GlesRenderer::~GlesRenderer() {
    // The context may be gone already (a host's surface destroyed): only names we made are freed,
    // and only when a context is current.
    if (!program_) return;
    releaseTextures();
    if (white_) glDeleteTextures(1, &white_);
    if (buffer_) glDeleteBuffers(1, &buffer_);
    glDeleteProgram(program_);
}

bool GlesRenderer::init() {
    if (program_) return true;
    if (!glGetString(GL_VERSION)) {
        log("gl: no current context");
        return false;
    }
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, kPosition, "a_position");
    glBindAttribLocation(program, kUv, "a_uv");
    glBindAttribLocation(program, kBox, "a_box");
    glBindAttribLocation(program, kColor, "a_color");
    glBindAttribLocation(program, kOutside, "a_outside");
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[512] = {};
        glGetProgramInfoLog(program, sizeof text, nullptr, text);
        log("gl: the program does not link: %s", text);
        glDeleteProgram(program);
        return false;
    }
    program_ = program;
    locSize_ = glGetUniformLocation(program_, "u_size");
    locTexSize_ = glGetUniformLocation(program_, "u_texSize");
    locTexture_ = glGetUniformLocation(program_, "u_texture");
    glGenBuffers(1, &buffer_);
    // Solid fills sample one white texel.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    log("gl: drawing with %s (%s)", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
        reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return true;
}

void GlesRenderer::releaseTextures() {
    for (auto& [identity, resident] : textures_) glDeleteTextures(1, &resident.name);
    textures_.clear();
}

void GlesRenderer::abandon() {
    textures_.clear();
    program_ = buffer_ = white_ = batchTexture_ = 0;
}

void GlesRenderer::beginFrame(int width, int height, Color4B clear) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    ++frame_;
    drawCalls_ = 0;
    vertices_.clear();
    batchTexture_ = 0;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    if (viewport_[2] > 0 && viewport_[3] > 0) {
        // Only the frame's own rectangle is cleared and drawn (the bars beside it are the host's).
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        glScissor(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        glEnable(GL_SCISSOR_TEST);
    } else {
        glViewport(0, 0, width_, height_);
        glDisable(GL_SCISSOR_TEST);
    }
    glEnable(GL_BLEND);
    const float a = clear.a / 255.0f;
    glClearColor(clear.r / 255.0f * a, clear.g / 255.0f * a, clear.b / 255.0f * a, a);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program_);
    glUniform2f(locSize_, static_cast<float>(width_), static_cast<float>(height_));
    glUniform1i(locTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kUv);
    glEnableVertexAttribArray(kBox);
    glEnableVertexAttribArray(kColor);
    glEnableVertexAttribArray(kOutside);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(kBox, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x0)));
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glVertexAttribPointer(kOutside, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, outside)));
}

unsigned GlesRenderer::textureFor(const Texture* texture, int& width, int& height) {
    Resident& resident = textures_[texture->identity()];
    if (!resident.name) {
        glGenTextures(1, &resident.name);
        glBindTexture(GL_TEXTURE_2D, resident.name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        resident.revision = texture->revision() - 1;  // never uploaded
    }
    if (resident.revision != texture->revision()) {
        // The words' bytes go up as they lie (b, g, r, a); the shader reads them back in order.
        glBindTexture(GL_TEXTURE_2D, resident.name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
        if (w == resident.width && h == resident.height)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, texture->pixels());
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture->pixels());
        resident.width = w;
        resident.height = h;
        resident.revision = texture->revision();
        ++uploads_;
    }
    resident.lastFrame = frame_;
    width = resident.width;
    height = resident.height;
    return resident.name;
}

void GlesRenderer::batch(unsigned texture, int width, int height, bool additive) {
    if (texture == batchTexture_ && additive == batchAdditive_) return;
    drawBatch();
    batchTexture_ = texture;
    batchWidth_ = width;
    batchHeight_ = height;
    batchAdditive_ = additive;
}

void GlesRenderer::drawBatch() {
    if (vertices_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, batchTexture_);
    glUniform2f(locTexSize_, static_cast<float>(batchWidth_), static_cast<float>(batchHeight_));
    if (batchAdditive_)
        glBlendFunc(GL_ONE, GL_ONE);
    else
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    ++drawCalls_;
    vertices_.clear();
}

void GlesRenderer::drawQuad(const QuadCommand& cmd) {
    if (!program_ || cmd.color.a == 0 || !(cmd.size.width > 0) || !(cmd.size.height > 0)) return;
    const AffineTransform& t = cmd.transform;
    const double det = double(t.a) * t.d - double(t.b) * t.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return;
    int tw = 1, th = 1;
    unsigned name = white_;
    float box[4] = {0, 0, 1, 1};
    const float w = cmd.size.width, h = cmd.size.height;
    // Local corner (lx, ly) -> texel (u, v), as the software compositor maps it.
    float su = 0, sv = 0, u0 = 0.5f, v0 = 0.5f;
    bool flipX = false, flipY = false;
    if (cmd.texture) {
        if (cmd.texture->empty() || !(cmd.source.size.width > 0) || !(cmd.source.size.height > 0)) return;
        name = textureFor(cmd.texture, tw, th);
        box[0] = std::clamp(std::floor(cmd.source.getMinX() + 1e-3f), 0.0f, float(tw));
        box[1] = std::clamp(std::floor(cmd.source.getMinY() + 1e-3f), 0.0f, float(th));
        box[2] = std::clamp(std::ceil(cmd.source.getMaxX() - 1e-3f), 0.0f, float(tw));
        box[3] = std::clamp(std::ceil(cmd.source.getMaxY() - 1e-3f), 0.0f, float(th));
        if (box[0] >= box[2] || box[1] >= box[3]) return;
        su = cmd.source.size.width / w;
        sv = cmd.source.size.height / h;
        flipX = cmd.flipX;
        flipY = cmd.flipY;
        u0 = flipX ? cmd.source.getMaxX() : cmd.source.getMinX();
        v0 = flipY ? cmd.source.getMinY() : cmd.source.getMaxY();
    }
    const float uScale = flipX ? -su : su, vScale = flipY ? sv : -sv;
    const float scale = std::max({std::fabs(t.a), std::fabs(t.b), std::fabs(t.c), std::fabs(t.d)});
    auto zero = [&](float e) { return std::fabs(e) <= 1e-6f * scale; };
    const bool axisAligned = (zero(t.b) && zero(t.c)) || (zero(t.a) && zero(t.d));
    // A turned picture is drawn a pixel wider all round and shaped by its transparent outside,
    // which gives the filtered edge the software compositor gives it.
    float ex = 0, ey = 0;
    if (!axisAligned && cmd.texture) {
        ex = 1.0f / std::max(std::hypot(t.a, t.b), 1e-6f);
        ey = 1.0f / std::max(std::hypot(t.c, t.d), 1e-6f);
    }
    batch(name, tw, th, cmd.additive);
    const float lx[4] = {-ex, w + ex, w + ex, -ex};
    const float ly[4] = {-ey, -ey, h + ey, h + ey};
    Vertex corner[4];
    for (int i = 0; i < 4; ++i) {
        Vertex& v = corner[i];
        v.x = t.a * lx[i] + t.c * ly[i] + t.tx;
        v.y = t.b * lx[i] + t.d * ly[i] + t.ty;
        v.u = cmd.texture ? u0 + lx[i] * uScale : 0.5f;
        v.v = cmd.texture ? v0 + ly[i] * vScale : 0.5f;
        v.x0 = box[0], v.y0 = box[1], v.x1 = box[2], v.y1 = box[3];
        v.color[0] = cmd.color.r, v.color[1] = cmd.color.g, v.color[2] = cmd.color.b, v.color[3] = cmd.color.a;
        v.outside = axisAligned ? 0.0f : 1.0f;
    }
    for (int i : {0, 1, 2, 0, 2, 3}) vertices_.push_back(corner[i]);
}

void GlesRenderer::drawMesh(const MeshCommand& cmd) {
    if (!program_ || !cmd.texture || cmd.texture->empty()) return;
    int tw = 1, th = 1;
    const unsigned name = textureFor(cmd.texture, tw, th);
    batch(name, tw, th, cmd.additive);
    const size_t count = cmd.indices.size() / 3;
    for (size_t tri = 0; tri < count; ++tri) {
        const MeshVertex* v[3];
        bool valid = true;
        for (int k = 0; k < 3; ++k) {
            const uint16_t index = cmd.indices[tri * 3 + k];
            if (index >= cmd.vertices.size()) valid = false;
            else v[k] = &cmd.vertices[index];
        }
        if (!valid || v[0]->color.a == 0) continue;
        // A triangle takes its first vertex's colour whole.
        const Color4B color = v[0]->color;
        for (int k = 0; k < 3; ++k) {
            Vertex out;
            out.x = v[k]->position.x;
            out.y = v[k]->position.y;
            out.u = v[k]->uv.x;
            out.v = v[k]->uv.y;
            out.x0 = 0, out.y0 = 0, out.x1 = float(tw), out.y1 = float(th);
            out.color[0] = color.r, out.color[1] = color.g, out.color[2] = color.b, out.color[3] = color.a;
            out.outside = 0;
            vertices_.push_back(out);
        }
    }
}

void GlesRenderer::endCommands() { drawBatch(); }

void GlesRenderer::endFrame() {
    drawBatch();
    lastDrawCalls_ = drawCalls_;
    dropUnused();
}

void GlesRenderer::dropUnused() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastFrame > kIdleFrames) {
            glDeleteTextures(1, &it->second.name);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlesRenderer::readPixels(Framebuffer& into) {
    if (into.width() != width_ || into.height() != height_) into.resize(width_, height_);
    std::vector<uint8_t> rgba(static_cast<size_t>(width_) * height_ * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL rows run bottom first; the framebuffer's top first. The blend keeps colours premultiplied.
    for (int row = 0; row < height_; ++row) {
        const uint8_t* src = rgba.data() + static_cast<size_t>(row) * width_ * 4;
        uint32_t* dst = into.pixels() + static_cast<size_t>(height_ - 1 - row) * width_;
        for (int x = 0; x < width_; ++x, src += 4)
            dst[x] = (uint32_t(src[3]) << 24) | (uint32_t(src[0]) << 16) | (uint32_t(src[1]) << 8) | src[2];
    }
}

}  // namespace qe
