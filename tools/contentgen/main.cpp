// contentgen --tools <tools dir> --out <content dir>: writes the game's content from the map
// description. On bad input prints one line naming the file and the place, and writes nothing.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/contentgen/Generator.h"

int main(int argc, char** argv) {
    std::string tools = "tools", out = "content";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--tools")) tools = argv[i + 1];
        else if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: contentgen [--tools DIR] [--out DIR]\n");
            return 2;
        }
    }
    std::string error;
    if (!contentgen::Run(tools, out, &error)) {
        std::fprintf(stderr, "contentgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
