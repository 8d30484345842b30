// SPDX-License-Identifier: MIT
// Writes a document whose element has that many children, for the editor's memory figures:
//   treskel_write_wide_node FILE CHILDREN   (400000 make about 14 MB)

#include "LargeDocument.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: treskel_write_wide_node FILE CHILDREN\n";
        return 2;
    }
    treskel::bench::WriteWideNode(argv[1], std::atoi(argv[2]));
    return 0;
}
