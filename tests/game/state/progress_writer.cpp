// Saves progress into a folder as fast as it can, forever, for the test that kills it mid-save:
// numbered states, with a new face now and then (NumberedProgress.h).
#include <cstdio>
#include <cstdlib>

#include "NumberedProgress.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    ProgressFolder folder(argv[1]);
    folder.load();  // clears what a killed run left, as the game does at start
    for (int k = 1;; ++k) {
        ProgressFace face{24, 16, std::vector<uint8_t>(24 * 16 * 4, faceColour(k))};
        bool faceChanged = k == 1 || k % 3 == 0;  // the first names a face of this run
        if (!folder.save(numberedState(k), &face, faceChanged)) {
            fprintf(stderr, "progress_writer: a save failed at %d\n", k);
            return 1;
        }
        if (k == 1) {
            printf("saving\n");
            fflush(stdout);
        }
    }
}
