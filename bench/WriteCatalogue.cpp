// SPDX-License-Identifier: MIT
// Writes the generated catalogue the benchmarks load, for runs in processes of their own:
//   treskel_write_catalogue FILE SHELVES   (2950 shelves make about 100 MB)

#include "LargeDocument.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: treskel_write_catalogue FILE SHELVES\n";
        return 2;
    }
    treskel::bench::WriteCatalogue(argv[1], std::atoi(argv[2]));
    return 0;
}
