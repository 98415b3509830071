// zeimages <output dir>: writes the style's images, every one at every density, as PNG files.
#include "zimages.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::printf("usage: zeimages <output dir>\n"
                    "Writes the style's images, every one at every density, as PNG files into the directory;\n"
                    "exit status 0, 1 when a file cannot be written, 2 for a usage error.\n");
        return 0;
    }
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') { // an option is not a directory
        std::fprintf(stderr, "usage: zeimages <output dir>\n");
        return 2;
    }
    std::string error;
    if (!zWriteStyleImages(argv[1], &error)) {
        std::fprintf(stderr, "zeimages: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
