// Builds the placeholder asset pack (see Pack.h and docs/assets.md).
//   make_assets SOURCE_DIR OUTPUT_DIR
#include <cstdio>

#include "Pack.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: make_assets SOURCE_DIR OUTPUT_DIR\n");
        return 2;
    }
    auto r = quiltera::assets::buildPack(argv[1], argv[2]);
    printf("make_assets: %d pictures drawn, %d unchanged, %d removed, %d sounds, %d text files into %s\n", r.drawn,
           r.kept, r.removed, r.sounds, r.texts, argv[2]);
    return r.failures ? 1 : 0;
}
