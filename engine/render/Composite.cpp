// Compositing of queued commands into a framebuffer.
#include "render/Renderer.h"

namespace qe {

void compositeQuad(Framebuffer&, const QuadCommand&) {}
void compositeMesh(Framebuffer&, const MeshCommand&) {}

}  // namespace qe
